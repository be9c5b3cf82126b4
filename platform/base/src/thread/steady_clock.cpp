// The real clock: std::chrono::steady_clock for time-outs, the system clock
// for absolute times.
#include <chrono>

#include "gx/thread.h"

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// Deadlines this far ahead are waited for without a time limit: converting
// them to the clock's nanoseconds would overflow, and callers loop anyway.
constexpr uint64_t kLongestTimedWaitMs = uint64_t{1} << 40;  // about 34 years

class SteadyClock final : public GXClock {
 public:
  uint64_t NowMs() const override {
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  }

  uint64_t WallMs() const override {
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  }

  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 uint64_t deadlineMs) override {
    const uint64_t now = NowMs();
    if (deadlineMs <= now) return;
    if (deadlineMs - now > kLongestTimedWaitMs) {
      cv.wait(lock);
      return;
    }
    const std::chrono::steady_clock::time_point until{milliseconds(deadlineMs)};
    cv.wait_until(lock, until);
  }
};

}  // namespace

std::shared_ptr<GXClock> GXSteadyClock() {
  static const std::shared_ptr<GXClock> clock = std::make_shared<SteadyClock>();
  return clock;
}
