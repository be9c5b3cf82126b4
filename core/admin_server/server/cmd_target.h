// Command targets (engines, peer administration servers): one connection
// and one worker each. The worker is a thread that sends one request at a
// time and hands the reply to the caller waiting for it; a caller hands a
// request with DispatchWork and collects it with WaitForCompletion, so
// several targets can work on one command side by side.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "gx/basic.h"
#include "gx/conn.h"
#include "gx/eventmgr.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "request_lock.h"

namespace gx::tas {

class GXWorker {
 public:
  // A stopped worker bound to the connection; `replyTimeoutMs` bounds the
  // wait for each reply. With one reference.
  GXWorker(IGXConn* conn, unsigned long replyTimeoutMs);

  unsigned long AddRef() { return m_ref.IncrRefCount(); }
  unsigned long Release() {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  // Starts the loop thread (0 when it runs already).
  HRESULT Start();
  // Ends the loop and waits for it; 0 for a worker that never started.
  HRESULT Stop();
  // Hands one request over: its data stays the caller's until the reply is
  // collected. While another thread's request is pending, waits for its
  // turn (as long as that request may take, with the request lock let go).
  // GXE_TAS_REFUSED without a thread or data, when the calling thread's
  // own request is pending, when the turn does not come or the worker
  // stops. `timeoutMs` (0: the worker's own) bounds the wait for this
  // request's reply.
  HRESULT DispatchWork(uint32_t command, const uint8_t* data, uint32_t length, unsigned long timeoutMs = 0);
  // Waits for the reply of the request the calling thread handed over,
  // with the request lock let go: *reply (may stay null) and the request's
  // result. GXE_TAS_REFUSED when the calling thread has nothing pending.
  HRESULT WaitForCompletion(IGXBuffer** reply);

 private:
  ~GXWorker();
  void Loop();
  // Waits on the completion signal until `until` holds or the deadline
  // passes, then runs `then` under the state lock, before the request lock
  // is taken back. Holds neither lock when called and on return.
  template <class Until, class Then>
  void WaitUnlocked(Until until, std::chrono::steady_clock::time_point deadline, Then then);

  GXBasic m_ref;
  GXPtr<IGXConn> m_conn;
  const unsigned long m_replyTimeoutMs;
  std::thread m_thread;
  std::mutex m_state;
  std::condition_variable m_wake, m_completion;
  bool m_stop = false, m_pending = false, m_ready = false, m_done = false, m_waiting = false;
  uint32_t m_command = 0;
  const uint8_t* m_data = nullptr;
  uint32_t m_length = 0;
  unsigned long m_timeoutMs = 0;
  GXPtr<IGXBuffer> m_reply;
  HRESULT m_result = 0;
  std::thread::id m_owner;  // the thread whose request is pending
  // How much longer than a pending request's own reply time a request
  // waits for its turn.
  static constexpr unsigned long kTurnMarginMs = 2000;
};

// What the administration server sends commands to. Types: 1 an engine, 2 a
// peer administration server.
class GXCmdTarget {
 public:
  unsigned long AddRef() { return m_ref.IncrRefCount(); }
  unsigned long Release() {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  virtual HRESULT DispatchWork(uint32_t command, const uint8_t* data, uint32_t length);
  // The same with a wait for the reply of its own (0: the worker's).
  HRESULT DispatchWork(uint32_t command, const uint8_t* data, uint32_t length, unsigned long timeoutMs);
  virtual HRESULT WaitForCompletion(IGXBuffer** reply);
  virtual void DisableTarget() = 0;
  virtual int TargetType() const = 0;

 protected:
  GXCmdTarget() = default;
  virtual ~GXCmdTarget();
  // Binds the target to a connection and starts its worker; the previous
  // worker, if any, is stopped first.
  HRESULT UseConnection(IGXConn* conn, unsigned long replyTimeoutMs);

  // The worker with a reference for the caller, or none.
  GXWorker* Worker();

  GXPtr<IGXConn> m_conn;
  GXWorker* m_worker = nullptr;
  RankedLock m_lock;  // guards the use of the worker

 private:
  GXBasic m_ref;
};

// Keeps reading an outbound connection until it fails, dropping what comes
// (the replies are collected by the workers), then closes it. Takes over
// one reference of `conn`.
void RunOutboundConn(IGXConn* conn);

}  // namespace gx::tas
