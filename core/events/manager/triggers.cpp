// Triggers: the queue, its worker threads and the running of an event's
// actions, one by one (ActionMode 1) or all started and then awaited.
#include <new>
#include <vector>

#include "appevent_mgr.h"
#include "gx/eventlog.h"
#include "gx/order.h"
#include "trigger_msg.h"
#include "val_list_copy.h"

namespace gx::ae2 {
namespace {

// Set on a worker thread: a synchronous trigger made there (by an action
// that runs on it) runs at once rather than waiting for a worker.
thread_local bool t_onWorker = false;

}  // namespace

HRESULT GXAppEventMgr::StartWorkers() {
  GXPtr<IGXModuleThread> threads = m_services.threads;
  if (!threads && GXCreateModuleThread(threads.put()) != GX_OK) return GXE_OUTOFMEMORY;
  for (unsigned long i = 0; i < m_workers; ++i) {
    AddRef();  // the worker's, dropped when its loop ends
    GXPtr<IGXThread> thread;
    if (threads->CreateThread(thread.put(), &WorkerProc, this) != GX_OK || !thread) {
      Release();
      return GXE_OUTOFMEMORY;
    }
    if (thread->Start() != GX_OK) {
      thread->Abandon();
      Release();
      return GXE_NOTAVAILABLE;
    }
  }
  return GX_OK;
}

unsigned long GXAppEventMgr::WorkerProc(void* argument) {
  GXPtr<GXAppEventMgr> manager = GXPtr<GXAppEventMgr>::Adopt(static_cast<GXAppEventMgr*>(argument));
  manager->WorkerLoop();
  return 0;
}

void GXAppEventMgr::WorkerLoop() {
  t_onWorker = true;
  GXMsgReader* reader = nullptr;
  if (m_queue->RegisterReader(&reader) != GX_OK) return;
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(m_idleMutex);
      ++m_waitingWorkers;
    }
    GXMsg* taken = nullptr;
    const HRESULT r = m_queue->Get(reader, &taken);
    {
      std::lock_guard<std::mutex> hold(m_idleMutex);
      --m_waitingWorkers;
    }
    if (r == GXE_QUEUE_CLOSED || r == GXE_NOTAVAILABLE) break;
    if (r != GX_OK || !taken) continue;
    std::unique_ptr<TriggerMsg> message(static_cast<TriggerMsg*>(taken));
    EventEl& event = *message->event;
    if (event.enable != 1) {
      Log(GXE_AE2_DISABLED, GX_SEV_WARNING, event.name);
      message->Report(GXE_AE2_DISABLED);
    } else {
      message->Report(Trigger(event, message->values.get(), message->synchronous));
    }
  }
  m_queue->UnregisterReader(reader);
}

HRESULT GXAppEventMgr::TriggerEvent(const char* name, IGXValList* values, char synchronous) {
  if (!name) return GXE_NOTAVAILABLE;
  if (!m_main)
    return m_forward.Call(m_connMgr.Get().get(), name, synchronous ? kSubTriggerSync : kSubTriggerAsync, values);
  EventRef event = Find(name);
  if (!event) {
    Log(GXE_AE2_UNKNOWN, GX_SEV_WARNING, GXAEShownName(name));
    return GXE_AE2_UNKNOWN;
  }
  return Enqueue(event, values, synchronous != 0);
}

HRESULT GXAppEventMgr::Enqueue(const EventRef& event, IGXValList* values, bool synchronous) {
  if (event->enable != 1) {
    Log(GXE_AE2_DISABLED, GX_SEV_WARNING, event->name);
    return GXE_AE2_DISABLED;
  }
  if (!m_queue || m_stopped) return synchronous ? Trigger(*event, values, true) : GXE_QUEUE_CLOSED;
  if (!synchronous) {
    // The caller may change its list once this returns: the trigger keeps a copy.
    GXPtr<IGXValList> copy;
    if (values && GXAECloneValList(values, copy.put()) != GX_OK) return GXE_OUTOFMEMORY;
    auto* message = new (std::nothrow) TriggerMsg(event, std::move(copy), false, nullptr);
    if (!message) return GXE_OUTOFMEMORY;
    if (m_queue->Depth() >= m_maxQueued) {
      delete message;
      return GXE_NOTAVAILABLE;
    }
    const HRESULT r = m_queue->Put(message);
    if (r != GX_OK) delete message;
    return r;
  }

  // Synchronous: handed to a free worker, else run here, so that a trigger
  // made while every worker is busy (perhaps waiting for this very caller)
  // never waits for one.
  TriggerDone done;
  bool queued = false;
  {
    std::lock_guard<std::mutex> hold(m_idleMutex);
    const unsigned long depth = m_queue->Depth();
    if (!t_onWorker && m_waitingWorkers > depth) {
      if (depth >= m_maxQueued) return GXE_NOTAVAILABLE;
      auto* message = new (std::nothrow) TriggerMsg(event, GXPtr<IGXValList>::Share(values), true, &done);
      if (!message) return GXE_OUTOFMEMORY;
      if (HRESULT r = m_queue->Put(message)) {
        delete message;
        return r;
      }
      queued = true;
    }
  }
  if (!queued) return Trigger(*event, values, true);
  done.Wait();
  return done.result;
}

void GXAppEventMgr::EnqueueRemote(const EventRef& event, GXPtr<IGXValList> values, IGXConn* connection,
                                  unsigned long requestKey, unsigned long type) {
  HRESULT result = GX_OK;
  if (event->enable != 1) {
    Log(GXE_AE2_DISABLED, GX_SEV_WARNING, event->name);
    result = GXE_AE2_DISABLED;
  } else if (!m_queue || m_stopped) {
    result = GXE_QUEUE_CLOSED;
  } else if (m_queue->Depth() >= m_maxQueued) {
    result = GXE_NOTAVAILABLE;
  } else {
    auto* message = new (std::nothrow)
        TriggerMsg(event, std::move(values), true, nullptr, RemoteReply{GXPtr<IGXConn>::Share(connection), requestKey, type});
    if (!message) {
      result = GXE_OUTOFMEMORY;
    } else if ((result = m_queue->Put(message)) != GX_OK) {
      message->Drop();
      delete message;
    } else {
      return;  // the worker replies
    }
  }
  gx::ae::SendReply(connection, requestKey, type, result, nullptr, false);
}

HRESULT GXAppEventMgr::Trigger(EventEl& event, IGXValList* values, bool synchronous) {
  if (event.enable != 1) {
    Log(GXE_AE2_DISABLED, GX_SEV_WARNING, event.name);
    return GXE_AE2_DISABLED;
  }
  // One action started and then awaited is that action waited for: the
  // request's own wait, without an order.
  const bool eachWaited = event.actionMode == 1 || (synchronous && event.actions.size() == 1);
  const bool collect = synchronous && !eachWaited;
  std::vector<GXPtr<IGXOrder>> orders;
  HRESULT result = GX_OK;
  try {
    if (collect) orders.resize(event.actions.size());
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  for (size_t i = 0; i < event.actions.size(); ++i) {
    GXPtr<IGXValList> input;
    if (values && GXAECloneValList(values, input.put()) != GX_OK) {
      result = GXE_OUTOFMEMORY;
    } else {
      result = DoAction(event, event.actions[i], input.get(), eachWaited, collect ? orders[i].put() : nullptr);
    }
    if (result != GX_OK) {
      Log(GXE_AE2_ACTIONFAILED, GX_SEV_ERROR, static_cast<long>(i + 1), event.name);
      break;
    }
  }
  if (collect && result == GX_OK) {
    std::vector<IGXOrder*> waiting;
    for (const GXPtr<IGXOrder>& o : orders) waiting.push_back(o.get());
    for (;;) {
      bool pending = false;
      for (IGXOrder* o : waiting) pending |= o != nullptr;
      if (!pending) break;
      unsigned long index = 0;
      const HRESULT r = GXWaitForOrder(waiting.data(), static_cast<unsigned long>(waiting.size()), &index,
                                       GX_WAIT_FOREVER);
      if (r != GX_OK || index >= waiting.size()) {
        result = r != GX_OK ? r : GXE_NOTAVAILABLE;
        break;
      }
      waiting[index] = nullptr;
      orders[index].reset();
    }
  }
  return result;
}

}  // namespace gx::ae2
