// GXWaitQueue: a request manager's wait queue. Queued requests and idle
// handler threads both wait here; a newly queued request goes straight to the
// thread that began waiting last.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "gx/basic.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/queue.h"
#include "gx/thread.h"
#include "wait_queue_el.h"

class GXReqMgr;

class GXWaitQueue final : public IGXQueue {
 public:
  // Seconds a thread waits in GetHead before it gives up with GXE_REQ_WAITTIMEOUT.
  static constexpr unsigned long kWaitSeconds = 60;

  // The manager is not counted (it holds the queue): it detaches itself
  // before it goes, and until then the queue logs through it.
  GXWaitQueue(IGXModuleThread* threads, GXReqMgr* manager);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;

  HRESULT AddHead(IGXObject* object) override;
  HRESULT AddTail(IGXObject* object) override;
  HRESULT GetHead(unsigned long flags, unsigned long thread, IGXObject** out) override;
  HRESULT Count(unsigned long* out) override;
  HRESULT WaitingCount(unsigned long* out) override;

  // Threads blocked in GetHead that no object has been handed to yet.
  unsigned long WaiterCount() const;
  // The objects queued, read without the queue's lock. Every change is made
  // under the lock as one sequentially consistent step, so a thread that
  // changes a count of its own and then reads this one, against a thread
  // that queues and then reads that count, never misses both.
  unsigned long QueuedCount() const { return m_itemCount.load(); }
  void DetachManager();
  // What the manager's shutdown does with its queue. StopWaiting wakes
  // every waiting thread empty-handed, and from then on GetHead never
  // waits: queued objects are still taken and added. Close then refuses
  // every Add (GXE_REQ_SHUTDOWN) and hands each object still queued to
  // `left`, outside the queue's lock; a second Close finds none.
  void StopWaiting();
  void Close(const std::function<void(GXPtr<IGXObject>)>& left);
  size_t SpareCount() const { return m_spares.Count(); }

 private:
  ~GXWaitQueue();

  HRESULT Add(IGXObject* object, bool atHead);
  GXPtr<IGXThread> WaitingThread(unsigned long thread);
  void LogNoThread(HRESULT failure);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXModuleThread> m_threads;

  mutable std::mutex m_listMutex;  // items and waiters
  GXWaitQueueList m_items;
  std::atomic<unsigned long> m_itemCount{0};  // changed under the mutex, read without it
  GXWaitQueueList m_waiters;                  // newest first
  std::atomic<unsigned long> m_waiterCount{0};
  enum class Mode { Open, NoWait, Closed } m_mode = Mode::Open;

  GXWaitQueueFreeList m_spares;

  std::mutex m_managerMutex;
  GXReqMgr* m_manager;
};
