// PoolAlgo: the default policy of a pool, as the IGXPoolAlgo a pool made
// without an algorithm of its own has. The pool does the work itself
// (pool_policy.cpp says what the policy does); PoolAlgo serves only pools
// of this library. It keeps no state.
#pragma once

#include "gx/basic.h"
#include "gx/module_glue.h"
#include "gx/objpool.h"

class PoolAlgo final : public IGXPoolAlgo {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT SelectForReserve(IGXPoolHash* pool, const char* hint, IGXObject* requestor,
                           IGXPoolElement** out) override;
  HRESULT SelectForWakeup(IGXPoolHash* pool, IGXPoolQueue* queue, const char* hint, IGXPoolObject* object,
                          IGXPoolAgent** out) override;
  HRESULT LowerPoolLevel(IGXPoolHash* pool) override;

 private:
  ~PoolAlgo() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
};
