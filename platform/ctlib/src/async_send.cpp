/*
 * Runs a connection's sends one at a time on a worker thread and brings their status back to the
 * threads that poll or wait. A job goes from Start to Run, and its report is taken once, by
 * ct_poll or WaitIdle, through FinishSend. Cancels travel separately: CancelRunning sets
 * cancel_requested and the session's interrupt, and FinishSend or TakeCancel later consumes the
 * request. AsyncSend's mu_ guards the job slot, while the connection's work_mu guards running and
 * cancel_requested. CancelRunning takes mu_ while holding work_mu, so work_mu must not be taken
 * under mu_.
 */
#include "async_send.h"

#include "command.h"

namespace gxct {

AsyncSend::~AsyncSend() {
  {
    // The lock ends with this block, before the join, because Run needs mu_ to wake up and to
    // store its status.
    std::lock_guard lock(mu_);
    stopping_ = true;
    cv_.notify_all();
  }
  if (!worker_.joinable()) return;
  if (worker_.get_id() == std::this_thread::get_id()) worker_.detach();
  else worker_.join();
}

// Overwrites the slot whatever it holds, so the previous report must have been taken first or it
// is lost.
void AsyncSend::Start(CS_COMMAND* cmd, std::function<CS_RETCODE()> work) {
  std::lock_guard lock(mu_);
  cmd_ = cmd;
  done_ = false;
  work_ = std::move(work);
  if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  cv_.notify_all();
}

void AsyncSend::Run() {
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || work_; });
    // Work is tested rather than stopping_, so a job queued before the destructor ran is still
    // carried out.
    if (!work_) return;
    auto work = std::move(work_);
    // A moved-from std::function has no specified content; without the reset the wait could find
    // the same job again.
    work_ = nullptr;
    // Unlocked during the work so that Pending, Running and Wait can answer meanwhile.
    lock.unlock();
    const CS_RETCODE status = work();
    lock.lock();
    status_ = status;
    done_ = true;
    cv_.notify_all();
  }
}

CS_COMMAND* AsyncSend::Pending() const {
  std::lock_guard lock(mu_);
  return cmd_;
}

bool AsyncSend::Running() const {
  std::lock_guard lock(mu_);
  // A null cmd_ means idle; a set cmd_ is queued or running until done_, then finished but
  // unreported.
  return cmd_ && !done_;
}

bool AsyncSend::Wait(std::chrono::milliseconds wait) {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, wait, [this] { return !cmd_ || done_; });
}

bool AsyncSend::TakeReport(CS_COMMAND*& cmd, CS_RETCODE& status) {
  std::lock_guard lock(mu_);
  if (!cmd_ || !done_) return false;
  cmd = cmd_;
  status = status_;
  cmd_ = nullptr;
  return true;
}

namespace {

// A cancel that reached the command's work ends its results.
void ApplyCancel(CS_CONNECTION* con, CS_COMMAND* cmd) {
  bool cancelled;
  {
    std::lock_guard lock(con->work_mu);
    cancelled = con->cancel_requested;
    con->cancel_requested = false;
  }
  if (cancelled && IsLive(cmd, HandleKind::kCommand)) cmd->CancelAll();
}

}  // namespace

// Leaves cmd and status untouched when there is no report, which ct_poll relies on to notice that
// it got nothing.
void FinishSend(CS_CONNECTION* con, CS_COMMAND*& cmd, CS_RETCODE& status) {
  if (con->async->TakeReport(cmd, status)) ApplyCancel(con, cmd);
}

// The status is dropped here, so a later ct_poll no longer sees this send.
void WaitIdle(CS_CONNECTION* con) {
  if (!con->async->Pending()) return;
  con->async->Wait(std::chrono::hours(24 * 365));
  CS_COMMAND* cmd = nullptr;
  CS_RETCODE status;
  FinishSend(con, cmd, status);
}

Work::Work(CS_CONNECTION* con, CS_COMMAND* cmd) : con_(con) {
  std::lock_guard lock(con->work_mu);
  con->running = cmd;
  // A cancel may arrive after Start but before the worker gets here; copying the request keeps it
  // from being lost.
  if (con->session) con->session->interrupt = con->cancel_requested;
}

// Clears the interrupt for the next statement but leaves cancel_requested set, since the caller
// still has to consume it.
Work::~Work() {
  std::lock_guard lock(con_->work_mu);
  con_->running = nullptr;
  if (con_->session) con_->session->interrupt = false;
}

bool Work::Cancelled() const {
  std::lock_guard lock(con_->work_mu);
  return con_->cancel_requested;
}

bool CancelRunning(CS_CONNECTION* con, CS_COMMAND* cmd) {
  std::lock_guard lock(con->work_mu);
  // Covers a job that is queued but has not yet built its Work object.
  const bool sent = con->async->Running() && (!cmd || con->async->Pending() == cmd);
  const bool running = con->running && (!cmd || con->running == cmd);
  if (!sent && !running) return false;
  con->cancel_requested = true;
  if (running && con->session) con->session->interrupt = true;
  return true;
}

bool TakeCancel(CS_CONNECTION* con, CS_COMMAND* cmd) {
  std::lock_guard lock(con->work_mu);
  if (!con->cancel_requested) return false;
  con->cancel_requested = false;
  cmd->CancelAll();
  return true;
}

}  // namespace gxct

using namespace gxct;

extern "C" CS_RETCODE ct_cmd_props(CS_COMMAND* cmd, CS_INT action, CS_INT property, CS_VOID* buffer, CS_INT buflen,
                                   CS_INT* outlen) {
  (void)buflen;
  GXCT_COMMAND(cmd, "ct_cmd_props");
  if (property != CS_NETIO) {
    return ApiError(cmd->con, ClientError::kUnsupported, "ct_cmd_props: property " + std::to_string(property) + " is not provided");
  }
  if (!buffer) return ApiError(cmd->con, ClientError::kBadArgument, "ct_cmd_props: no buffer");
  CS_INT* value = static_cast<CS_INT*>(buffer);
  if (action == CS_GET) {
    *value = cmd->netio;
    if (outlen) *outlen = sizeof(CS_INT);
    return CS_SUCCEED;
  }
  if (action != CS_SET) return ApiError(cmd->con, ClientError::kBadArgument, "ct_cmd_props: CS_SET or CS_GET");
  if (*value != CS_SYNC_IO && *value != CS_ASYNC_IO) {
    return ApiError(cmd->con, ClientError::kUnsupported, "ct_cmd_props: CS_NETIO is CS_SYNC_IO or CS_ASYNC_IO");
  }
  cmd->netio = *value;
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_poll(CS_CONTEXT* ctx, CS_CONNECTION* con, CS_INT milliseconds, CS_CONNECTION** compconn,
                              CS_COMMAND** compcmd, CS_INT* compid, CS_INT* compstatus) {
  // With a connection given, the context is not looked at.
  if (con ? !IsLive(con, HandleKind::kConnection) : !IsLive(ctx, HandleKind::kContext)) return CS_FAIL;
  if (milliseconds < 0 && milliseconds != CS_NO_LIMIT) return CS_FAIL;
  // A year stands for no limit and still fits when added to the clock for the deadline.
  const auto limit = milliseconds == CS_NO_LIMIT ? std::chrono::milliseconds(std::chrono::hours(24 * 365))
                                                  : std::chrono::milliseconds(milliseconds);
  std::vector<CS_CONNECTION*> polled;
  if (con) {
    polled.push_back(con);
  } else {
    std::lock_guard lock(ctx->mu);
    polled.assign(ctx->connections.begin(), ctx->connections.end());
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bool pending = false;
    for (CS_CONNECTION* c : polled) {
      if (!c->async->Pending()) continue;
      pending = true;
      // one connection waits for its own send; several are looked at in turn
      if (!c->async->Wait(polled.size() == 1 ? limit : std::chrono::milliseconds(0))) continue;
      CS_COMMAND* done = nullptr;
      CS_RETCODE status = CS_SUCCEED;
      FinishSend(c, done, status);
      // Another thread may have taken the report between Wait and FinishSend.
      if (!done) continue;
      if (compconn) *compconn = c;
      if (compcmd) *compcmd = done;
      if (compid) *compid = CT_SEND;
      if (compstatus) *compstatus = status;
      return CS_SUCCEED;
    }
    if (!pending) return CS_QUIET;  // nothing is pending: nothing is written
    // A single connection has already spent the whole limit in Wait; several are polled again
    // about every millisecond until the deadline, and at least once with a limit of 0.
    if (polled.size() == 1 || std::chrono::steady_clock::now() >= deadline) return CS_TIMED_OUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
