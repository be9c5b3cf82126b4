/*
 * Holds one slot for a call that runs on a worker thread while its caller comes back for the
 * result. start fills the slot and wakes the worker, run does the work, and collect or drop
 * empties it. A nonzero cursor_ marks the slot as taken, even after the work is done. The mutex
 * guards the slot.
 */
#include "background.h"

namespace gxoci {

Background::Pending Background::pending(uint64_t cursor, uint8_t call) const {
  std::lock_guard lock(mutex_);
  if (!cursor_) return Pending::None;
  return cursor_ == cursor && (call == 0 || call == call_) ? Pending::This : Pending::Other;
}

bool Background::start(uint64_t cursor, uint8_t call, Work work, std::shared_ptr<void> keep) {
  std::lock_guard lock(mutex_);
  if (cursor_ || stopping_) return false;
  cursor_ = cursor;
  call_ = call;
  done_ = false;
  cancelled_ = false;
  work_ = std::move(work);
  keep_ = std::move(keep);
  // The thread is created by the first call started and then reused for later ones.
  if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  cv_.notify_all();
  return true;
}

void Background::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || work_; });
    if (!work_) return;  // stopping, nothing left to run
    Work work = std::move(work_);
    work_ = nullptr;
    // The work runs unlocked, so pending, cancel and a timed collect can proceed meanwhile.
    lock.unlock();
    Outcome out;
    const int code = work(out, cancelled_);
    work = nullptr;
    lock.lock();
    code_ = code;
    out_ = out;
    done_ = true;
    cv_.notify_all();
  }
}

bool Background::collect(uint64_t cursor, uint8_t call, std::chrono::milliseconds wait, int& code, Outcome& out) {
  std::shared_ptr<void> release;  // let go outside the lock
  std::unique_lock lock(mutex_);
  if (cursor_ != cursor || call_ != call) return false;
  // On a timeout the slot stays taken and the caller can ask again.
  if (!cv_.wait_for(lock, wait, [this] { return done_; })) return false;
  code = code_;
  out = out_;
  cursor_ = 0;
  call_ = 0;
  release = std::move(keep_);
  return true;
}

bool Background::cancel(uint64_t cursor, const std::function<void()>& interrupt) {
  std::lock_guard lock(mutex_);
  if (!cursor_ || cursor_ != cursor) return false;
  if (!done_) {
    cancelled_ = true;  // before the interrupt: work that begins later sees it
    interrupt();
  }
  return true;
}

void Background::drop(uint64_t cursor, const std::function<void()>& interrupt) {
  std::shared_ptr<void> release;
  std::unique_lock lock(mutex_);
  if (!cursor_ || (cursor && cursor_ != cursor)) return;
  if (!done_) {
    cancelled_ = true;
    interrupt();
  }
  cv_.wait(lock, [this] { return done_; });
  cursor_ = 0;
  call_ = 0;
  release = std::move(keep_);
}

void Background::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    cv_.notify_all();
  }
  if (!worker_.joinable()) return;
  // A thread cannot join itself, so stop detaches when it runs on the worker.
  if (worker_.get_id() == std::this_thread::get_id()) worker_.detach();
  else worker_.join();
}

}  // namespace gxoci
