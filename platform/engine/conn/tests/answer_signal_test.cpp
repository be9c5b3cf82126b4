// Raising many answer signals at once: every waiter that sleeps is woken
// and sees its answer, and a waiter that has not gone to sleep yet finds it
// when it looks, whatever mix of the two the reader meets.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "answer_signal.h"

namespace gx::conn::test {
namespace {

using namespace std::chrono_literals;

struct RaiseCase {
  const char* name;
  std::string asleep;  // one letter a signal: 's' its waiter sleeps, '-' nobody waits yet
};

TEST(AnswerSignalTest, RaisingManyAtOnceWakesEverySleeperAndMarksTheOthers) {
  const RaiseCase kCases[] = {
      {"one sleeper", "s"},
      {"two sleepers (one call)", "ss"},
      {"three sleepers (a pair and one)", "sss"},
      {"eight sleepers", "ssssssss"},
      {"nobody asleep", "----"},
      {"every other asleep", "s-s-s-s-"},
      {"awake first, sleepers after", "--sss"},
      {"sleepers first, awake after", "sss--"},
  };
  for (const RaiseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    size_t n = c.asleep.size();
    std::vector<std::unique_ptr<AnswerSignal>> signals;
    for (size_t i = 0; i < n; ++i) signals.push_back(std::make_unique<AnswerSignal>());
    // Without a bound, so a sleeper the raise misses never wakes by itself.
    std::vector<std::atomic<bool>> woken(n);
    std::vector<std::thread> sleepers;
    for (size_t i = 0; i < n; ++i) {
      if (c.asleep[i] != 's') continue;
      sleepers.emplace_back([&, i] {
        signals[i]->Wait(nullptr);
        woken[i] = true;
      });
    }
    // Raised only once every sleeper has gone to sleep on its word.
    for (size_t i = 0; i < n; ++i)
      while (c.asleep[i] == 's' && signals[i]->Value() == AnswerSignal::kNone) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(5ms);
    std::vector<AnswerSignal*> raw;
    for (auto& s : signals) raw.push_back(s.get());
    AnswerSignal::RaiseAnswers(raw.data(), raw.size());
    auto until = std::chrono::steady_clock::now() + 10s;
    for (size_t i = 0; i < n; ++i)
      while (c.asleep[i] == 's' && !woken[i] && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    for (size_t i = 0; i < n; ++i) {
      if (c.asleep[i] == 's') {
        EXPECT_TRUE(woken[i]) << "signal " << i << " slept through its answer";
        EXPECT_EQ(signals[i]->Value(), AnswerSignal::kAnswer) << "signal " << i;
      } else {
        Deadline now = std::chrono::steady_clock::now();
        EXPECT_TRUE(signals[i]->Wait(&now)) << "signal " << i;  // raised before anyone waited
        EXPECT_EQ(signals[i]->Value(), AnswerSignal::kAnswer) << "signal " << i;
      }
    }
    bool allWoken = true;
    for (size_t i = 0; i < n; ++i) allWoken = allWoken && (c.asleep[i] != 's' || woken[i]);
    for (auto& t : sleepers) {
      if (allWoken) {
        t.join();
      } else {
        t.detach();  // a missed sleeper never wakes: it keeps its signal
      }
    }
    if (!allWoken)
      for (auto& s : signals) s.release();
  }
}

}  // namespace
}  // namespace gx::conn::test
