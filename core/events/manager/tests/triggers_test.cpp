// Triggers and their actions: requests through the class table, servlet
// requests, the order and waiting of actions, failures, the timer list and
// the worker queue.
#include <atomic>
#include <future>
#include <thread>
#include <string>
#include <vector>

#include "manager_test_support.h"

namespace aetest {
namespace {

using namespace std::chrono_literals;

GXPtr<IGXValList> Values(std::initializer_list<std::pair<const char*, const char*>> texts) {
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (const auto& [n, v] : texts) GXSetValListString(list.get(), n, v);
  return list;
}

TEST(AppEventTriggers, UnknownAndDisabledEvents) {
  EventsWorld world;
  world.Start();
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"off", 0, -1, "", {Req(kPingId)}}).get()), GX_OK);
  for (char synchronous : {1, 0}) {
    EXPECT_EQ(world.manager->TriggerEvent("nothing", nullptr, synchronous), GXE_AE2_UNKNOWN);
    EXPECT_EQ(world.manager->TriggerEvent("off", nullptr, synchronous), GXE_AE2_DISABLED);
  }
  EXPECT_EQ(world.Logged(GXE_AE2_UNKNOWN), 2u);
  EXPECT_EQ(world.Logged(GXE_AE2_DISABLED), 2u);
  EXPECT_EQ(world.requests->Calls().size(), 0u);
}

// What each action text makes of the trigger's values: the request's name
// and input, or the failure and what is logged.
TEST(AppEventTriggers, RequestTextsAndTheirInput) {
  struct {
    const char* text;       // the action's entry, NewReq or ServletReq
    bool servlet;
    HRESULT result;
    const char* name;       // the request made, "" for none
    const char* input;
    unsigned long logged;   // an id logged, 0 for none
  } cases[] = {
      {"{11111111-2222-3333-4444-555555555555}?a=1&b", false, GX_OK, "Ping", "a=given b= t=v", 0},
      {"{11111111-2222-3333-4444-555555555555}?c=1&b", false, GX_OK, "Ping", "a=given b= c=1 t=v", 0},
      {"{11111111-2222-3333-4444-555555555555}", false, GX_OK, "Ping", "a=given t=v", 0},
      {"{11111111-2222-3333-4444-555555555555}?x=1&=2", false, GXE_AE2_PARAMNAME, "", "", GXE_AE2_PARAMNAME},
      {"{99999999-2222-3333-4444-555555555555}", false, GXE_GDS_NOTFOUND, "", "", GXE_AE2_ACTIONFAILED},
      {"Ping", false, GX_OK, "Ping", "a=given t=v", 0},  // a name is passed on to the service
      {"shop/cart?x=1", true, GX_OK, "AppLogic Servlet shop_cart", "a=given appName=shop servletName=cart t=v x=1", 0},
      {"shop/cart?x=1&=5", true, GX_OK, "AppLogic Servlet shop_cart", "a=given appName=shop servletName=cart t=v x=1",
       GXE_AE2_SERVLETPARAM},
      {"shop/none", true, GXE_GDS_NOTFOUND, "", "", GXE_AE2_NOSERVLET},
      {"shop/cart/more", true, GXE_GDS_NOTFOUND, "", "", GXE_AE2_NOSERVLET},
      {"/cart", true, GXE_GDS_NOTFOUND, "", "", GXE_AE2_NOSERVLET},
  };
  for (const auto& c : cases) {
    EventsWorld world;
    world.Start();
    std::vector<std::pair<std::string, std::string>> action;
    if (c.servlet) {
      action = {{"ServletReq", c.text}};
    } else {
      action = Req(c.text);
    }
    ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"e", 1, -1, "", {action}}).get()), GX_OK);
    GXPtr<IGXValList> values = Values({{"a", "given"}, {"t", "v"}});
    EXPECT_EQ(world.manager->TriggerEvent("e", values.get(), 1), c.result) << c.text;
    auto calls = world.requests->Calls();
    if (*c.name) {
      ASSERT_EQ(calls.size(), 1u) << c.text;
      EXPECT_EQ(calls[0].name, c.name) << c.text;
      EXPECT_EQ(calls[0].input, c.input) << c.text;
    } else {
      EXPECT_EQ(calls.size(), 0u) << c.text;
    }
    if (c.logged) {
      EXPECT_EQ(world.Logged(c.logged), 1u) << c.text << world.LogText();
    }
    EXPECT_EQ(Entries(values.get()), "a=given t=v") << "the caller's list is left alone: " << c.text;
  }
}

TEST(AppEventTriggers, ActionModeOneRunsInTurnZeroRunsTogether) {
  for (int mode : {1, 0}) {
    EventsWorld world;
    world.Start();
    ASSERT_EQ(world.manager->RegisterEvent(
                  MakeEvent({"three", 1, mode, "", {Req(std::string(kPingId) + "?n=1"), Req(std::string(kPingId) + "?n=2"),
                                                    Req(std::string(kPingId) + "?n=3")}})
                      .get()),
              GX_OK);
    world.requests->Hold();
    auto trigger = std::async(std::launch::async, [&] { return world.manager->TriggerEvent("three", nullptr, 1); });
    if (mode == 1) {
      ASSERT_TRUE(world.requests->AwaitCalls(1));
      std::this_thread::sleep_for(50ms);
      EXPECT_EQ(world.requests->Calls().size(), 1u) << "the second waits for the first";
    } else {
      ASSERT_TRUE(world.requests->AwaitCalls(3)) << "all three are started";
      EXPECT_EQ(world.requests->InFlight(), 3);
      EXPECT_EQ(trigger.wait_for(50ms), std::future_status::timeout) << "and awaited";
    }
    world.requests->ReleaseAll();
    ASSERT_EQ(trigger.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(trigger.get(), GX_OK);
    auto calls = world.requests->Calls();
    ASSERT_EQ(calls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(calls[i].input, "n=" + std::to_string(i + 1));
      EXPECT_EQ(calls[i].waited, mode == 1);
    }
    EXPECT_EQ(world.requests->MaxInFlight(), mode == 1 ? 1 : 3);
  }
}

TEST(AppEventTriggers, AFailingActionStopsTheRest) {
  for (int mode : {1, 0}) {
    EventsWorld world;
    world.Start();
    world.requests->FailWith("Fail", 0x80240099);
    ASSERT_EQ(world.manager->RegisterEvent(
                  MakeEvent({"chain", 1, mode, "", {Req(kPingId), Req(kFailId), Req(std::string(kPingId) + "?third")}})
                      .get()),
              GX_OK);
    EXPECT_EQ(world.manager->TriggerEvent("chain", nullptr, 1), 0x80240099u);
    auto calls = world.requests->Calls();
    ASSERT_EQ(calls.size(), 2u) << "the third is not run";
    EXPECT_EQ(calls[1].name, "Fail");
    auto failed = world.log->RecordsOf(GXE_AE2_ACTIONFAILED);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].text.find("action 2 of the event chain"), std::string::npos) << failed[0].text;

    // Asynchronous: the caller gets 0, the failure is logged.
    EXPECT_EQ(world.manager->TriggerEvent("chain", nullptr, 0), GX_OK);
    ASSERT_TRUE(world.requests->AwaitCalls(4));
    for (int i = 0; i < 100 && world.Logged(GXE_AE2_ACTIONFAILED) < 2; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(world.Logged(GXE_AE2_ACTIONFAILED), 2u);
  }
}

TEST(AppEventTriggers, TimerQueuesDueEventsInArmingOrder) {
  EventsWorld world;
  world.Start();
  // 22:13:20 now: all three fire at 22:13:30.
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"b", 1, 1, "*:*:30 */*/*", {Req(std::string(kPingId) + "?who=b")}}).get()), GX_OK);
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"a", 1, 1, "*:*:30 */*/*", {Req(std::string(kPingId) + "?who=a")}}).get()), GX_OK);
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"gone", 1, 1, "*:*:30 */*/*", {Req(std::string(kPingId) + "?who=gone")}}).get()), GX_OK);
  ASSERT_EQ(world.manager->DeleteEvent("gone"), GX_OK);
  world.clock->Advance(9s);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(world.requests->Calls().size(), 0u);
  world.clock->Advance(1s);
  ASSERT_TRUE(world.requests->AwaitCalls(2));
  auto calls = world.requests->Calls();
  EXPECT_EQ(calls[0].input, "who=b");
  EXPECT_EQ(calls[1].input, "who=a");
  // Armed again for the next minute.
  world.clock->Advance(60s);
  ASSERT_TRUE(world.requests->AwaitCalls(4));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(world.requests->Calls().size(), 4u) << "the deleted event never runs";
  EXPECT_EQ(world.Logged(GXE_AE2_NOTHINGDUE), 0u);
  world.manager->Timer();
  EXPECT_EQ(world.Logged(GXE_AE2_NOTHINGDUE), 1u);
}

// With one worker, an action whose AppLogic (on a thread of its own) triggers
// another event synchronously: the busy worker cannot take it, so it runs on
// that caller's thread.
TEST(AppEventTriggers, ASynchronousTriggerFromABusyWorkersActionCompletes) {
  EventsWorld world("Workers = 1\n");
  world.Start();
  ASSERT_EQ(world.manager->Workers(), 1u);
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"outer", 1, 1, "", {Req(kFailId)}}).get()), GX_OK);
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"inner", 1, 1, "", {Req(kPingId)}}).get()), GX_OK);
  HRESULT inner = 1;
  world.requests->During("Fail", [&] {
    std::thread applogic([&] { inner = world.manager->TriggerEvent("inner", nullptr, 1); });
    applogic.join();
  });
  auto outer = std::async(std::launch::async, [&] { return world.manager->TriggerEvent("outer", nullptr, 1); });
  ASSERT_EQ(outer.wait_for(10s), std::future_status::ready) << "deadlocked";
  EXPECT_EQ(outer.get(), GX_OK);
  EXPECT_EQ(inner, GX_OK);
  EXPECT_EQ(world.requests->Calls().size(), 2u);
}

// A local asynchronous trigger is answered once a worker has taken it, before
// its actions end; while every worker is busy its caller takes it and starts
// it on its own thread (it is never left queued behind a caller told 0).
TEST(AppEventTriggers, ALocalAsynchronousTriggerIsAnsweredOnceTaken) {
  EventsWorld world("Workers = 1\n");
  world.Start();
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"slow", 1, 1, "", {Req(kFailId)}}).get()), GX_OK);
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"quick", 1, 0, "", {Req(kPingId)}}).get()), GX_OK);
  std::atomic<std::thread::id> ranOn{};
  world.requests->During("Fail", [&] { ranOn = std::this_thread::get_id(); });
  world.requests->Hold();
  EXPECT_EQ(world.manager->TriggerEvent("slow", nullptr, 0), GX_OK) << "answered before its held action ends";
  ASSERT_TRUE(world.requests->AwaitCalls(1));
  for (int i = 0; i < 500 && ranOn.load() == std::thread::id(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_NE(ranOn.load(), std::thread::id());
  EXPECT_NE(ranOn.load(), std::this_thread::get_id()) << "the worker runs it";

  // The one worker is busy: the caller starts the trigger itself.
  EXPECT_EQ(world.manager->TriggerEvent("quick", nullptr, 0), GX_OK);
  auto calls = world.requests->Calls();
  ASSERT_EQ(calls.size(), 2u) << "started before the answer";
  EXPECT_EQ(calls[1].name, "Ping");
  EXPECT_EQ(world.manager->QueuedTriggers(), 0u);
  world.requests->ReleaseAll();
}

// With one worker, an action (ActionMode 1, so the worker waits for it)
// whose AppLogic triggers another event asynchronously, on the worker's own
// thread or on one of its own: the trigger is taken there, not left waiting
// for the worker that waits for it.
TEST(AppEventTriggers, AnAsynchronousTriggerFromTheActionTheWorkerWaitsForCompletes) {
  for (bool ownThread : {false, true}) {
    SCOPED_TRACE(ownThread ? "the AppLogic on a thread of its own" : "the AppLogic on the worker's thread");
    EventsWorld world("Workers = 1\n");
    world.Start();
    ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"outer", 1, 1, "", {Req(kFailId)}}).get()), GX_OK);
    ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"inner", 1, 1, "", {Req(kPingId)}}).get()), GX_OK);
    std::atomic<HRESULT> inner{1};
    world.requests->During("Fail", [&] {
      auto trigger = [&] { inner = world.manager->TriggerEvent("inner", nullptr, 0); };
      if (!ownThread) return trigger();
      std::thread applogic(trigger);
      applogic.join();
    });
    auto outer = std::async(std::launch::async, [&] { return world.manager->TriggerEvent("outer", nullptr, 1); });
    ASSERT_EQ(outer.wait_for(10s), std::future_status::ready) << "deadlocked";
    EXPECT_EQ(outer.get(), GX_OK);
    EXPECT_EQ(inner, GX_OK);
    ASSERT_TRUE(world.requests->AwaitCalls(2));
  }
}

// Timer firings wait in the queue for the busy worker, at most
// MaxQueuedTriggers of them; one beyond is dropped.
TEST(AppEventTriggers, TheQueueIsBounded) {
  EventsWorld world("Workers = 1\nMaxQueuedTriggers = 2\n");
  world.Start();
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"slow", 1, 1, "", {Req(kFailId)}}).get()), GX_OK);
  for (const char* name : {"a", "b", "c"})
    ASSERT_EQ(world.manager->RegisterEvent(
                  MakeEvent({name, 1, 1, "*:*:30 */*/*", {Req(std::string(kPingId) + "?who=" + name)}}).get()),
              GX_OK);
  world.requests->Hold();
  EXPECT_EQ(world.manager->TriggerEvent("slow", nullptr, 0), GX_OK);
  ASSERT_TRUE(world.requests->AwaitCalls(1));  // the worker is busy with it
  world.clock->Advance(10s);                   // a, b and c are due
  EXPECT_EQ(world.manager->QueuedTriggers(), 2u);
  world.requests->ReleaseAll();
  ASSERT_TRUE(world.requests->AwaitCalls(3));
  std::this_thread::sleep_for(50ms);
  auto calls = world.requests->Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].input, "who=a");
  EXPECT_EQ(calls[2].input, "who=b");
}

// A timer at a wall-clock second, with the wall clock half a second behind
// the monotonic one when it comes due: the event fires once, at its second,
// and the timer never fires with nothing due.
TEST(AppEventTriggers, ATimedEventFiresAtItsSecondByTheWallClock) {
  EventsWorld world;
  world.Start();
  // 22:13:20 now: due at 22:13:30.
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"half", 1, 1, "*:*:30 */*/*", {Req(kPingId)}}).get()), GX_OK);
  world.clock->StepWall(-500ms);
  world.clock->Advance(10s);
  EXPECT_EQ(world.requests->Calls().size(), 0u) << "fired before its second";
  world.clock->Advance(500ms);
  ASSERT_TRUE(world.requests->AwaitCalls(1));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(world.requests->Calls().size(), 1u);
  EXPECT_EQ(world.Logged(GXE_AE2_NOTHINGDUE), 0u);
}

}  // namespace
}  // namespace aetest
