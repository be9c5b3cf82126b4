// The worker thread of a login in non-blocking mode: it runs one call at a
// time, and the call's caller collects the result by calling again.
#pragma once

#include "call_result.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace gxoci {

class Background {
 public:
  Background() = default;
  ~Background() { stop(); }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // The work of one call: fills the outcome, returns the call's code. It is
  // told through `cancelled` that an ocan came before it began.
  using Work = std::function<int(Outcome&, const std::atomic<bool>& cancelled)>;

  enum class Pending { None, This, Other };
  // Whether a call is pending (running, or done and not collected): this one
  // of `cursor` (any call when `call` is 0), or another.
  Pending pending(uint64_t cursor, uint8_t call) const;
  bool busy() const { return pending(0, 0) != Pending::None; }

  // Starts `work` as the pending call; `keep` stays alive until the result
  // is collected or dropped. False when a call is pending already.
  bool start(uint64_t cursor, uint8_t call, Work work, std::shared_ptr<void> keep);
  // Waits up to `wait` for the pending call of (cursor, call); true with its
  // result, which is then no longer pending.
  bool collect(uint64_t cursor, uint8_t call, std::chrono::milliseconds wait, int& code, Outcome& out);
  // Marks the pending call of `cursor` cancelled (if it has not finished) and
  // runs `interrupt` for the case it is running; true when one was pending.
  bool cancel(uint64_t cursor, const std::function<void()>& interrupt);
  // Cancels the pending call (of `cursor`, or any when 0), waits for it and
  // forgets it.
  void drop(uint64_t cursor, const std::function<void()>& interrupt);
  // Ends the worker thread (after drop).
  void stop();

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::thread worker_;
  bool stopping_ = false;
  Work work_;  // the call to run, until the worker takes it
  uint64_t cursor_ = 0;
  uint8_t call_ = 0;
  bool done_ = false;
  std::atomic<bool> cancelled_{false};
  int code_ = 0;
  Outcome out_;
  std::shared_ptr<void> keep_;
};

}  // namespace gxoci
