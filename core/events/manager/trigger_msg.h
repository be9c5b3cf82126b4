// One queued trigger: the event, the trigger's values and, for a local
// synchronous caller, the completion it waits on, or for one on another
// engine, where its reply goes. A message destroyed unreported (the queue
// closed) reports GXE_QUEUE_CLOSED, so no caller waits for ever.
#pragma once

#include <atomic>

#include "ae_forward.h"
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

// The connection, request key and type word a remote trigger's reply goes to.
struct RemoteReply {
  GXPtr<IGXConn> connection;
  unsigned long requestKey = 0;
  unsigned long type = 0;
};

class TriggerMsg final : public GXMsg {
 public:
  TriggerMsg(EventRef event, GXPtr<IGXValList> values, bool synchronous, TriggerDone* done, RemoteReply remote = {})
      : event(std::move(event)), values(std::move(values)), synchronous(synchronous), m_done(done),
        m_remote(std::move(remote)) {}
  ~TriggerMsg() override { Report(GXE_QUEUE_CLOSED); }

  // Forgets whom to tell (the message was never queued: its sender answers).
  void Drop() {
    m_done = nullptr;
    m_remote.connection.reset();
  }

  // Tells a waiting caller the result (once).
  void Report(HRESULT result) {
    if (m_remote.connection) {
      gx::ae::SendReply(m_remote.connection.get(), m_remote.requestKey, m_remote.type, result, nullptr, false);
      m_remote.connection.reset();
    }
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
  RemoteReply m_remote;
};

}  // namespace gx::ae2
