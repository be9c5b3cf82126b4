// The extension manager in an engine process (engine 0, "ID" 3000) beside
// the service loader: the services of the tree meant for this engine load
// through the engine's binder in priority order, a service whose context
// name is registered is not loaded again, one without CONTEXT_NAMES is, a
// disabled one is said so.
#include <gtest/gtest.h>

#include <string>

#include "engines_test_support.h"

namespace gx::engines::test {
namespace {

inline constexpr char kServiceLoaderId[] = "{52D6D8C0-40F8-11D1-A1A6-006008293C54}";
inline constexpr char kExtensionManagerId[] = "{690D4A10-3519-11D1-A1A0-006008293C54}";
inline constexpr char kTestExtensionId[] = "{5A3E0060-1111-2222-3344-5566778899E1}";

std::string Tree() {
  const std::string tree = std::string(kServerRoot) + kInstance + "\\EXTENSIONS";
  std::string text = "[" + tree + "]\nNUM_LOAD_PRIORITIES = 3\n";
  auto service = [&](const std::string& name, int priority, int enabled, const char* engine, bool named) {
    const std::string key = tree + "\\testext\\" + name;
    text += "[" + key + "]\nLOADPRIORITY = " + std::to_string(priority) + "\nENABLED = " + std::to_string(enabled) +
            "\nGUID = \"" + kTestExtensionId + "\"\n[" + key + "\\ENGINES\\" + engine + "]\n";
    if (named) text += "[" + key + "\\CONTEXT_NAMES\\IID_TestExtension]\n";
  };
  service("plain", 1, 1, "3000", false);
  service("again", 2, 1, "3000", true);
  service("named", 0, 1, "3000", true);
  service("elsewhere", 0, 1, "1000", false);
  service("off", 0, 0, "3000", false);
  service("late", 3, 1, "3000", false);
  return text;
}

TEST(ExtManagerEngineTest, LoadsTheServicesMeantForTheEngine) {
  std::unique_ptr<EngineSet> engines;
  for (int attempt = 1; attempt <= kStartAttempts && !engines; ++attempt) {
    EngineSpec spec{3000, FreePort(), 0, {kServiceLoaderId, kExtensionManagerId}};
    spec.logLevel = "INFO";  // the manager's messages are of severity 1
    engines = std::make_unique<EngineSet>(std::vector<EngineSpec>{spec}, EngineSet::RandomKey(), Tree());
    if (!engines->StartAll()) engines.reset();
  }
  ASSERT_TRUE(engines) << "the engine did not start";
  std::vector<std::string> log;
  const bool done = WaitFor(
      [&] {
        log = Lines(ReadFile(engines->Log(0)));
        return LineWith(log, {"0x80360005", "again"}) >= 0;
      },
      kGenerousWait);
  ASSERT_TRUE(done) << engines->Dump();
  const int plain = LineWith(log, {"0x80360006", "plain"});
  const int named = LineWith(log, {"0x80360006", "named"});
  EXPECT_GE(named, 0) << engines->Dump();
  EXPECT_GT(plain, named) << "priority 0 before 1; without CONTEXT_NAMES loaded though the name is there\n"
                          << engines->Dump();
  EXPECT_GE(LineWith(log, {"0x80360003", "off"}), 0) << engines->Dump();
  EXPECT_LT(LineWith(log, {"elsewhere"}), 0) << "not for this engine";
  EXPECT_LT(LineWith(log, {"late"}), 0) << "beyond NUM_LOAD_PRIORITIES";
  EXPECT_EQ(ReadFile(engines->Dir(0) + "/extension_inits"), "init 1\ninit 2\n");
}

}  // namespace
}  // namespace gx::engines::test
