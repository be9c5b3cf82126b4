// One queued trigger: the event, the trigger's values and, for a local
// synchronous caller, the completion it waits on. A message destroyed
// unreported (the queue closed) reports GXE_QUEUE_CLOSED, so no caller
// waits for ever.
#pragma once

#include <atomic>

#include "appevent_mgr.h"
#include "gx/msgqueue.h"
#include "gx/value.h"

namespace gx::ae2 {

// Where a waiting caller gets its result: set once, then the caller wakes.
struct TriggerDone {
  HRESULT result = GX_OK;
  std::atomic<int> state{0};
  void Wait() { state.wait(0, std::memory_order_acquire); }
};

class TriggerMsg final : public GXMsg {
 public:
  TriggerMsg(EventRef event, GXPtr<IGXValList> values, bool synchronous, TriggerDone* done)
      : event(std::move(event)), values(std::move(values)), synchronous(synchronous), m_done(done) {}
  ~TriggerMsg() override { Report(GXE_QUEUE_CLOSED); }

  // Tells a waiting caller the result (once).
  void Report(HRESULT result) {
    TriggerDone* done = m_done;
    if (!done) return;
    m_done = nullptr;
    done->result = result;
    done->state.store(1, std::memory_order_release);
    done->state.notify_one();
  }

  EventRef event;
  GXPtr<IGXValList> values;
  bool synchronous;

 private:
  TriggerDone* m_done;
};

}  // namespace gx::ae2
