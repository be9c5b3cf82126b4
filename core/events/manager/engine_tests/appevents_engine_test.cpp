// The event manager in an engine process (engine 0, "ID" 0) with the
// request pipeline: timed events run their AppLogics; with one worker, an
// action whose AppLogic triggers another event synchronously completes.
#include <gtest/gtest.h>

#include <string>

#include "engines_test_support.h"
#include "event_applogics.h"

namespace gx::engines::test {
namespace {

inline constexpr char kAppEvents2Id[] = "{DC463688-F141-1606-81DA-0800207B8777}";

// Builds the registry text the engine starts from: the EVENTS2 key, a key with one action subkey
// "1" for each event, and the class entries that map the two AppLogic GUIDs to their library.
std::string Definitions() {
  const std::string events = std::string(kServerRoot) + kInstance + "\\EVENTS2";
  std::string text = "[" + events + "]\nWorkers = 1\n";
  auto event = [&](const std::string& name, const char* time, const std::string& newReq) {
    text += "[" + events + "\\" + name + "]\nEnable = 1\nActionMode = 1\nActionCount = 1\n";
    // A null time leaves the Time value out, so "inner" has no schedule and runs here only because
    // "outer" triggers it.
    if (time) text += std::string("Time = \"") + time + "\"\n";
    text += "[" + events + "\\" + name + "\\1]\nSequence = 1\nNewReq = \"GUIDGX-" + newReq + "\"\n";
  };
  // Every second, from the engine's start on.
  event("tick", "*:*:* */*/*", std::string(kEventMarkText) + "?mark=tick");
  event("outer", "*:*:* */*/*", std::string(kEventTriggerText) + "?event=inner");
  event("inner", nullptr, std::string(kEventMarkText) + "?mark=inner");
  for (auto [id, name] : {std::pair{kEventMarkText, "EventMark"}, std::pair{kEventTriggerText, "EventTrigger"}})
    text += std::string("[") + kClassImpRoot + id + "\\1.0]\nName = \"" + name +
            "\"\nLibrary = \"libgxtest_appevents.so\"\nApplication = \"EventTest\"\nType = 3000\n";
  return text;
}

TEST(AppEventsEngineTest, TimedEventsRunAndANestedSynchronousTriggerCompletes) {
  std::unique_ptr<EngineSet> engines;
  // Each attempt takes a new port and key. A set that fails to start is dropped by reset(), which
  // keeps the loop going; after the last attempt the pointer stays null and the assertion ends the
  // test.
  for (int attempt = 1; attempt <= kStartAttempts && !engines; ++attempt) {
    std::vector<std::string> modules = RemoteModules();
    modules.push_back(kAppEvents2Id);
    engines = std::make_unique<EngineSet>(std::vector<EngineSpec>{EngineSpec{0, FreePort(), 0, modules}},
                                          EngineSet::RandomKey(), Definitions());
    if (!engines->StartAll()) engines.reset();
  }
  ASSERT_TRUE(engines) << "the engine did not start";
  const std::string marks = engines->Dir(0) + "/marks";
  std::string seen;
  const bool done = WaitFor(
      [&] {
        seen = ReadFile(marks);
        // "inner\n" cannot match inside "triggered inner 00000000\n", where a space follows the
        // name, so the second search proves that the nested action itself ran. The third proves
        // that the synchronous call returned with success.
        return seen.find("tick\n") != std::string::npos && seen.find("inner\n") != std::string::npos &&
               seen.find("triggered inner 00000000\n") != std::string::npos;
      },
      kGenerousWait);
  EXPECT_TRUE(done) << "marks:\n" << seen << engines->Dump();
}

}  // namespace
}  // namespace gx::engines::test
