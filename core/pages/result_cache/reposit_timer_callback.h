// GXRepositETC: the refresh timer's callback. It holds a plain pointer to
// the cache: the cache cancels the timer before it goes, so no call comes
// after that.
#pragma once

#include "gx/basic.h"
#include "gx/eventmgr.h"
#include "gx/module_glue.h"

class GXReposit;

class GXRepositETC final : public IGXEventTimerCallback {
 public:
  explicit GXRepositETC(GXReposit* cache) : m_cache(cache) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  // Refreshes the cache; always 0.
  HRESULT Execute() override;

 private:
  ~GXRepositETC() = default;

  GXBasic m_ref;
  GXDllLock m_lock;
  GXReposit* m_cache;
};
