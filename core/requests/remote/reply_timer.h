// ReplyTimer: ends the proxies whose final reply is overdue. One thread,
// started by the first proxy that needs it, sleeps until the earliest
// deadline; a proxy that ended before its deadline is simply skipped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace gx::reqp {

class ReplyTimer {
 public:
  using Clock = std::chrono::steady_clock;
  ReplyTimer() = default;
  ReplyTimer(const ReplyTimer&) = delete;
  ReplyTimer& operator=(const ReplyTimer&) = delete;
  ~ReplyTimer() { Stop(); }

  // Runs `expire` once at `deadline` (on the timer's thread) unless the
  // timer stops first. False when it has stopped.
  bool Arm(Clock::time_point deadline, std::function<void()> expire);
  // Drops what is armed and ends the thread.
  void Stop();

 private:
  // Shared with the thread, which may outlive the timer when the timer's
  // owner is freed by something an expiry let go.
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::multimap<Clock::time_point, std::function<void()>> due;
    bool stopped = false;
  };
  static void Main(std::shared_ptr<State> state);

  std::shared_ptr<State> m_state = std::make_shared<State>();
  std::thread m_thread;
};

}  // namespace gx::reqp
