// GXWaitQueue: queueing, hand-off to the newest waiting thread, and waiting.
#include "wait_queue.h"

#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/reqmgr.h"
#include "req_mgr.h"

GXWaitQueue::GXWaitQueue(IGXModuleThread* threads, GXReqMgr* manager)
    : m_threads(GXPtr<IGXModuleThread>::Share(threads)), m_manager(manager) {}

GXWaitQueue::~GXWaitQueue() {
  // Nothing waits here any more: a waiting thread's manager holds the queue
  // (and waiters' elements are their own).
  GXWaitQueueList leftovers;
  {
    std::lock_guard<std::mutex> hold(m_listMutex);
    while (GXWaitQueueEl* el = m_items.pop_front()) leftovers.push_back(el);
    m_itemCount = 0;
  }
  while (GXWaitQueueEl* el = leftovers.pop_front()) delete el;
}

HRESULT GXWaitQueue::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXQueue, this}});
}

unsigned long GXWaitQueue::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXWaitQueue::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXWaitQueue::AddHead(IGXObject* object) { return Add(object, true); }
HRESULT GXWaitQueue::AddTail(IGXObject* object) { return Add(object, false); }

HRESULT GXWaitQueue::Add(IGXObject* object, bool atHead) {
  // A null object could not be told apart from "nothing handed over".
  if (!object) return GXE_POINTER;
  GXPtr<IGXObject> added = GXPtr<IGXObject>::Share(object);
  // A thread waits most of the time when requests come: the object goes to
  // it without an element; one is made only to queue it.
  GXWaitQueueEl* el = nullptr;
  GXPtr<IGXThread> wake;
  for (;;) {
    std::unique_lock<std::mutex> hold(m_listMutex);
    if (m_mode == Mode::Closed) {
      hold.unlock();
      m_spares.FreeQueueEl(el);
      return GXE_REQ_SHUTDOWN;
    }
    if (m_waiters.empty() || (!atHead && !m_items.empty())) {
      // Queued items go first: a waiter (there is none once items wait
      // long) gets the head, the new one queues.
      if (!el) {
        hold.unlock();
        el = m_spares.AllocQueueEl();
        if (!el) return GXE_OUTOFMEMORY;
        continue;  // the queue may have changed meanwhile
      }
      el->object = std::move(added);
      if (atHead) m_items.push_front(el); else m_items.push_back(el);
      if (m_waiters.empty()) {
        ++m_itemCount;
        return GX_OK;
      }
      el = m_items.pop_front();
      added = std::move(el->object);
    }
    GXWaitQueueEl* waiter = m_waiters.pop_front();
    --m_waiterCount;
    waiter->object = std::move(added);
    wake = waiter->thread;
    waiter->waiting.store(false, std::memory_order_release);  // the waiter's element may be gone from here
    break;
  }
  wake->Post(1);
  m_spares.FreeQueueEl(el);
  return GX_OK;
}

GXPtr<IGXThread> GXWaitQueue::WaitingThread(unsigned long thread) {
  if (thread) return GXPtr<IGXThread>::Share(reinterpret_cast<IGXThread*>(thread));
  GXPtr<IGXThread> self;
  HRESULT hr = m_threads->GetCurrentThread(self.put());
  if (hr != GX_OK || !self) LogNoThread(hr != GX_OK ? hr : GXE_NOTAVAILABLE);
  return self;
}

HRESULT GXWaitQueue::GetHead(unsigned long flags, unsigned long thread, IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_threads) return GXE_NOTAVAILABLE;
  const bool wait = (flags & GXQUEUE_WAIT) != 0;

  // The waiting thread's element lives on its stack: it is in the waiter
  // list only until this call returns.
  GXWaitQueueEl el;
  GXWaitQueueEl* head = nullptr;
  GXPtr<IGXThread> self;
  bool waits = false;
  {
    std::unique_lock<std::mutex> hold(m_listMutex);
    if (!m_items.empty()) {
      head = m_items.pop_front();
      --m_itemCount;
    } else if (wait && m_mode == Mode::Open) {
      hold.unlock();  // the thread service is not called under the list mutex
      self = WaitingThread(thread);
      hold.lock();
      if (!m_items.empty()) {
        head = m_items.pop_front();
        --m_itemCount;
      } else if (self && m_mode == Mode::Open) {
        el.thread = self;
        el.waiting.store(true, std::memory_order_relaxed);
        m_waiters.push_front(&el);
        ++m_waiterCount;
        waits = true;
      }
    }
  }
  if (head) {
    *out = head->object.detach();
    m_spares.FreeQueueEl(head);
    return GX_OK;
  }
  if (!waits) return GX_OK;  // nothing queued and no wait asked for (or allowed), or no thread to wait on

  m_threads->Wait(kWaitSeconds, nullptr);

  // Handed an object (or woken by StopWaiting): the element is out of the
  // list and no other thread touches it any more.
  if (el.waiting.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(m_listMutex);
    if (el.waiting.load(std::memory_order_relaxed)) {
      m_waiters.unlink(&el);
      --m_waiterCount;
      el.waiting.store(false, std::memory_order_relaxed);
    }
  }
  GXPtr<IGXObject> object = std::move(el.object);
  if (!object) return GXE_REQ_WAITTIMEOUT;
  *out = object.detach();
  return GX_OK;
}

HRESULT GXWaitQueue::Count(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = QueuedCount();
  return GX_OK;
}

HRESULT GXWaitQueue::WaitingCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = WaiterCount();
  return GX_OK;
}

unsigned long GXWaitQueue::WaiterCount() const { return m_waiterCount.load(); }

void GXWaitQueue::StopWaiting() {
  for (;;) {
    GXPtr<IGXThread> wake;
    {
      std::lock_guard<std::mutex> hold(m_listMutex);
      if (m_mode == Mode::Open) m_mode = Mode::NoWait;
      GXWaitQueueEl* waiter = m_waiters.pop_front();
      if (!waiter) return;
      --m_waiterCount;
      wake = waiter->thread;
      // Woken with no object: its GetHead answers a time-out.
      waiter->waiting.store(false, std::memory_order_release);
    }
    wake->Post(1);
  }
}

void GXWaitQueue::Close(const std::function<void(GXPtr<IGXObject>)>& left) {
  GXWaitQueueList items;
  {
    std::lock_guard<std::mutex> hold(m_listMutex);
    m_mode = Mode::Closed;
    while (GXWaitQueueEl* el = m_items.pop_front()) items.push_back(el);
    m_itemCount = 0;
  }
  while (GXWaitQueueEl* el = items.pop_front()) {
    GXPtr<IGXObject> object = std::move(el->object);
    m_spares.FreeQueueEl(el);
    left(std::move(object));
  }
}

void GXWaitQueue::DetachManager() {
  std::lock_guard<std::mutex> hold(m_managerMutex);
  m_manager = nullptr;
}

void GXWaitQueue::LogNoThread(HRESULT failure) {
  std::lock_guard<std::mutex> hold(m_managerMutex);
  if (m_manager)
    m_manager->Log(GXMSG_REQ_QUEUE_NOSELF, GX_SEV_WARNING, failure);
}
