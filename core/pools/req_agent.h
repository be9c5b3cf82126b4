// ReqAgent: one requester of one ReserveObject call. It asks the pool's
// algorithm for an element and, while there is none and its time is not
// up, waits in the pool's request queue for a return to wake it.
#pragma once

#include <atomic>
#include <string>

#include "gx/basic.h"
#include "gx/module_glue.h"
#include "gx/objpool.h"
#include "gx/ptr.h"
#include "gx/thread.h"
#include "pool_internal.h"

class ReqAgent final : public IGXPoolAgent, public IMYReqAgent {
 public:
  ReqAgent(PoolHash* pool, IGXObject* requestor, const char* hint);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT AgentGetHint(char* buffer, unsigned long length) override;
  HRESULT AgentGetVirtual(IGXObject** out) override;
  HRESULT GetImpl(ReqAgent** out) override;

  // Waits for the object reserved for the requester, or null: the pool's
  // first look found none.
  GXPtr<IGXPoolObject> Reserve();
  // Wakes the waiting requester with `reason`.
  void Wake(unsigned long reason);

 private:
  friend class RequestQ;
  ~ReqAgent() = default;
  // One wait in the queue of at most `seconds`: the wake-up reason, and the
  // object when the look after queueing found one.
  unsigned long WaitInQueue(unsigned long seconds, GXPtr<IGXPoolObject>* found);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<PoolHash> m_pool;
  GXPtr<IGXObject> m_requestor;
  const std::string m_hint;
  const GXPtr<IGXThread> m_thread;  // the requester's thread, which waits
  std::atomic<bool> m_woken{false};  // a return chose it since it queued

  // Guarded by the queue's list mutex.
  bool m_queued = false;
  ReqAgent* m_next = nullptr;
  ReqAgent* m_prev = nullptr;
};
