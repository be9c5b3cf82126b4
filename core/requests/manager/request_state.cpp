// GXRequestAdmin::SetState: the state changes a request allows.
//
//   new   allowed from      effect
//   0     any other state   idle, thread detached
//   3     1, 2, 4           queued at the tail of the manager's queue, thread detached
//   4     1, 2              step moved on to the next one, thread detached
//   1, 2  never (2 is set only by a handler thread taking the request)
#include <utility>

#include "gx/reqmgr.h"
#include "gx/request_step.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "req_mgr.h"
#include "request_admin.h"

HRESULT GXRequestAdmin::SetState(unsigned long next) {
  unsigned long current;
  GXPtr<GXReqMgr> manager;
  GXPtr<IGXThread> old;  // released after the mutex
  bool slot = false;
  {
    std::lock_guard hold(m_mutex);
    current = m_state;
    manager = m_manager;
    if (next == current) return GX_OK;
    if (next == GXREQ_STATE_IDLE) {
      m_state = GXREQ_STATE_IDLE;
      old = std::move(m_thread);
      slot = std::exchange(m_hereSlot, false);
    }
  }
  switch (next) {
    case GXREQ_STATE_IDLE:
      GiveBackHereSlot(slot, manager.get());
      if (manager) manager->TrackStateChange(next, current);
      return GX_OK;
    case GXREQ_STATE_QUEUED:
      return Queue(current);
    case GXREQ_STATE_SUSPENDED:
      return Suspend(current);
    case GXREQ_STATE_NEW:
    case GXREQ_STATE_RUNNING:
      return GXE_REQ_NOTALLOWED;
    default:
      return GXE_REQ_BADSTATE;
  }
}

HRESULT GXRequestAdmin::Queue(unsigned long current) {
  if (current == GXREQ_STATE_IDLE) return GXE_REQ_NOTALLOWED;
  GXPtr<GXReqMgr> manager;
  GXPtr<IGXThread> thread;
  bool slot = false;
  {
    std::lock_guard hold(m_mutex);
    if (m_state != current) return GXE_REQ_NOTALLOWED;  // changed meanwhile
    if (!m_manager || !m_manager->HasQueue()) return GXE_REQ_NOQUEUE;
    manager = m_manager;
    m_state = GXREQ_STATE_QUEUED;
    thread = std::move(m_thread);
    slot = std::exchange(m_hereSlot, false);
  }
  HRESULT hr = manager->QueueRequest(this);
  if (hr != GX_OK) {
    // The queue refused it: the request goes back to where it was rather
    // than stay "queued" in no queue. Changed meanwhile (killed, ended), it
    // stays as it is and its thread place is given back here.
    {
      std::lock_guard hold(m_mutex);
      if (m_state == GXREQ_STATE_QUEUED && !m_thread) {
        m_state = current;
        m_thread = std::move(thread);
        m_hereSlot = std::exchange(slot, false);
      }
    }
    GiveBackHereSlot(slot, manager.get());
    // A manager that has shut down runs it never again: one that no thread
    // holds ends failed here (a running one ends as its failing step's).
    if (hr == GXE_REQ_SHUTDOWN)
      FailUnowned(current, hr, GXMsgText(manager->MsgDB(), GXE_REQ_SHUTDOWN).c_str());
    return hr;
  }
  GiveBackHereSlot(slot, manager.get());  // taken to run on its caller's thread, then queued instead
  manager->TrackStateChange(GXREQ_STATE_QUEUED, current);
  return GX_OK;
}

HRESULT GXRequestAdmin::Suspend(unsigned long current) {
  if (current != GXREQ_STATE_NEW && current != GXREQ_STATE_RUNNING) return GXE_REQ_NOTALLOWED;
  // The step is asked for its successor without the request's mutex held.
  GXPtr<IGXRequestStep> next;
  if (GXPtr<IGXObject> step = Step()) {
    GXPtr<IGXRequestStep> asStep = step.as<IGXRequestStep>(IID_IGXRequestStep);
    if (asStep) asStep->NextStep(Face(), next.put());
  }
  GXPtr<GXReqMgr> manager;
  bool slot = false;
  {
    GXPtr<IGXObject> oldStep;
    GXPtr<IGXThread> oldThread;
    std::lock_guard hold(m_mutex);
    if (m_state != current) return GXE_REQ_NOTALLOWED;  // changed meanwhile
    oldStep = std::exchange(m_step, GXPtr<IGXObject>::Adopt(next.detach()));
    oldThread = std::move(m_thread);
    slot = std::exchange(m_hereSlot, false);
    m_state = GXREQ_STATE_SUSPENDED;
    manager = m_manager;
  }
  GiveBackHereSlot(slot, manager.get());
  if (manager) manager->TrackStateChange(GXREQ_STATE_SUSPENDED, current);
  return GX_OK;
}
