// The program tas over fake engines: SIGINT stops the engines it started
// and exits 0; killed with SIGKILL it leaves them running, and the next tas
// attaches them without a launch.
#include "tas_engines_support.h"

namespace gx::tas::test {
namespace {

class TasProcessTest : public TasEnginesTest {
 protected:
  void SetUp() override {
    TasEnginesTest::SetUp();
    Engines(FAKE_ENGINE_PATH);
    std::ofstream(m_dir.File("gx.conf"))
        << Conf({{0, 0}, {1, 3000}}, "0", {{"Port", FreePort()}});
  }
  void StartTas(gx::engine::test::EngineProcess& tas) {
    tas.Start(m_dir.Path(),
              {"GX_CONF=" + m_dir.File("gx.conf"), "PATH=" + m_dir.File("bin") + ":/usr/bin:/bin"}, TAS_PATH,
              {"-cset", "CCS0"});
  }
  // The pid a fake printed first in its log.
  pid_t FakePid(const char* exe, unsigned number) {
    const std::string log = EngineLog(exe, number);
    const size_t at = log.find("fake ");
    return at == std::string::npos ? 0 : static_cast<pid_t>(std::atoi(log.c_str() + at + 5));
  }
  static bool WaitConsole(gx::engine::test::EngineProcess& tas, const std::string& text) {
    return WaitFor([&] { return tas.Console().find(text) != std::string::npos; }, 30s);
  }
};

TEST_F(TasProcessTest, SigintStopsTheEnginesAndSigkillLeavesThemForTheNextTas) {
  {
    gx::engine::test::EngineProcess tas;
    StartTas(tas);
    ASSERT_TRUE(WaitConsole(tas, "0x801F001E")) << tas.Console();
    const pid_t zero = FakePid("txs", 0), one = FakePid("tcs", 1);
    ASSERT_TRUE(Alive(zero) && Alive(one)) << tas.Console();
    tas.Signal(SIGINT);
    EXPECT_EQ(tas.WaitForExit(), 0) << tas.Console();
    for (auto [exe, n] : {std::pair{"txs", 0u}, std::pair{"tcs", 1u}})
      EXPECT_NE(EngineLog(exe, n).find(": stop 20 engine " + std::to_string(n)), std::string::npos) << exe;
    EXPECT_TRUE(WaitFor([&] { return !Alive(zero) && !Alive(one); }, 10s)) << "they ended on the stop";
  }
  std::filesystem::remove_all(m_dir.File("logs"));
  pid_t zero = 0, one = 0;
  {
    gx::engine::test::EngineProcess tas;
    StartTas(tas);
    ASSERT_TRUE(WaitConsole(tas, "0x801F001E")) << tas.Console();
    zero = FakePid("txs", 0), one = FakePid("tcs", 1);
    m_toKill = {zero, one};
    tas.Signal(SIGKILL);
    tas.WaitForExit();
  }
  EXPECT_TRUE(Alive(zero) && Alive(one)) << "their own process groups outlive tas";
  gx::engine::test::EngineProcess next;
  StartTas(next);
  ASSERT_TRUE(WaitConsole(next, "0x801F001E")) << next.Console();
  EXPECT_EQ(FakePid("txs", 0), zero) << "no second launch";
  for (const char* n : {" 0 ", " 1 "}) {
    const auto lines = gx::engine::test::Lines(next.Console());
    EXPECT_GE(gx::engine::test::LineWith(lines, {"0x801F006E", n}), 0) << n << next.Console();
  }
  EXPECT_EQ(next.Console().find("0x801F0052"), std::string::npos) << "nothing launched";
}

}  // namespace
}  // namespace gx::tas::test
