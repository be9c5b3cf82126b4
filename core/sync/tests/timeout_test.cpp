// Time-outs driven by the test's clock, and the callbacks of removed nodes.
#include <atomic>

#include "dsync_test_support.h"

using namespace dsynctest;

using Timeouts = DSyncFixture;

TEST_F(Timeouts, TheThreeKindsExpireAsTheirTimesSay) {
  // The fourth argument of Child is a duration in seconds for the access and creation kinds, but a
  // point on the module's clock for the absolute kind.
  const long now = module->Now();
  auto access = Child(root.get(), "access", nullptr, 60);
  auto created = Child(root.get(), "created", nullptr, 60, GXDSYNC_OPT_DISTRIB | GXDSYNC_OPT_TIMEOUT_CREATE);
  auto absolute = Child(root.get(), "absolute", nullptr, static_cast<unsigned long>(now + 100),
                        GXDSYNC_OPT_DISTRIB | GXDSYNC_OPT_TIMEOUT_ABSOLUTE);
  // An expiry already in the past is still entered, hence four entries below, and goes at the next
  // check.
  auto past = Child(root.get(), "past", nullptr, static_cast<unsigned long>(now - 10),
                    GXDSYNC_OPT_DISTRIB | GXDSYNC_OPT_TIMEOUT_ABSOLUTE);
  EXPECT_EQ(module->TimeoutEntries(), 4u);
  module->CheckTimeout();
  EXPECT_FALSE(Find("/past"));

  // Reads every 20 s keep the access-timed node; they do not keep the one
  // timed from its creation.
  for (int i = 0; i < 3; ++i) {
    Advance(20);
    // Find counts as a read, so it moves the expiry of this node to 60 s from now; the last pass,
    // at 60 s, moves it to 120.
    ASSERT_TRUE(Find("/access"));
    // In the last pass the clock stands at 60, when this node is due, so it is not looked up.
    ASSERT_TRUE(i == 2 || Find("/created"));
    module->CheckTimeout();
  }
  EXPECT_TRUE(Find("/access"));
  EXPECT_FALSE(Find("/created"));
  EXPECT_TRUE(Find("/absolute"));
  // The clock is now at 101, past the absolute expiry of 100.
  Advance(41);
  module->CheckTimeout();
  EXPECT_FALSE(Find("/absolute"));
  // This lookup at 101 is itself a read and moves the expiry to 161; that is why a further 61 s
  // are needed to pass it.
  EXPECT_TRUE(Find("/access"));
  Advance(61);
  module->CheckTimeout();
  EXPECT_FALSE(Find("/access"));
  EXPECT_EQ(module->TimeoutEntries(), 0u);
}

TEST_F(Timeouts, OfEqualExpiriesTheLaterPlacedGoesFirst) {
  auto first = Child(root.get(), "first", nullptr, 30, GXDSYNC_OPT_DISTRIB, "TestCallback", GXDSYNC_CB_WHEN_TIMEOUT);
  auto second = Child(root.get(), "second", nullptr, 30, GXDSYNC_OPT_DISTRIB, "TestCallback", GXDSYNC_CB_WHEN_TIMEOUT);
  Advance(31);
  module->CheckTimeout();
  // The order of the recorded callbacks shows the order in which the nodes were removed.
  auto calls = callback->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].path, "/second");
  EXPECT_EQ(calls[1].path, "/first");
}

TEST_F(Timeouts, TwoReadsInOneSecondMoveTheEntryOnce) {
  auto node = Child(root.get(), "n", List({{"k", "v"}}).get(), 60);
  // The cast to the concrete class gives access to the time-out entry, which the interface does
  // not show.
  auto* n = static_cast<GXDSyncNode*>(node.get());
  Advance(5);
  IGXValList* out = nullptr;
  ASSERT_EQ(node->GetData(nullptr, &out), GX_OK);
  // The caller owns a reference to the list it gets and has to release it after each read.
  out->Release();
  const uint32_t pushed = n->lastAccessPush;
  const int64_t expiry = n->timeoutEntry->expiry;
  // The read came 5 s after the node was made, so the expiry is now 65 s after creation instead of
  // 60.
  EXPECT_EQ(expiry, module->Now() + 60);
  ASSERT_EQ(node->GetData(nullptr, &out), GX_OK);
  out->Release();
  EXPECT_EQ(n->lastAccessPush, pushed);
  Advance(1);
  ASSERT_EQ(node->GetData(nullptr, &out), GX_OK);
  out->Release();
  EXPECT_EQ(n->timeoutEntry->expiry, expiry + 1);
}

// Reads of one node on several threads while the clock moves: touches that
// race must never leave the expiry behind the access time they recorded.
TEST_F(Timeouts, ReadersRacingTheClockLeaveTheExpiryAtTheLastAccess) {
  auto node = Child(root.get(), "n", List({{"k", "v"}}).get(), 60);
  auto* n = static_cast<GXDSyncNode*>(node.get());
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!stop.load()) {
        // Reset in each pass, so that a failed read does not release a list from an earlier one.
        IGXValList* out = nullptr;
        if (node->GetData(nullptr, &out) != GX_OK) ++failures;
        if (out) out->Release();
        ++reads;
      }
    });
  // Each second moves on once the readers have read in it a few times.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Up to 200 steps of the clock, with 30 s of real time as a bound, so that stalled readers end
  // the loop instead of hanging the test.
  for (int second = 0; second < 200 && std::chrono::steady_clock::now() < limit; ++second) {
    const long before = reads.load();
    while (reads.load() < before + 8 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    Advance(1);
  }
  stop = true;
  // The readers must be finished before the entry is examined: its expiry and the access time are
  // two values and agree for certain only once no touch is under way.
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(failures.load(), 0);
  ASSERT_NE(n->timeoutEntry, nullptr);
  EXPECT_EQ(n->timeoutEntry->expiry, static_cast<int64_t>(n->lastAccessPush.load()) + 60);
  // The last step of the clock is not followed by a wait for reads, so the recorded access may lag
  // a little behind the current time.
  EXPECT_GT(n->lastAccessPush.load(), static_cast<uint32_t>(module->Now() - 10));
  EXPECT_LE(n->lastAccessPush.load(), static_cast<uint32_t>(module->Now()));
}

TEST_F(Timeouts, DisableSuppressesOneCallbackAndIsTakenOut) {
  struct Case {
    long disable;
    size_t calls;
  };
  int n = 0;
  // A value of 1 suppresses the callback and 0 lets it through; in both cases the key is gone from
  // the attributes afterwards.
  for (const Case c : {Case{1, 0}, Case{0, 1}}) {
    SCOPED_TRACE(c.disable);
    auto attrs = List({});
    SetNumber(attrs.get(), GX_CB_KEY_DISABLE, c.disable);
    std::string name = "d" + std::to_string(n++);
    auto node = Child(root.get(), name.c_str(), attrs.get(), 0, GXDSYNC_OPT_DISTRIB, "TestCallback",
                      GXDSYNC_CB_WHEN_REMOVE);
    // The fixture's callback keeps its calls across the passes, so the difference is what counts.
    const size_t before = callback->Calls().size();
    ASSERT_EQ(node->RemoveNode(), GX_OK);
    EXPECT_EQ(callback->Calls().size() - before, c.calls);
    uint16_t type = 0;
    GXVALUE v{};
    // The node pointer outlives the removal from the tree, so its attributes can still be read.
    EXPECT_NE(GXGetValList(static_cast<GXDSyncNode*>(node.get())->getAttrList().get(), GX_CB_KEY_DISABLE, &type, &v),
              GX_OK);
    if (c.calls) {
      // The key was taken out before the callback ran, so the service does not see it.
      EXPECT_FALSE(callback->Calls().back().hasDisable);
    }
  }
}

TEST_F(Timeouts, CallbackFlagsChooseBetweenTimeoutAndRemoval) {
  struct Case {
    unsigned long when;
    bool timeOut;
    bool called;
  } cases[] = {
      {GXDSYNC_CB_WHEN_TIMEOUT, true, true},
      {GXDSYNC_CB_WHEN_TIMEOUT, false, false},
      {GXDSYNC_CB_WHEN_REMOVE, true, false},
      {GXDSYNC_CB_WHEN_REMOVE, false, true},
  };
  auto app = Child(root.get(), "app");
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "sess0" + std::to_string(++n);
    SCOPED_TRACE(name);
    auto node = Child(app.get(), name.c_str(), nullptr, 10, GXDSYNC_OPT_DISTRIB, "TestCallback", c.when);
    const size_t before = callback->Calls().size();
    if (c.timeOut) {
      // 11 s are one more than the node's time-out of 10.
      Advance(11);
      module->CheckTimeout();
    } else {
      ASSERT_EQ(node->RemoveNode(), GX_OK);
    }
    // The flags decide about the callback alone; the node is gone in all four cases.
    EXPECT_FALSE(Find(("/app/" + name).c_str()));
    // This has to stop the test on a mismatch, as back() below would otherwise return the call of
    // an earlier case or read an empty list.
    ASSERT_EQ(callback->Calls().size() - before, c.called ? 1u : 0u);
    if (!c.called) continue;
    const auto call = callback->Calls().back();
    EXPECT_EQ(call.path, "/app/" + name);
    EXPECT_EQ(call.name, name);
    EXPECT_EQ(call.timeout, 10);
    EXPECT_EQ(call.timedOut, c.timeOut ? 1 : 0);
    EXPECT_EQ(call.flags, GXDSYNC_OPT_DISTRIB);
  }
}

TEST_F(Timeouts, AServiceThatIsMissingLetsTheRemovalStand) {
  auto node = Child(root.get(), "nosvc", nullptr, 0, GXDSYNC_OPT_DISTRIB, "NoSuchService", GXDSYNC_CB_WHEN_REMOVE);
  // The error tells of the callback that could not be made; the node is removed all the same.
  EXPECT_EQ(node->RemoveNode(), GXE_NOTAVAILABLE);
  EXPECT_FALSE(Find("/nosvc"));
  // A context object that is not a callback service.
  context->SetObject("NotACallback", 0, 0, 0, log.get(), 0, 0, 0);
  auto other = Child(root.get(), "other", nullptr, 0, GXDSYNC_OPT_DISTRIB, "NotACallback", GXDSYNC_CB_WHEN_REMOVE);
  EXPECT_EQ(other->RemoveNode(), GXE_NOTAVAILABLE);
  EXPECT_FALSE(Find("/other"));
}

TEST_F(Timeouts, ThePeriodicTimerRemovesOnTheTimerWorker) {
  // Without a connection manager the module starts no timer: give it one
  // through its own timer call.
  auto node = Child(root.get(), "t", nullptr, 5, GXDSYNC_OPT_DISTRIB | GXDSYNC_OPT_TIMEOUT_CREATE);
  Advance(6);
  module->TimerTick();
  // The removal happens on another thread after TimerTick, so the test polls for it instead of
  // checking at once.
  EXPECT_TRUE(Eventually([&] { return !Find("/t"); }));
}
