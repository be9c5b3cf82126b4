// Triggers: the queue, its worker threads and the running of an event's
// actions, one by one (ActionMode 1) or all started and then awaited.
#include <new>
#include <utility>
#include <vector>

#include "appevent_mgr.h"
#include "gx/eventlog.h"
#include "gx/order.h"
#include "trigger_msg.h"
#include "val_list_copy.h"

namespace gx::ae2 {
namespace {

// Set on a thread that runs a trigger (a worker, or a caller in a worker's
// place): a synchronous trigger made there (by an action that runs on it)
// takes no other place.
thread_local bool t_onWorker = false;

// Queue's answer when it was asked for an idle worker and none is free.
constexpr HRESULT kNoIdleWorker = 1;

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
      std::unique_lock<std::mutex> hold(m_idleMutex);
      --m_waitingWorkers;
      // Triggers run on receive threads hold places of idle workers: a
      // worker that took a message waits until one of them is free again.
      if (r == GX_OK) m_placeFreed.wait(hold, [&] { return m_hereRuns <= m_waitingWorkers; });
    }
    if (r == GXE_QUEUE_CLOSED || r == GXE_NOTAVAILABLE) break;
    if (r != GX_OK || !taken) continue;
    std::unique_ptr<TriggerMsg> message(static_cast<TriggerMsg*>(taken));
    EventEl& event = *message->event;
    if (event.enable != 1) {
      Log(GXE_AE2_DISABLED, GX_SEV_WARNING, event.name);
      message->Report(GXE_AE2_DISABLED);
    } else if (!message->synchronous) {
      // Answered now that it is taken, before it runs: a caller told 0 has
      // its actions started even if this engine stops right after.
      message->Report(GX_OK);
      Trigger(event, message->values.get(), false);
    } else {
      message->Report(Trigger(event, message->values.get(), true));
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
  if (!synchronous) return EnqueueAndAwaitTake(event, values);

  // Synchronous: run on the caller's thread, which would only wait for a
  // worker. It holds the place of an idle worker while there is one; while
  // every worker is busy (perhaps waiting for this very caller) it runs
  // beside them rather than wait for one.
  const bool place = !t_onWorker && TakePlace();
  const HRESULT result = RunInPlace(*event, values, true);
  if (place) GiveBackPlace();
  return result;
}

HRESULT GXAppEventMgr::EnqueueAndAwaitTake(const EventRef& event, IGXValList* values) {
  // The caller may change its list once this returns: the trigger keeps a copy.
  GXPtr<IGXValList> copy;
  if (values && GXAECloneValList(values, copy.put()) != GX_OK) return GXE_OUTOFMEMORY;
  LocalAnswer answer;
  auto* message = new (std::nothrow) TriggerMsg(event, std::move(copy), &answer);
  if (!message) return GXE_OUTOFMEMORY;
  // Handed to an idle worker, whose take answers the caller. While every
  // worker is busy, one of them may be waiting for this very caller (an
  // action's request that triggers again): the caller then takes the trigger
  // itself and starts it on its thread, as a synchronous one is run.
  const HRESULT r = t_onWorker ? kNoIdleWorker : Queue(message, true);
  if (r == GX_OK) return answer.Wait();  // or GXE_QUEUE_CLOSED, should the queue close first
  message->Drop();
  delete message;
  if (r != kNoIdleWorker) return r;
  RunInPlace(*event, values, false);
  return GX_OK;
}

HRESULT GXAppEventMgr::Queue(TriggerMsg* message, bool toAnIdleWorker) {
  // The bound is on what waits to be taken: a caller beyond it is refused
  // rather than left waiting behind an unbounded queue.
  std::lock_guard<std::mutex> hold(m_idleMutex);
  const unsigned long depth = m_queue->Depth();
  if (toAnIdleWorker && m_waitingWorkers <= depth + m_hereRuns) return kNoIdleWorker;
  if (depth >= m_maxQueued) return GXE_NOTAVAILABLE;
  return m_queue->Put(message);
}

void GXAppEventMgr::EnqueueFiring(const EventRef& event) {
  if (!m_queue || m_stopped) return;
  auto* message = new (std::nothrow) TriggerMsg(event, GXPtr<IGXValList>(), false);
  if (message && Queue(message) != GX_OK) delete message;
}

bool GXAppEventMgr::TakePlace() {
  std::lock_guard<std::mutex> hold(m_idleMutex);
  // Queue holds this mutex while it puts: a message put meanwhile is counted.
  if (m_waitingWorkers <= m_queue->Depth() + m_hereRuns) return false;
  ++m_hereRuns;
  return true;
}

void GXAppEventMgr::GiveBackPlace() {
  {
    std::lock_guard<std::mutex> hold(m_idleMutex);
    --m_hereRuns;
  }
  m_placeFreed.notify_all();
}

HRESULT GXAppEventMgr::RunInPlace(EventEl& event, IGXValList* values, bool synchronous) {
  // A trigger its actions make runs at once too, as on a worker.
  const bool outer = std::exchange(t_onWorker, true);
  const HRESULT result = Trigger(event, values, synchronous);
  t_onWorker = outer;
  return result;
}

void GXAppEventMgr::EnqueueRemote(const EventRef& event, GXPtr<IGXValList> values, bool synchronous,
                                  IGXConn* connection, unsigned long requestKey, unsigned long type) {
  HRESULT result = GX_OK;
  if (event->enable != 1) {
    Log(GXE_AE2_DISABLED, GX_SEV_WARNING, event->name);
    result = GXE_AE2_DISABLED;
  } else if (!m_queue || m_stopped) {
    result = GXE_QUEUE_CLOSED;
  } else {
    auto* message = new (std::nothrow) TriggerMsg(event, std::move(values), synchronous,
                                                  RemoteReply{GXPtr<IGXConn>::Share(connection), requestKey, type});
    if (!message) {
      result = GXE_OUTOFMEMORY;
    } else if ((result = Queue(message)) != GX_OK) {
      message->Drop();
      delete message;
    } else {
      return;  // the worker replies
    }
  }
  gx::ae::SendReply(connection, requestKey, type, result, nullptr, false);
}

bool GXAppEventMgr::RunRemoteHere(const EventRef& event, IGXValList* values, IGXConn* connection,
                                  unsigned long requestKey, unsigned long type) {
  // Only where a worker would run it at once: the trigger then costs no
  // wake-up of a worker, nor the switch back to reply. Each trigger run here
  // holds the place of an idle worker until it ends (a worker that takes a
  // message meanwhile waits for a place), so no more triggers run at once
  // than there are workers.
  if (event->enable != 1 || !m_queue || m_stopped || t_onWorker || !TakePlace()) return false;
  const bool here = m_registrationOfProt.HandOff(connection) == GX_OK;
  if (here) gx::ae::SendReply(connection, requestKey, type, RunInPlace(*event, values, true), nullptr, false);
  GiveBackPlace();
  return here;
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
