// One queued trigger: the event, the trigger's values and whom the worker
// tells: a caller on another engine (its connection, request key and type
// word), a local caller waiting for an asynchronous trigger to be taken, or
// nobody (a timer's firing). A message destroyed unreported (the queue
// closed) reports GXE_QUEUE_CLOSED, so no caller waits for ever.
#pragma once

#include <condition_variable>
#include <mutex>
#include <utility>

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

// A local caller's wait for its trigger's answer.
class LocalAnswer {
 public:
  // Notifies under the lock: the waiter owns this answer (on its stack)
  // and ends it as soon as it sees m_done, which it cannot before the lock
  // is let go.
  void Set(HRESULT result) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_result = result;
    m_done = true;
    m_set.notify_all();
  }
  HRESULT Wait() {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_set.wait(hold, [this] { return m_done; });
    return m_result;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_set;
  bool m_done = false;
  HRESULT m_result = GX_OK;
};

class TriggerMsg final : public GXMsg {
 public:
  TriggerMsg(EventRef event, GXPtr<IGXValList> values, bool synchronous, RemoteReply remote = {})
      : event(std::move(event)), values(std::move(values)), synchronous(synchronous), m_remote(std::move(remote)) {}
  TriggerMsg(EventRef event, GXPtr<IGXValList> values, LocalAnswer* local)
      : event(std::move(event)), values(std::move(values)), synchronous(false), m_local(local) {}
  ~TriggerMsg() override { Report(GXE_QUEUE_CLOSED); }

  // Forgets whom to tell (the message was never queued: its sender answers).
  void Drop() {
    m_remote.connection.reset();
    m_local = nullptr;
  }

  // Tells the waiting caller the result (once).
  void Report(HRESULT result) {
    if (m_local) {
      std::exchange(m_local, nullptr)->Set(result);
      return;
    }
    if (!m_remote.connection) return;
    gx::ae::SendReply(m_remote.connection.get(), m_remote.requestKey, m_remote.type, result, nullptr, false);
    m_remote.connection.reset();
  }

  EventRef event;
  GXPtr<IGXValList> values;
  bool synchronous;

 private:
  RemoteReply m_remote;
  LocalAnswer* m_local = nullptr;  // the caller's, which waits until told
};

}  // namespace gx::ae2
