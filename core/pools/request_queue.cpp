// RequestQ: queueing, leaving and the walk under the queue lock.
#include "request_queue.h"

#include "gx/object.h"
#include "req_agent.h"

RequestQ::RequestQ(IGXObject* owner, IGXModuleThread* threads) : m_owner(owner), m_lock(threads) {}

RequestQ::~RequestQ() {
  // Agents queue only for the length of a call that holds the pool: none is left.
  while (m_head) Dequeue(m_head);
}

HRESULT RequestQ::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXPoolQueue, this}},
                      kPoolCodes);
}

HRESULT RequestQ::QueLockQ() {
  m_lock.Lock();
  return GX_OK;
}

HRESULT RequestQ::QueUnlockQ() {
  m_lock.Unlock();
  return GX_OK;
}

// The reset takes the lock itself: a caller that does not hold it lets it go
// again at once, which ends the holding the cursor belongs to.
HRESULT RequestQ::QueReset() {
  ResourceHold hold(m_lock);
  std::lock_guard<std::mutex> list(m_listMutex);
  m_cursorNext = m_head;
  m_cursorChanges = m_lock.Changes();
  return GX_OK;
}

HRESULT RequestQ::QueNext(IGXPoolAgent** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_lock.HeldByCaller()) return GX_OK;
  std::lock_guard<std::mutex> list(m_listMutex);
  if (m_lock.Changes() != m_cursorChanges) return GX_OK;  // another holding since the reset
  ReqAgent* agent = m_cursorNext;
  if (!agent) return GX_OK;
  m_cursorNext = agent->m_next;
  agent->AddRef();
  *out = agent;
  return GX_OK;
}

void RequestQ::Enqueue(ReqAgent* agent) {
  std::lock_guard<std::mutex> list(m_listMutex);
  if (agent->m_queued) return;
  agent->AddRef();  // the queue's two references
  agent->AddRef();
  agent->m_queued = true;
  agent->m_prev = m_tail;
  agent->m_next = nullptr;
  (m_tail ? m_tail->m_next : m_head) = agent;
  m_tail = agent;
  m_count.fetch_add(1, std::memory_order_seq_cst);
}

void RequestQ::Dequeue(ReqAgent* agent) {
  {
    std::lock_guard<std::mutex> list(m_listMutex);
    if (!agent->m_queued) return;
    if (m_cursorNext == agent) m_cursorNext = agent->m_next;
    (agent->m_prev ? agent->m_prev->m_next : m_head) = agent->m_next;
    (agent->m_next ? agent->m_next->m_prev : m_tail) = agent->m_prev;
    agent->m_next = agent->m_prev = nullptr;
    agent->m_queued = false;
    m_count.fetch_sub(1, std::memory_order_seq_cst);
  }
  agent->Release();
  agent->Release();
}

ReqAgent* RequestQ::Head() const {
  std::lock_guard<std::mutex> list(m_listMutex);
  if (m_head) m_head->AddRef();
  return m_head;
}
