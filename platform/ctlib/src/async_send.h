// Asynchronous sends (ct_cmd_props CS_NETIO CS_ASYNC_IO): ct_send starts
// the command's work on its connection's worker thread and answers
// CS_PENDING; ct_poll reports its completion; any other call on the
// connection waits for it first. A connection's running work, sent or not,
// can be cancelled from another thread (ct_cancel), which interrupts
// SQLite's statement through the session's interrupt flag.
#pragma once

#include <ctpublic.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace gxct {

class AsyncSend {
 public:
  AsyncSend() = default;
  ~AsyncSend();
  AsyncSend(const AsyncSend&) = delete;
  AsyncSend& operator=(const AsyncSend&) = delete;

  // Starts `work` for `cmd` on the worker (made on first use); `work`
  // answers the completion status.
  void Start(CS_COMMAND* cmd, std::function<CS_RETCODE()> work);
  // The command of a send not yet reported (running or done), or null.
  CS_COMMAND* Pending() const;
  bool Running() const;
  // Waits up to `wait` for the pending send to finish; true when it has
  // (or none is pending).
  bool Wait(std::chrono::milliseconds wait);
  // Takes the report of a finished send; false when none is finished.
  bool TakeReport(CS_COMMAND*& cmd, CS_RETCODE& status);

 private:
  void Run();

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::thread worker_;
  bool stopping_ = false;
  std::function<CS_RETCODE()> work_;
  CS_COMMAND* cmd_ = nullptr;
  bool done_ = false;
  CS_RETCODE status_ = CS_SUCCEED;
};

// Waits for the connection's pending send and applies a cancel that came
// meanwhile; every call on the connection but ct_poll and ct_cancel does
// this first.
void WaitIdle(CS_CONNECTION* con);

// Marks `cmd` as the connection's running work (so that ct_cancel from
// another thread reaches it) for the life of the object.
class Work {
 public:
  Work(CS_CONNECTION* con, CS_COMMAND* cmd);
  ~Work();
  // A cancel reached the work: the caller ends the command CS_CANCELED.
  bool Cancelled() const;

 private:
  CS_CONNECTION* con_;
};

// ct_cancel from another thread: the connection's running or sent work of
// `cmd` (any, when null) is interrupted; false when there is none.
bool CancelRunning(CS_CONNECTION* con, CS_COMMAND* cmd);
// After a call's work: when a cancel reached it, the command's results end
// (the call answers CS_CANCELED).
bool TakeCancel(CS_CONNECTION* con, CS_COMMAND* cmd);
// Takes a finished send's report and applies a cancel that reached it.
void FinishSend(CS_CONNECTION* con, CS_COMMAND*& cmd, CS_RETCODE& status);

}  // namespace gxct
