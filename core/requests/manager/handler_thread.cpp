// The handler thread procedure and one turn of it.
#include "handler_thread.h"

#include <memory>
#include <typeinfo>
#include <utility>

#include "gx/iids.h"
#include "gx/msgdb.h"
#include "gx/reqmgr.h"
#include "gx/request_step.h"
#include "req_mgr.h"
#include "request_admin.h"

GXPtr<GXRequestAdmin> GXOwnRequest(const GXPtr<IGXObject>& item) {
  // What the manager queues itself, told by its exact type (the class is
  // final), without asking for two faces and a cast's search.
  if (IGXObject* object = item.get(); object && typeid(*object) == typeid(GXRequestAdmin))
    return GXPtr<GXRequestAdmin>::Share(static_cast<GXRequestAdmin*>(object));
  GXPtr<IGXRequest> face = item.as<IGXRequest>(IID_IGXRequest);
  GXPtr<IGXRequestAdmin> admin = item.as<IGXRequestAdmin>(IID_IGXRequestAdmin);
  if (!face || !admin) return {};
  return GXPtr<GXRequestAdmin>::Share(dynamic_cast<GXRequestAdmin*>(admin.get()));
}

namespace {

void RecordStepMax(GXReqMgr& manager, GXRequestAdmin& request) {
  GXReqError(request.Face(), GXE_NOTAVAILABLE, GXMsgText(manager.MsgDB(), GXMSG_REQ_STEPMAX).c_str());
  request.EndRun(GXREQ_END_FAILED);
}

enum class StepOutcome { Next, Ended, Lost };

// Runs the request's current step and moves the chain on. Lost: another
// thread owns the request now and this one must not touch it again.
StepOutcome RunStep(GXRequestAdmin& request, IGXRequestStep* step, IGXThread* thread) {
  HRESULT hr = step->ExecStep(request.Face());
  // A step that suspended or re-queued the request gave it away, whatever
  // it returns: the request is ended only by the thread that still owns it.
  const GXRequestAdmin::RunView view = request.View(thread, false);
  if (!view.assigned) return StepOutcome::Lost;
  if (hr != GX_OK) {
    request.EndRun(hr == GXSTEP_HANDED_ON ? GXREQ_END_STEP5 : GXREQ_END_FAILED);
    return StepOutcome::Ended;
  }
  if (view.state != GXREQ_STATE_RUNNING) return StepOutcome::Ended;  // suspended, queued or ended by the step
  // A step that chose a different step itself keeps it.
  if (view.stepAt == static_cast<IGXObject*>(step)) {
    GXPtr<IGXRequestStep> next;
    step->NextStep(request.Face(), next.put());
    request.AdoptStep(GXPtr<IGXObject>::Adopt(next.detach()));  // its reference passes to the request
  }
  return StepOutcome::Next;
}

// Set while this thread runs a request's steps: it runs no other one inside
// them (Take refuses), since what a thread keeps for the request it runs (a
// session record, say) would then be the other request's.
thread_local bool t_inSteps = false;

// A step without the face may wait.
bool StepWaits(IGXRequestStep* step, IGXRequest* request) {
  GXPtr<IGXRequestStepWaits> waits;
  if (step->QueryInterface(IID_IGXRequestStepWaits, waits.put_void()) != GX_OK || !waits) return true;
  return waits->Waits(request);
}

enum class Until { End, Wait };

// The step loop of one turn. False when the request was lost to another
// thread. Until::Wait: at a step that may wait the request is queued for a
// handler thread instead of run.
bool StepLoop(GXReqMgr& manager, GXRequestAdmin& request, IGXThread* thread, Until until) {
  for (int64_t count = 0;; ++count) {
    const GXRequestAdmin::RunView view = request.View(thread);
    if (!view.assigned) return false;
    if (view.state != GXREQ_STATE_RUNNING) return true;
    const GXPtr<IGXObject>& current = view.step;
    if (!current) {
      request.EndRun(GXREQ_END_DONE);
      return true;
    }
    // The limit counts the steps of one turn; a request whose chain ends
    // exactly at the limit has finished, not failed.
    if (count >= int64_t{manager.Settings().stepMax.load()}) {
      RecordStepMax(manager, request);
      return true;
    }
    GXPtr<IGXRequestStep> step = current.as<IGXRequestStep>(IID_IGXRequestStep);
    if (!step) {
      request.EndRun(GXREQ_END_FAILED);
      return true;
    }
    if (until == Until::Wait && StepWaits(step.get(), request.Face())) {
      const HRESULT hr = request.SetState(GXREQ_STATE_QUEUED);
      if (hr == GX_OK) return false;  // a handler thread has it from here
      // The queue refused it (the manager shuts down): it ends here, as a
      // step that could not queue it would end it.
      GXReqError(request.Face(), hr, GXMsgText(manager.MsgDB(), hr).c_str());
      request.EndRun(GXREQ_END_FAILED);
      return true;
    }
    switch (RunStep(request, step.get(), thread)) {
      case StepOutcome::Next: break;
      case StepOutcome::Ended: return true;
      case StepOutcome::Lost: return false;
    }
  }
}

bool RunSteps(GXReqMgr& manager, GXRequestAdmin& request, IGXThread* thread, Until until = Until::End) {
  const bool outer = std::exchange(t_inSteps, true);
  const bool kept = StepLoop(manager, request, thread, until);
  t_inSteps = outer;
  return kept;
}

}  // namespace

HRESULT GXHandlerTurn(GXReqMgr& manager, IGXThread* thread) {
  const GXReqMgr::QueueInUse in = manager.TurnQueue();
  IGXQueue* queue = in.queue;
  if (!queue) return GXE_NOTAVAILABLE;
  if (!thread) return GXE_POINTER;
  GXPtr<IGXThread> hold = GXPtr<IGXThread>::Share(thread);

  GXPtr<IGXObject> item;
  // A manager shutting down has its threads take what is queued, never wait.
  const bool stopping = manager.WaitBegins();
  HRESULT hr = queue->GetHead(stopping ? 0 : GXQUEUE_WAIT, reinterpret_cast<unsigned long>(thread), item.put());
  manager.WaitEnds();
  if (hr == GXE_REQ_WAITTIMEOUT) return hr;
  if (!item) return stopping ? GXE_REQ_SHUTDOWN : GX_OK;

  // A request killed, suspended or taken by another thread while it waited is dropped.
  GXPtr<GXRequestAdmin> request = GXOwnRequest(item);
  if (!request || !request->TakeForRun(thread)) return GX_OK;
  if (RunSteps(manager, *request.get(), thread)) request->LeaveThread(thread);
  return GX_OK;
}

// --- running on the caller's thread -------------------------------------------

namespace {

// One of this library's requests, asked for by its admin face; null otherwise.
// The class is final: its exact type tells it, without a cast's search.
GXRequestAdmin* AsOwnRequest(IGXRequestAdmin* request) {
  return request && typeid(*request) == typeid(GXRequestAdmin) ? static_cast<GXRequestAdmin*>(request) : nullptr;
}

GXPtr<IGXThread> CallingThread(GXReqMgr& manager) {
  GXPtr<IGXThread> self;
  if (GXPtr<IGXModuleThread> threads = manager.ThreadMod()) threads->GetCurrentThread(self.put());
  return self;
}

}  // namespace

HRESULT GXReqMgrRunHere::QueryInterface(const GUID& iid, void** out) {
  if (iid == IID_IGXRequestRunHere) {
    if (!out) return GXE_POINTER;
    *out = static_cast<IGXRequestRunHere*>(this);
    AddRef();
    return GX_OK;
  }
  return m_owner->QueryInterface(iid, out);
}
unsigned long GXReqMgrRunHere::AddRef() { return m_owner->AddRef(); }
unsigned long GXReqMgrRunHere::Release() { return m_owner->Release(); }

HRESULT GXReqMgrRunHere::Take(IGXRequestAdmin* request) {
  // A manager given a callback marks its handler threads (ThreadInit): its
  // requests run only there.
  if (!request || m_owner->Callback() || t_inSteps) return GXE_NOTAVAILABLE;
  GXRequestAdmin* own = AsOwnRequest(request);  // the caller holds it
  if (!own) return GXE_NOTAVAILABLE;
  GXPtr<IGXThread> self = CallingThread(*m_owner);
  if (!self) return GXE_NOTAVAILABLE;
  return own->TakeHere(m_owner, self.get());
}

HRESULT GXReqMgrRunHere::Run(IGXRequestAdmin* request) {
  GXPtr<GXRequestAdmin> own = GXPtr<GXRequestAdmin>::Share(AsOwnRequest(request));
  if (!own) return GXE_REQ_NOTALLOWED;
  // Only the thread that took the request runs it; the thread place is given
  // back once the steps return, however they ended.
  const GXRequestAdmin::HereRun run = own->BeginHereRun();
  if (!run.thread) return GXE_REQ_NOTALLOWED;
  if (RunSteps(*m_owner, *own.get(), run.thread.get())) own->LeaveThread(run.thread.get());
  if (run.slot) m_owner->HereEnds();
  return GX_OK;
}

HRESULT GXReqMgrRunHere::RunUntilWait(IGXRequestAdmin* request) {
  if (!request || m_owner->Callback() || t_inSteps) return GXE_NOTAVAILABLE;
  GXPtr<GXRequestAdmin> own = GXPtr<GXRequestAdmin>::Share(AsOwnRequest(request));
  if (!own) return GXE_NOTAVAILABLE;
  GXPtr<IGXThread> self = CallingThread(*m_owner);
  if (!self) return GXE_NOTAVAILABLE;
  if (HRESULT hr = own->TakeHere(m_owner, self.get(), false); hr != GX_OK) return hr;
  const GXRequestAdmin::HereRun run = own->BeginHereRun();
  if (!run.thread) return GX_OK;  // gone from this thread already (killed)
  if (RunSteps(*m_owner, *own.get(), run.thread.get(), Until::Wait)) own->LeaveThread(run.thread.get());
  return GX_OK;
}

unsigned long GXRequestProc(void* argument) {
  std::unique_ptr<GXHandlerThreadArg> record(static_cast<GXHandlerThreadArg*>(argument));
  GXPtr<GXReqMgr> manager = GXPtr<GXReqMgr>::Adopt(record->manager);
  GXPtr<IGXThread> thread = GXPtr<IGXThread>::Adopt(record->thread);
  std::shared_ptr<GXHandlerGate> gate = std::move(record->gate);
  record.reset();

  GXPtr<IGXReqMgrCB> callback = manager->Callback();
  if (callback) callback->ThreadInit();
  HRESULT hr;
  do {
    hr = GXHandlerTurn(*manager.get(), thread.get());
  } while (hr == GX_OK || hr == GXE_REQ_WAITTIMEOUT);
  if (callback) callback->ThreadRelease();
  callback.reset();
  manager->HandlerEnds(thread.get());
  thread.reset();
  manager.reset();
  // Nothing of the manager is touched after this: a Shutdown waiting for
  // this thread may return, and its caller unload the module.
  gate->Leave();
  return 0;
}
