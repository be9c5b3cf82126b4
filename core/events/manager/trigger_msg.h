// One queued trigger: the event, the trigger's values and, for a
// synchronous one from another engine, where its reply goes. A message
// destroyed unreported (the queue closed) reports GXE_QUEUE_CLOSED, so no
// caller waits for ever.
#pragma once

#include "ae_forward.h"
#include "appevent_mgr.h"
#include "gx/msgqueue.h"
#include "gx/value.h"

namespace gx::ae2 {

// The connection, request key and type word a remote trigger's reply goes to.
struct RemoteReply {
  GXPtr<IGXConn> connection;
  unsigned long requestKey = 0;
  unsigned long type = 0;
};

class TriggerMsg final : public GXMsg {
 public:
  TriggerMsg(EventRef event, GXPtr<IGXValList> values, bool synchronous, RemoteReply remote = {})
      : event(std::move(event)), values(std::move(values)), synchronous(synchronous), m_remote(std::move(remote)) {}
  ~TriggerMsg() override { Report(GXE_QUEUE_CLOSED); }

  // Forgets whom to tell (the message was never queued: its sender answers).
  void Drop() { m_remote.connection.reset(); }

  // Tells a waiting caller on another engine the result (once).
  void Report(HRESULT result) {
    if (!m_remote.connection) return;
    gx::ae::SendReply(m_remote.connection.get(), m_remote.requestKey, m_remote.type, result, nullptr, false);
    m_remote.connection.reset();
  }

  EventRef event;
  GXPtr<IGXValList> values;
  bool synchronous;

 private:
  RemoteReply m_remote;
};

}  // namespace gx::ae2
