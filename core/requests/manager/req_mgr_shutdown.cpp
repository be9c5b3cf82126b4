// GXReqMgr: Shutdown, and the end of its handler threads.
//
// Shutdown marks the manager as shutting down (under the thread mutex, the
// lock each handler turn takes before it waits), wakes the threads idle in
// the queue and, unless it runs on one of them, waits for every handler
// thread to end (for a while: see kShutdownWait). A thread that finds the
// manager shutting down takes only what is queued, without waiting; it ends
// once the queue is empty. The last
// one to end (or Shutdown itself, when no thread runs) closes the queue: what
// is still queued then ends failed, and the queue refuses from then on; the
// requests that have ended and were never killed are killed.
#include <algorithm>
#include <new>

#include "gx/log_args.h"
#include "handler_thread.h"
#include "req_mgr.h"
#include "request_admin.h"
#include "wait_queue.h"

void GXHandlerGate::Enter() {
  std::lock_guard<std::mutex> hold(mutex);
  ++live;
}

void GXHandlerGate::Leave() {
  std::lock_guard<std::mutex> hold(mutex);
  if (--live == 0) none.notify_all();
}

uint32_t GXHandlerGate::AwaitNone(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> hold(mutex);
  none.wait_for(hold, limit, [this] { return live == 0; });
  return live;
}

HRESULT GXReqMgr::Shutdown() {
  // The caller's thread object, to tell whether it is one of the handlers.
  GXPtr<IGXThread> self;
  if (GXPtr<IGXModuleThread> threads = ThreadMod()) threads->GetCurrentThread(self.put());
  std::vector<GXPtr<IGXThread>> handlers;
  bool noneRuns, onHandler;
  {
    std::lock_guard<std::mutex> hold(m_threadMutex);
    m_stopping.store(true);  // sequentially consistent: see WaitBegins
    noneRuns = m_handlers.empty();
    onHandler = self && (self.get() == m_closingThread.get() ||
                         std::any_of(m_handlers.begin(), m_handlers.end(),
                                     [&](const GXPtr<IGXThread>& t) { return t.get() == self.get(); }));
    handlers = m_handlers;
  }
  WakeHandlers(handlers);
  handlers.clear();
  if (noneRuns) CloseQueue();
  // A handler thread never waits for itself; it ends after this turn.
  if (onHandler) return GX_OK;
  if (const uint32_t busy = m_gate->AwaitNone(m_shutdownWait))
    Log(GXMSG_REQ_SHUTDOWN_BUSY, GX_SEV_WARNING, static_cast<long>(busy));
  return GX_OK;
}

GXPtr<GXWaitQueue> GXReqMgr::OwnQueueInUse() {
  GXMutexGuard hold(m_serviceMutex);
  GXPtr<IGXQueue> queue = m_queue.Get();
  if (!m_ownQueue || queue.get() != static_cast<IGXQueue*>(m_ownQueue.get())) return {};
  return m_ownQueue;
}

void GXReqMgr::WakeHandlers(const std::vector<GXPtr<IGXThread>>& handlers) {
  if (GXPtr<GXWaitQueue> own = OwnQueueInUse()) {
    own->StopWaiting();
    return;
  }
  // Another queue cannot be told to stop waiting: a post wakes a thread in
  // its wait (or is kept for its next one).
  for (const GXPtr<IGXThread>& thread : handlers) thread->Post(1);
}

void GXReqMgr::HandlerEnds(IGXThread* thread) {
  bool last;
  {
    std::lock_guard<std::mutex> hold(m_threadMutex);
    std::erase_if(m_handlers, [&](const GXPtr<IGXThread>& t) { return t.get() == thread; });
    for (uint32_t count = m_threadCount.load(); count && !m_threadCount.compare_exchange_weak(count, count - 1);) {
    }
    last = m_handlers.empty() && m_stopping.load(std::memory_order_relaxed);
    // Still a handler while it closes: a client told of a failed request
    // may call Shutdown from here, which must not wait for this thread.
    if (last) m_closingThread = GXPtr<IGXThread>::Share(thread);
  }
  if (!last) return;
  CloseQueue();
  GXPtr<IGXThread> closed;
  std::lock_guard<std::mutex> hold(m_threadMutex);
  closed = std::move(m_closingThread);
}

void GXReqMgr::CloseQueue() {
  m_queueClosed.store(true, std::memory_order_release);
  const std::string text = GXMsgText(MsgDB(), GXE_REQ_SHUTDOWN);
  auto fail = [&](GXPtr<IGXObject> item) {
    if (GXPtr<GXRequestAdmin> request = GXOwnRequest(item))
      request->FailUnowned(GXREQ_STATE_QUEUED, GXE_REQ_SHUTDOWN, text.c_str());
  };
  GXPtr<IGXQueue> queue = Queue();
  if (GXPtr<GXWaitQueue> own = OwnQueueInUse()) {
    own->Close(fail);
  } else if (queue) {
    // Another queue is emptied here; the manager queues nothing into it any more.
    for (;;) {
      GXPtr<IGXObject> item;
      if (queue->GetHead(0, 0, item.put()) != GX_OK || !item) break;
      fail(std::move(item));
    }
  }
  // A request that has ended and was never killed would stay in the table
  // for good, and hold the manager from there: nothing can run it again, so
  // it is killed (its holders keep what it carries).
  try {
    for (const GXPtr<GXRequestAdmin>& request : m_table.All())
      if (request->State() == GXREQ_STATE_IDLE) request->Kill(0);
  } catch (const std::bad_alloc&) {
    // Memory ran out: the ended requests stay in the table.
  }
}
