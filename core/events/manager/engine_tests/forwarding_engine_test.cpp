// Event calls between engine processes: engine 0 is the main engine ("ID"
// 0), engine 1 forwards ("ID" 3000), engine 2 belongs to another instance.
// Each runs the request pipeline and both event modules; the test calls
// their event services through the EventOps AppLogic on a front door.
#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>

#include "engines_test_support.h"
#include "event_applogics.h"
#include "http_test_client.h"

namespace gx::engines::test {
namespace {

using gx::engine::test::HttpRequestText;
using gx::engine::test::TestHttpClient;

inline constexpr char kAppEvents2Id[] = "{DC463688-F141-1606-81DA-0800207B8777}";
inline constexpr char kAppEventsId[] = "{4E25D82D-170C-141A-F18D-0800208055C0}";

std::string Classes(int forwardTimeoutSeconds) {
  std::string text = std::string("[") + kServerRoot + kInstance + "\\EVENTS2]\nForwardTimeoutSeconds = " +
                     std::to_string(forwardTimeoutSeconds) + "\n";
  for (auto [id, name] : {std::pair{kEventMarkText, "EventMark"}, std::pair{kEventTriggerText, "EventTrigger"},
                          std::pair{kEventOpsText, "EventOps"}})
    text += std::string("[") + kClassImpRoot + id + "\\1.0]\nName = \"" + name +
            "\"\nLibrary = \"libgxtest_appevents.so\"\nApplication = \"EventTest\"\nType = 3000\n";
  return text;
}

std::unique_ptr<EngineSet> Engines(bool startMain, int forwardTimeoutSeconds = 2) {
  for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
    std::vector<std::string> modules = RemoteModules();
    modules.push_back(kAppEvents2Id);
    modules.push_back(kAppEventsId);
    auto engines = std::make_unique<EngineSet>(
        std::vector<EngineSpec>{EngineSpec{0, FreePort(), 0, modules}, EngineSpec{3000, FreePort(), FreePort(), modules},
                                EngineSpec{3000, FreePort(), FreePort(), modules, false, 0, "OTHER"}},
        EngineSet::RandomKey(), Classes(forwardTimeoutSeconds));
    bool up = true;
    for (size_t n = startMain ? 0 : 1; n < 3; ++n) engines->Start(n);
    for (size_t n = startMain ? 0 : 1; n < 3; ++n) up = engines->Running(n) && up;
    if (up) return engines;
  }
  return nullptr;
}

// The page of EventOps on engine n for the query.
std::string Op(EngineSet& engines, size_t n, const std::string& query) {
  TestHttpClient client(engines.Spec(n).httpPort);
  client.Send(HttpRequestText("GET", "/EventOps?" + query));
  return client.Read().body;
}

// A query value, every character but letters, digits and '-' escaped.
std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    out += std::isalnum(c) || c == '-' ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  return out;
}

std::string Mark(const std::string& mark, const std::string& more = "") {
  return "newreq=" + Escaped(std::string("GUIDGX-") + kEventMarkText + "?mark=" + mark + more);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(AppEventForwardingEngines, TheForwardingEnginesCallsRunOnTheMainEngine) {
  // A forwarded call's bound far above its length: a loaded machine can take
  // seconds over one (the bound itself is tested below).
  std::unique_ptr<EngineSet> engines = Engines(true, 60);
  ASSERT_TRUE(engines) << "the engines did not start";
  EngineSet& e = *engines;
  const std::string marks = e.Dir(0) + "/marks";
  const std::string main = "host=127.0.0.1&port=" + std::to_string(e.Spec(0).port);
  struct {
    const char* what;
    std::string query;
    std::string page;
  } calls[] = {
      {"no events yet", "op=enum", "result=00000000\ncount=0\n"},
      {"register", "op=register&name=tick&" + Mark("tick"), "result=00000000\n"},
      {"register a slow one", "op=register&name=slow&" + Mark("slow", "&sleep=2000"), "result=00000000\n"},
      {"register a failing one", "op=register&name=fails&" + Mark("failed", "&fail=80161234"), "result=00000000\n"},
      {"three events", "op=enum", "result=00000000\ncount=3\n"},
      {"get", "op=get&name=tick", "result=00000000\nobject=tick\n"},
      {"get an unknown name", "op=get&name=nothing", "result=80670005\nobject=none\n"},
      {"disable", "op=disable&name=tick", "result=00000000\n"},
      {"a disabled trigger", "op=trigger&sync=1&name=tick", "result=80670006\n"},
      {"enable", "op=enable&name=tick", "result=00000000\n"},
      {"a synchronous trigger", "op=trigger&sync=1&name=tick", "result=00000000\n"},
      {"a synchronous trigger's failing action (the request's failure)", "op=trigger&sync=1&name=fails", "result=8024000d\n"},
      {"an unknown trigger", "op=trigger&sync=1&name=nothing", "result=80670005\n"},
      {"subtype 9", "op=raw&kind=11&subtype=9&name=tick&" + main, "result=00000000\n"},
      {"delete", "op=delete&name=tick", "result=00000000\n"},
      {"get after the delete", "op=get&name=tick", "result=80670005\nobject=none\n"},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Op(e, 1, c.query), c.page) << e.Dump();
    if (std::string(c.what) == "a synchronous trigger") {
      EXPECT_EQ(ReadFile(marks), "tick\n") << "ran before the answer";
    }
  }
  // The unknown trigger is logged once on the main engine; the get of an unknown name is not.
  EXPECT_EQ(Count(ReadFile(e.Log(0)), "0x80670005"), 1u) << ReadFile(e.Log(0));

  // An asynchronous trigger is answered before its two-second action ends.
  EXPECT_EQ(Op(e, 1, "op=trigger&sync=0&name=slow"), "result=00000000\n");
  EXPECT_EQ(Count(ReadFile(marks), "slow"), 0u);
  EXPECT_TRUE(WaitFor([&] { return Count(ReadFile(marks), "slow") == 1; }, kGenerousWait));

  // An engine of another instance proves the key but may not change these events.
  const std::string refused = Op(e, 2, "op=raw&kind=11&subtype=6&name=fails&" + main);
  EXPECT_EQ(refused, "result=8024000d\n");
  EXPECT_EQ(Op(e, 1, "op=get&name=fails"), "result=00000000\nobject=fails\n") << "not deleted";
  EXPECT_EQ(Count(ReadFile(e.Log(0)), "0x8067002D"), 1u) << ReadFile(e.Log(0));

  // The first generation, through kind 9.
  EXPECT_EQ(Op(e, 1, "op=register&gen=1&name=one&" + Mark("first")), "result=00000000\n");
  EXPECT_EQ(Op(e, 1, "op=set&gen=1&name=one&flags=0"), "result=00000000\norflag=gone\n");
  EXPECT_EQ(Count(ReadFile(marks), "first"), 1u);
  EXPECT_EQ(Op(e, 1, "op=query&gen=1&name=one"),
            std::string("result=00000000\nnewreq=GUIDGX-") + kEventMarkText + "?mark=first\n");
  EXPECT_EQ(Op(e, 1, "op=delete&gen=1&name=one"), "result=00000000\n");
  EXPECT_EQ(Op(e, 1, "op=query&gen=1&name=one"), "result=80350005\n");
}

// The main engine's one worker is held by a slow synchronous trigger: a
// forwarded asynchronous trigger is answered only once the worker has taken
// it; and when the main engine is killed while one waits to be taken, its
// caller is told of a failure, never 0 for a trigger that does not run.
TEST(AppEventForwardingEngines, AnAsynchronousTriggerIsAnsweredWhenTakenAndFailsWithTheMainEngine) {
  std::unique_ptr<EngineSet> engines = Engines(true, 60);
  ASSERT_TRUE(engines) << "the engines did not start";
  EngineSet& e = *engines;
  const std::string marks = e.Dir(0) + "/marks", sent = e.Dir(1) + "/marks";
  ASSERT_EQ(Op(e, 1, "op=register&name=slow&" + Mark("slow", "&begun=slow-begun&sleep=3000")), "result=00000000\n");
  ASSERT_EQ(Op(e, 1, "op=register&name=stuck&" + Mark("stuck", "&begun=stuck-begun&sleep=60000")),
            "result=00000000\n");
  ASSERT_EQ(Op(e, 1, "op=register&name=quick&" + Mark("quick")), "result=00000000\n");

  // Answered when the worker is free to take it, after the slow one.
  auto slow = std::async(std::launch::async, [&] { return Op(e, 1, "op=trigger&sync=1&name=slow"); });
  ASSERT_TRUE(WaitFor([&] { return Count(ReadFile(marks), "slow-begun") == 1; }, kGenerousWait)) << e.Dump();
  EXPECT_EQ(Op(e, 1, "op=trigger&sync=0&name=quick"), "result=00000000\n");
  EXPECT_EQ(Count(ReadFile(marks), "slow\n"), 1u) << "answered while the worker was busy";
  EXPECT_EQ(slow.get(), "result=00000000\n");
  EXPECT_TRUE(WaitFor([&] { return Count(ReadFile(marks), "quick") == 1; }, kGenerousWait));

  // The main engine killed while a trigger waits to be taken.
  auto stuck = std::async(std::launch::async, [&] { return Op(e, 1, "op=trigger&sync=1&name=stuck"); });
  ASSERT_TRUE(WaitFor([&] { return Count(ReadFile(marks), "stuck-begun") == 1; }, kGenerousWait)) << e.Dump();
  auto waiting =
      std::async(std::launch::async, [&] { return Op(e, 1, "op=trigger&sync=0&name=quick&note=sending"); });
  ASSERT_TRUE(WaitFor([&] { return Count(ReadFile(sent), "sending") == 1; }, kGenerousWait));
  // Time for the request to reach the main engine's queue (its answer, were
  // it given when queued, would come back within it).
  const bool early = waiting.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  e.Kill(0);
  const std::string page = waiting.get();
  EXPECT_FALSE(early) << "answered while queued: " << page;
  EXPECT_EQ(page.rfind("result=8", 0), 0u) << "a failure, not " << page << e.Dump();
  EXPECT_EQ(stuck.get().rfind("result=8", 0), 0u);
  EXPECT_EQ(Count(ReadFile(marks), "quick"), 1u) << "the waiting one never ran";
}

TEST(AppEventForwardingEngines, AMainEngineThatIsNotThereOrStopped) {
  {
    std::unique_ptr<EngineSet> engines = Engines(false);
    ASSERT_TRUE(engines) << "the engines did not start";
    EXPECT_EQ(Op(*engines, 1, "op=enable&name=x"), "result=8067001e\n");
    const std::string log = ReadFile(engines->Log(1));
    EXPECT_NE(log.find("0x8067001E"), std::string::npos) << log;
    EXPECT_NE(log.find("127.0.0.1:" + std::to_string(engines->Spec(0).port)), std::string::npos) << log;
  }
  std::unique_ptr<EngineSet> engines = Engines(true);
  ASSERT_TRUE(engines) << "the engines did not start";
  EXPECT_EQ(Op(*engines, 1, "op=enum"), "result=00000000\ncount=0\n") << "connected";
  engines->Signal(0, SIGSTOP);
  const auto start = std::chrono::steady_clock::now();
  const std::string page = Op(*engines, 1, "op=trigger&sync=1&name=x");
  const auto took = std::chrono::steady_clock::now() - start;
  engines->Signal(0, SIGCONT);
  EXPECT_EQ(page, "result=800e0002\n") << engines->Dump();
  EXPECT_LT(took, std::chrono::seconds(3)) << "ForwardTimeoutSeconds 2 bounds the wait";
}

}  // namespace
}  // namespace gx::engines::test
