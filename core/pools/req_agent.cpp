// ReqAgent: a requester's reservation, with its waits in the request queue.
#include "req_agent.h"

#include <algorithm>
#include <cstring>

#include "gx/object.h"
#include "pool_hash.h"

ReqAgent::ReqAgent(PoolHash* pool, IGXObject* requestor, const char* hint)
    : m_pool(GXPtr<PoolHash>::Share(pool)),
      m_requestor(GXPtr<IGXObject>::Share(requestor)),
      m_hint(hint),
      m_thread(GXPtr<IGXThread>::Share(PoolCurrentThread(pool->Threads()))) {}

HRESULT ReqAgent::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXPoolAgent*>(this)},
                       {&IID_IGXObject, static_cast<IGXPoolAgent*>(this)},
                       {&IID_IGXPoolAgent, static_cast<IGXPoolAgent*>(this)},
                       {&IID_IMYReqAgent, static_cast<IMYReqAgent*>(this)}},
                      kPoolCodes);
}

unsigned long ReqAgent::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT ReqAgent::AgentGetHint(char* buffer, unsigned long length) {
  if (!buffer || length == 0) return GXE_POINTER;
  const size_t n = std::min<size_t>(m_hint.size(), length - 1);
  std::memcpy(buffer, m_hint.data(), n);
  buffer[n] = '\0';
  return GX_OK;
}

HRESULT ReqAgent::AgentGetVirtual(IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = GXPtr<IGXObject>(m_requestor).detach();
  return GX_OK;
}

HRESULT ReqAgent::GetImpl(ReqAgent** out) {
  if (!out) return GXE_POINTER;
  AddRef();
  *out = this;
  return GX_OK;
}

void ReqAgent::Wake(unsigned long reason) {
  m_woken.store(true, std::memory_order_release);
  if (m_thread) m_thread->Post(reason);
}

// The requester waits at most MaxWait seconds in all, however often it is
// woken without getting an object. Once queued it looks again before it
// waits, so a return made since its last look is not missed.
GXPtr<IGXPoolObject> ReqAgent::Reserve() {
  GXClock& clock = m_pool->Clock();
  const uint64_t deadline = clock.NowMs() + uint64_t{m_pool->MaxWait()} * 1000;
  for (;;) {
    const uint64_t now = clock.NowMs();
    if (now >= deadline || !m_thread) {
      m_pool->Log(kPoolLogTrace, GXM_POOL_GAVE_UP);
      return {};
    }
    const uint64_t slice =
        std::max<uint64_t>(1, std::min<uint64_t>(m_pool->WaitSlice(), (deadline - now + 999) / 1000));
    GXPtr<IGXPoolObject> object;
    if (WaitInQueue(static_cast<unsigned long>(slice), &object) == GX_POOL_WAKE_GIVEUP) return {};
    if (object) return object;
    if (m_pool->Select(m_hint.c_str(), m_requestor.get(), &object) == GXE_NOTAVAILABLE) return {};
    if (object) return object;
  }
}

unsigned long ReqAgent::WaitInQueue(unsigned long seconds, GXPtr<IGXPoolObject>* found) {
  unsigned long priority = 0;
  m_thread->GetPriority(&priority);
  m_thread->SetPriority(GX_POOL_WAIT_PRIORITY);
  RequestQ& queue = m_pool->Queue();
  m_woken.store(false, std::memory_order_relaxed);
  queue.Enqueue(this);
  unsigned long reason = GX_POOL_WAKE_RETURN;
  const bool gone = m_pool->Select(m_hint.c_str(), m_requestor.get(), found) == GXE_NOTAVAILABLE;
  if (gone)
    reason = GX_POOL_WAKE_GIVEUP;
  else if (!*found)
    m_pool->Threads()->Wait(seconds, &reason);
  queue.Dequeue(this);
  m_thread->SetPriority(priority);
  // A return that chose this requester while it found an object by its own
  // look (before it waited) would wake nobody: the next waiter gets it.
  if ((gone || *found) && m_woken.load(std::memory_order_acquire))
    if (GXPtr<ReqAgent> next = GXPtr<ReqAgent>::Adopt(queue.Head())) next->Wake(GX_POOL_WAKE_RETURN);
  return reason;
}
