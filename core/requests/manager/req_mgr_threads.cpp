// GXReqMgr: its handler threads, between ThreadMin and ThreadMax, made on
// demand once the manager has been started.
#include <new>
#include <vector>

#include "handler_thread.h"
#include "req_mgr.h"
#include "request_admin.h"
#include "wait_queue.h"

HRESULT GXReqMgr::ThreadAdd() {
  GXPtr<IGXModuleThread> threads = ThreadMod();
  if (!threads) return GXE_REQ_NOTHREADMOD;
  {
    // The slot is taken before the thread is made, so that concurrent calls
    // never pass ThreadMax; the gate is entered under the same lock as the
    // shutdown test, so that a Shutdown waits for every thread it let in.
    std::lock_guard<std::mutex> hold(m_threadMutex);
    if (m_stopping.load(std::memory_order_relaxed)) return GXE_REQ_SHUTDOWN;
    if (!TakeThreadPlace(m_settings.threadMax.load())) return GXE_REQ_THREADMAX;
    m_gate->Enter();
  }
  IGXThread* thread = nullptr;
  auto giveBack = [this, &thread] {
    HandlerEnds(thread);  // as a thread that ended at once
    m_gate->Leave();
  };
  auto* record = new (std::nothrow) GXHandlerThreadArg{GXPtr<GXReqMgr>::Share(this).detach(), nullptr, m_gate};
  if (!record) {
    giveBack();
    return GXE_OUTOFMEMORY;
  }
  HRESULT hr = threads->CreateThread(&thread, &GXRequestProc, record);
  if (hr == GX_OK && !thread) hr = GXE_NOTAVAILABLE;
  if (hr == GX_OK) {
    record->thread = thread;  // the record takes over the creator's reference
    try {
      std::lock_guard<std::mutex> hold(m_threadMutex);
      m_handlers.push_back(GXPtr<IGXThread>::Share(thread));  // before it runs: Shutdown may post to it
    } catch (const std::bad_alloc&) {
      hr = GXE_OUTOFMEMORY;
    }
  }
  if (hr == GX_OK) {
    hr = thread->Start();
    if (hr != GX_OK) thread->Abandon();
  }
  if (hr != GX_OK) {
    giveBack();
    if (thread) thread->Release();
    Release();  // the thread's reference to the manager
    delete record;
    return hr;
  }
  Log(GXMSG_REQ_THREAD_ADDED, GX_SEV_INFO);
  return GX_OK;
}

bool GXReqMgr::TakeThreadPlace(int64_t limit) {
  uint32_t count = m_threadCount.load();
  do {
    if (int64_t{count} >= limit) return false;
  } while (!m_threadCount.compare_exchange_weak(count, count + 1));
  return true;
}

HRESULT GXReqMgr::ThreadDel() {
  const int64_t floor = m_settings.threadMin.load();
  uint32_t count = m_threadCount.load();
  do {
    if (int64_t{count} <= floor) return GXE_REQ_THREADMIN;
  } while (!m_threadCount.compare_exchange_weak(count, count - 1));
  Log(GXMSG_REQ_THREAD_DELETED, GX_SEV_INFO);
  return GX_OK;
}

// No lock: Shutdown sets the flag before it stops the queue's waits (both
// sequentially consistent), so a turn that reads it clear either waits in
// the queue before the queue stops its waits (and is woken), or finds the
// queue not waiting any more.
bool GXReqMgr::WaitBegins() {
  m_waitingCount.fetch_add(1);
  return m_stopping.load();
}

void GXReqMgr::WaitEnds() { m_waitingCount.fetch_sub(1, std::memory_order_relaxed); }

bool GXReqMgr::HereBegins() { return TakeThreadPlace(m_settings.threadMax.load()); }

void GXReqMgr::HereEnds() {
  --m_threadCount;
  // Nothing queued in the manager's own queue: no thread to add. A request
  // queued meanwhile is counted there before its AddThreadOnDemand reads the
  // thread count, and this place was given back before the queue is read,
  // so one of the two sees the other (both sequentially consistent).
  if (GXWaitQueue* own = m_ownQueueInUse.load(); own && own->QueuedCount() == 0) return;
  AddThreadOnDemand();
}

uint32_t GXReqMgr::ThreadCount() const { return m_threadCount.load(); }

uint32_t GXReqMgr::WaitingThreadCount() const { return m_waitingCount.load(std::memory_order_relaxed); }

GXReqMgr::QueueInUse GXReqMgr::TurnQueue() const {
  QueueInUse in;
  // The manager keeps every wait queue it made until it goes: its own is
  // used without the service lock and without a count.
  if (GXWaitQueue* own = m_ownQueueInUse.load()) {
    in.queue = own;
    return in;
  }
  in.held = Queue();
  in.queue = in.held.get();
  return in;
}

HRESULT GXReqMgr::QueueRequest(GXRequestAdmin* request) {
  const QueueInUse in = TurnQueue();
  if (!in.queue) return GXE_REQ_NOQUEUE;
  // The manager's own queue refuses by itself once closed, under its lock.
  if (m_queueClosed.load(std::memory_order_acquire)) return GXE_REQ_SHUTDOWN;
  HRESULT hr = in.queue->AddTail(static_cast<IGXRequestAdmin*>(request));
  if (hr != GX_OK) return hr;
  AddThreadOnDemand(in.queue);
  return GX_OK;
}

void GXReqMgr::AddThreadOnDemand() {
  if (!Started()) return;
  if (GXPtr<IGXQueue> queue = Queue()) AddThreadOnDemand(queue.get());
}

// More requests queued in `queue` than threads idle: one more thread, while
// the manager is started and below ThreadMax.
void GXReqMgr::AddThreadOnDemand(IGXQueue* queue) {
  if (!Started() || !QueueNeedsThread(queue)) return;
  if (int64_t{ThreadCount()} >= int64_t{m_settings.threadMax.load()}) return;
  HRESULT hr = ThreadAdd();
  if (hr != GX_OK && hr != GXE_REQ_THREADMAX && hr != GXE_REQ_SHUTDOWN)
    Log(GXMSG_REQ_QUEUE_NOTHREAD, GX_SEV_INFO, hr);
}

bool GXReqMgr::QueueNeedsThread(IGXQueue* queue) const {
  unsigned long queued = 0;
  queue->Count(&queued);
  // A queue that keeps its waiting threads knows exactly which still wait: a
  // thread that a request was just handed to is no longer idle, though it has
  // not woken up yet to say so.
  unsigned long idle = 0;
  if (queue->WaitingCount(&idle) != GX_OK) idle = WaitingThreadCount();
  return queued > idle;
}
