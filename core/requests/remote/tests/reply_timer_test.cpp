// The reply timer: entries pass in the order of their deadlines, at them and
// not before; a disarmed entry never passes and is let go at once; an entry
// is never held after it passed, was disarmed or the timer stopped; a moot
// entry is not armed; an arm after an idle spell still passes in time.
#include "reply_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gx::reqp {
namespace {

using Clock = ReplyTimer::Clock;
using std::chrono::milliseconds;

// Records when it passed, and how often the timer holds it.
class Probe final : public ReplyTimer::Entry {
 public:
  explicit Probe(std::string name, std::vector<std::string>* order = nullptr, std::mutex* orderMutex = nullptr)
      : m_name(std::move(name)), m_order(order), m_orderMutex(orderMutex) {}
  void DeadlinePassed() override {
    passedAt = Clock::now();
    if (m_order) {
      std::lock_guard<std::mutex> hold(*m_orderMutex);
      m_order->push_back(m_name);
    }
    passed.fetch_add(1);
  }
  bool DeadlineMoot() const override { return moot; }
  void DeadlineHold() override { held.fetch_add(1); }
  void DeadlineRelease() override { held.fetch_sub(1); }

  std::atomic<int> passed{0};
  std::atomic<int> held{0};
  bool moot = false;
  Clock::time_point passedAt{};

 private:
  std::string m_name;
  std::vector<std::string>* m_order;
  std::mutex* m_orderMutex;
};

bool WaitFor(const std::atomic<int>& value, int want, milliseconds within) {
  const auto until = Clock::now() + within;
  while (value.load() != want && Clock::now() < until) std::this_thread::sleep_for(milliseconds(2));
  return value.load() == want;
}

TEST(ReplyTimerTest, EntriesPassAtTheirDeadlinesInOrderAndDisarmedOnesNever) {
  // Deadlines armed out of order (a shorter reply time-out set meanwhile)
  // and disarmed ones among them.
  struct Case {
    const char* name;
    int dueMs;
    bool disarm;
  };
  const Case cases[] = {
      {"late", 400, false}, {"early", 100, false}, {"gone", 350, true},
      {"middle", 250, false}, {"gone too", 300, true}, {"earliest", 60, false},
  };
  auto timer = ReplyTimer::Make();
  std::vector<std::string> order;
  std::mutex orderMutex;
  std::vector<std::unique_ptr<Probe>> probes;
  const Clock::time_point start = Clock::now();
  for (const Case& c : cases) {
    probes.push_back(std::make_unique<Probe>(c.name, &order, &orderMutex));
    ASSERT_TRUE(timer->Arm(*probes.back(), start + milliseconds(c.dueMs))) << c.name;
    EXPECT_FALSE(timer->Arm(*probes.back(), start + milliseconds(c.dueMs))) << c.name << ": armed once only";
  }
  EXPECT_EQ(timer->Armed(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    if (cases[i].disarm) {
      timer->Disarm(*probes[i]);
      EXPECT_EQ(probes[i]->held.load(), 0) << cases[i].name << " is let go as it is disarmed";
      timer->Disarm(*probes[i]);  // twice changes nothing
      EXPECT_EQ(probes[i]->held.load(), 0);
    }
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].disarm) continue;
    ASSERT_TRUE(WaitFor(probes[i]->passed, 1, milliseconds(5000))) << cases[i].name;
    EXPECT_GE(probes[i]->passedAt, start + milliseconds(cases[i].dueMs)) << cases[i].name << " not before its time";
    EXPECT_EQ(probes[i]->held.load(), 0) << cases[i].name << " is let go once it passed";
  }
  std::this_thread::sleep_for(milliseconds(100));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(probes[i]->passed.load(), cases[i].disarm ? 0 : 1) << cases[i].name;
  EXPECT_EQ(order, (std::vector<std::string>{"earliest", "early", "middle", "late"}));
  EXPECT_EQ(timer->Armed(), 0u);
  timer->Stop();
}

TEST(ReplyTimerTest, AnArmAfterAnIdleSpellStillPassesInTime) {
  // The thread sleeps without a bound once arms stop coming; the next arm
  // must wake it, and one armed behind a planned wake-up must still pass.
  auto timer = ReplyTimer::Make();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Probe probe("probe");
    const Clock::time_point due = Clock::now() + milliseconds(30);
    ASSERT_TRUE(timer->Arm(probe, due));
    ASSERT_TRUE(WaitFor(probe.passed, 1, milliseconds(3000)));
    EXPECT_LT(probe.passedAt, due + milliseconds(1500)) << "passed promptly after its deadline";
    EXPECT_EQ(probe.held.load(), 0);
    std::this_thread::sleep_for(milliseconds(round * 40));  // idle longer than the span each round
  }
  // A long deadline disarmed, then a short one: the short one passes first.
  Probe slow("slow"), quick("quick");
  ASSERT_TRUE(timer->Arm(slow, Clock::now() + std::chrono::seconds(60)));
  timer->Disarm(slow);
  ASSERT_TRUE(timer->Arm(quick, Clock::now() + milliseconds(20)));
  EXPECT_TRUE(WaitFor(quick.passed, 1, milliseconds(3000)));
  EXPECT_EQ(slow.passed.load(), 0);
  timer->Stop();
}

TEST(ReplyTimerTest, StopLetsGoOfArmedEntriesWithoutPassingThemAndMootOnesAreNotArmed) {
  auto timer = ReplyTimer::Make();
  Probe moot("moot");
  moot.moot = true;
  EXPECT_FALSE(timer->Arm(moot, Clock::now() + milliseconds(10))) << "an ended proxy is not armed";
  EXPECT_EQ(moot.held.load(), 0);
  Probe a("a"), b("b");
  ASSERT_TRUE(timer->Arm(a, Clock::now() + std::chrono::seconds(30)));
  ASSERT_TRUE(timer->Arm(b, Clock::now() + std::chrono::seconds(31)));
  EXPECT_EQ(a.held.load(), 1);
  timer->Stop();
  EXPECT_EQ(a.held.load(), 0);
  EXPECT_EQ(b.held.load(), 0);
  EXPECT_EQ(a.passed.load() + b.passed.load(), 0);
  EXPECT_FALSE(timer->Arm(a, Clock::now())) << "a stopped timer arms nothing";
  timer->Disarm(a);  // harmless after the stop
  EXPECT_EQ(a.held.load(), 0);
}

}  // namespace
}  // namespace gx::reqp
