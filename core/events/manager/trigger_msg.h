// One queued trigger: the event, a copy of the trigger's values and, for a
// local synchronous caller, where its result goes and the event it waits
// on. A message destroyed unreported (the queue closed) reports
// GXE_QUEUE_CLOSED, so no caller waits for ever.
#pragma once

#include "appevent_mgr.h"
#include "gx/eventmgr.h"
#include "gx/msgqueue.h"
#include "gx/value.h"

namespace gx::ae2 {

class TriggerMsg final : public GXMsg {
 public:
  TriggerMsg(EventRef event, GXPtr<IGXValList> values, bool synchronous, HRESULT* result, GXPtr<IGXEvent> done)
      : event(std::move(event)), values(std::move(values)), synchronous(synchronous), m_result(result),
        m_done(std::move(done)) {}
  ~TriggerMsg() override { Report(GXE_QUEUE_CLOSED); }

  // Tells a waiting caller the result (once).
  void Report(HRESULT result) {
    if (!m_done) return;
    if (m_result) *m_result = result;
    GXPtr<IGXEvent> done = std::move(m_done);
    done->Set();
  }

  EventRef event;
  GXPtr<IGXValList> values;
  bool synchronous;

 private:
  HRESULT* m_result;
  GXPtr<IGXEvent> m_done;
};

}  // namespace gx::ae2
