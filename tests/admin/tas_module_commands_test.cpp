// The engine module commands (100-170), module 31 (this server's own
// settings) and the whole-branch configuration commands (250, 260) over
// fake engines, through the request frame of tas_core in this process: what
// each replies, what the engines receive, what the configuration holds.
#include <cstdio>
#include <sstream>

#include "tas_engines_support.h"
#include "tas_requests_support.h"

namespace gx::tas::test {
namespace {

constexpr uint32_t kLoopbackAddress = 0x7F000001;

class ModuleCommandsTest : public TasEnginesTest {
 protected:
  void SetUp() override {
    TasEnginesTest::SetUp();
    Engines(FAKE_ENGINE_PATH);
  }
  // Engine 0 (txs, the main engine), engines 1 and 2 (tcs).
  bool Start(const std::vector<std::string>& modes = {"", "", ""}, const std::string& more = "") {
    std::vector<EngineEntry> engines;
    for (unsigned n = 0; n < modes.size(); ++n) engines.push_back({n, n == 0 ? 0u : 3000u, 0, 0, modes[n]});
    if (!Activate(Conf(engines, "0", {}, more))) return false;
    for (const EngineEntry& e : engines)
      if (!WaitFor([&] { GXPtr<GXEng> g = Engine(e.number); return g && g->Connected(); }, 30s)) return false;
    return true;
  }
  std::vector<uint8_t> Inst() { return Payload().u32(kLoopbackAddress).u32(PortOf(0)); }
  std::vector<uint8_t> Unknown() { return Payload().u32(kLoopbackAddress).u32(1); }
  std::string Text(unsigned long id) { return GXMsgText(g_tas.msgDB.get(), id); }
  // The payloads (hex) of the module commands `command` an engine received.
  std::vector<std::string> Received(unsigned number, uint16_t command) {
    const std::string tag = ": module " + std::to_string(command) + " ";
    std::vector<std::string> payloads;
    for (const std::string& line : gx::engine::test::Lines(EngineLog(number == 0 ? "txs" : "tcs", number))) {
      const size_t at = line.find(tag);
      if (at != std::string::npos) payloads.push_back(line.substr(at + tag.size()));
    }
    return payloads;
  }
  // The instance identifier, and with `engine` its number, as hex.
  std::string Address(int engine = -1) {
    char text[32];
    std::snprintf(text, sizeof text, "7f000001%08x", PortOf(0));
    if (engine >= 0) std::snprintf(text + 16, sizeof text - 16, "%04x", engine);
    return text;
  }
  unsigned long AdminNumber(const char* name) {
    unsigned long value = 0xFFFFFFFF;
    GXGDSGetKeyValueLong(g_tas.keyAdmin.get(), name, &value);
    return value;
  }
  std::string AdminText(const char* name) {
    std::string value;
    GXGDSGetKeyValueText(g_tas.keyAdmin.get(), name, &value);
    return value;
  }
  // A reply of several engines: the count, then for each engine its
  // address (instance host and port, number) and `values`.
  std::vector<uint8_t> Parts(const std::vector<uint16_t>& engines, const std::vector<uint32_t>& values) {
    Payload p;
    p.u16(static_cast<uint16_t>(engines.size()));
    for (uint16_t e : engines) {
      p.u32(kLoopbackAddress).u32(PortOf(0)).u16(e);
      for (uint32_t v : values) p.u32(v + 1000u * e);
    }
    return p;
  }
};

TEST_F(ModuleCommandsTest, StatisticsOfTheSelectedEngines) {
  ASSERT_TRUE(Start()) << Log();
  const AdminReply all = CallAdmin(140, Payload().u16(11).u8(40).bytes(Inst()).u16(2).u16(20).u16(30));
  ASSERT_EQ(all.status, 0) << all.text;
  EXPECT_EQ(all.data, Parts({0, 1, 2}, {20, 30}));
  // Each engine got target code 60 with its own number.
  for (unsigned n = 0; n < 3; ++n)
    EXPECT_EQ(Received(n, 140), std::vector<std::string>{"000b3c" + Address(static_cast<int>(n)) + "00020014001e"})
        << n;

  struct Case {
    const char* what;
    std::vector<uint8_t> payload;
    uint8_t status;
    std::string text;
    std::vector<uint8_t> data;
  };
  const std::vector<Case> cases = {
      {"main engine", Payload().u16(11).u8(30).bytes(Inst()).u16(1).u16(20), 0, "", Parts({0}, {20})},
      {"all but the main one", Payload().u16(11).u8(50).bytes(Inst()).u16(1).u16(20), 0, "", Parts({1, 2}, {20})},
      {"one by number", Payload().u16(11).u8(60).bytes(Inst()).u16(2).u16(1).u16(20), 0, "", Parts({2}, {20})},
      {"a number without an engine", Payload().u16(11).u8(60).bytes(Inst()).u16(9).u16(1).u16(20), 0, "", Parts({}, {})},
      {"this server alone", Payload().u16(11).u8(20).bytes(Inst()).u16(1).u16(20), 1,
       GXMsgText(g_tas.msgDB.get(), MSG_TAS_TARGET_CODE, 20ul, "GETSTATS"), {}},
      {"the cluster", Payload().u16(11).u8(10), 1, GXMsgText(g_tas.msgDB.get(), MSG_TAS_TARGET_CODE, 10ul, "GETSTATS"),
       {}},
      {"an unknown code", Payload().u16(11).u8(99).bytes(Inst()).u16(1).u16(20), 1, "", {}},
      {"an instance nobody runs", Payload().u16(11).u8(40).bytes(Unknown()).u16(1).u16(20), 0, "", Payload().u16(0)},
      {"ids past the payload", Payload().u16(11).u8(40).bytes(Inst()).u16(2).u16(20), 1, Text(MSG_TAS_SHORT_REQUEST), {}},
      {"no instance", Payload().u16(11).u8(40).u32(1), 1, Text(MSG_TAS_SHORT_REQUEST), {}},
  };
  for (const Case& c : cases) {
    const AdminReply reply = CallAdmin(140, c.payload);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_EQ(reply.text, c.text) << c.what;
    EXPECT_EQ(reply.data, c.data) << c.what;
  }

  // Every engine stopped: success and count 0.
  CallAdmin(70, Payload().u8(kRunStop).bytes(Inst()).u16(0));
  const AdminReply none = CallAdmin(140, Payload().u16(11).u8(40).bytes(Inst()).u16(1).u16(20));
  EXPECT_EQ(none.status, 0) << none.text;
  EXPECT_EQ(none.data, Payload().u16(0).get());
}

TEST_F(ModuleCommandsTest, OneEngineCommandsAndWhatTheEngineGets) {
  ASSERT_TRUE(Start({"", "", "big-module"})) << Log();
  struct Case {
    const char* what;
    uint16_t command;
    std::vector<uint8_t> payload;
    uint8_t status;
    std::string text;
    std::vector<uint8_t> data;
  };
  const std::vector<Case> cases = {
      {"GETPARAMS of the main engine", 110, Payload().u16(11).u8(30).bytes(Inst()).u16(2).u8(1).u16(5).u16(6), 0, "",
       Payload().u16(10).u8(40).u32(50).u8(40).u32(60)},
      {"GETPARAMS of engine 1", 110, Payload().u16(11).u8(60).bytes(Inst()).u16(1).u16(1).u8(1).u16(5), 0, "",
       Payload().u16(5).u8(40).u32(51)},
      {"GETPARAMS of a number without an engine", 110,
       Payload().u16(11).u8(60).bytes(Inst()).u16(9).u16(1).u8(1).u16(5), 0, "", Payload().u16(0)},
      {"GETPARAMS of every engine", 110, Payload().u16(11).u8(40).bytes(Inst()).u16(1).u8(1).u16(5), 1, "", {}},
      {"MODCMDSHORT takes three bytes", 130,
       Payload().u16(11).u8(60).bytes(Inst()).u16(1).u8(0xAA).u8(0xBB).u8(0xCC).u8(0xDD).u8(0xEE), 0, "",
       Payload().u16(3).u8(0xAA).u8(0xBB).u8(0xCC)},
      {"MODCMDWORD", 170, Payload().u16(11).u8(30).bytes(Inst()).u16(0x1234), 0, "", Payload().u16(2).u16(0x1234)},
      {"MODCMDIDS", 160, Payload().u16(11).u8(30).bytes(Inst()).u16(2).u16(7).u16(8), 0, "",
       Payload().u16(6).u16(2).u16(7).u16(8)},
      {"MODCMDSHORT cut short", 130, Payload().u16(11).u8(30).bytes(Inst()).u8(1).u8(2), 1, Text(MSG_TAS_SHORT_REQUEST),
       {}},
      {"an instance nobody runs", 110, Payload().u16(11).u8(30).bytes(Unknown()).u16(1).u8(1).u16(5), 0, "",
       Payload().u16(0)},
      {"an answer over 65535 bytes", 110, Payload().u16(11).u8(60).bytes(Inst()).u16(2).u16(1).u8(1).u16(5), 1, "", {}},
  };
  for (const Case& c : cases) {
    const AdminReply reply = CallAdmin(c.command, c.payload);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_EQ(reply.text, c.text) << c.what;
    EXPECT_EQ(reply.data, c.data) << c.what;
  }
  EXPECT_EQ(Received(1, 130), std::vector<std::string>{"000b3c" + Address(1) + "aabbcc"});
  EXPECT_EQ(Received(0, 110), std::vector<std::string>{"000b1e" + Address() + "00020100050006"});
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_REPLY_TOO_LARGE), "GETPARAMS"}), 1u) << Log();
}

TEST_F(ModuleCommandsTest, AnEngineThatFailsFailsTheCommandWithItsText) {
  ASSERT_TRUE(Start({"", "fail-module", ""})) << Log();
  AdminReply reply = CallAdmin(150, Payload().u16(11).u16(7).u8(40).bytes(Inst()).u16(2).u8(1).u8(2));
  EXPECT_EQ(reply.status, 1);
  EXPECT_EQ(reply.text, "module failed");
  EXPECT_TRUE(reply.data.empty());
  for (unsigned n = 0; n < 3; ++n)
    EXPECT_EQ(Received(n, 150), std::vector<std::string>{"000b00073c" + Address(static_cast<int>(n)) + "00020102"});
  // SPECCMDEXT of one engine: its address, then the count and bytes it got.
  reply = CallAdmin(151, Payload().u16(11).u16(7).u8(60).bytes(Inst()).u16(2).u32(1).u8(9));
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(reply.data, Payload().u16(1).u32(kLoopbackAddress).u32(PortOf(0)).u16(2).u32(1).u8(9).get());
  // SETPARAMS of module 11 to every engine: engine 1's failure.
  reply = CallAdmin(100, Payload().u16(11).u8(40).bytes(Inst()).u16(2).u8(5).u8(6));
  EXPECT_EQ(reply.text, "module failed");
  EXPECT_EQ(Received(2, 100), std::vector<std::string>{"000b3c" + Address(2) + "00020506"});
  // MODCMD to module 31 goes to the engines and changes nothing here.
  const uint32_t retries = g_tas.settings.connRetries;
  reply = CallAdmin(120, Payload().u16(31).u8(30).bytes(Inst()).u16(10).u16(1).u8(0).u16(10).u8(40).u32(77));
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(Received(0, 120), std::vector<std::string>{"001f1e" + Address() + "000a000100000a280000004d"});
  EXPECT_EQ(g_tas.settings.connRetries, retries);
  EXPECT_EQ(CallAdmin(120, Payload().u16(31).u8(10)).text,
            GXMsgText(g_tas.msgDB.get(), MSG_TAS_TARGET_CODE, 10ul, "MODCMD"));
  EXPECT_EQ(CallAdmin(100, Payload().u16(11).u8(30).bytes(Unknown()).u16(0)).text,
            GXMsgText(g_tas.msgDB.get(), MSG_TAS_NO_PEER_RUNS, static_cast<unsigned long>(kLoopbackAddress), 1ul,
                      "SETPARAMS"));
}

TEST_F(ModuleCommandsTest, ThisServersOwnSettings) {
  ASSERT_TRUE(Start()) << Log();
  auto set = [&](uint8_t b, const std::vector<uint8_t>& entries, uint16_t k) {
    const std::vector<uint8_t> data = Payload().u16(k).u8(b).bytes(entries);
    return CallAdmin(100, Payload().u16(31).u8(40).bytes(Inst()).u16(static_cast<uint16_t>(data.size())).bytes(data));
  };
  auto get = [&](uint8_t flag, const std::vector<uint16_t>& ids) {
    Payload p;
    p.u16(31).u8(30).bytes(Inst()).u16(static_cast<uint16_t>(ids.size())).u8(flag);
    for (uint16_t id : ids) p.u16(id);
    return CallAdmin(110, p);
  };
  const std::string dirA = m_dir.File("logsA"), dirB = m_dir.File("logsB");
  // Stored (B = 0): two texts, the first without its zero, then a number.
  Payload entries;
  entries.u16(40).u8(10).bytes(std::vector<uint8_t>(dirA.begin(), dirA.end()));
  entries.u16(40).u8(10).bytes(std::vector<uint8_t>(dirB.begin(), dirB.end()));
  entries.u16(20).u8(40).u32(7).u16(70).u8(30).u16(25).u16(50).u8(20).u8(0);
  AdminReply reply = set(0, entries, 5);
  ASSERT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(AdminText("RedirectLogBaseDir"), dirB);
  EXPECT_EQ(g_tas.settings.redirectLogBaseDir, dirB);
  EXPECT_EQ(AdminNumber("EngineMaxRestarts"), 7u);
  EXPECT_EQ(AdminNumber("HeartbeatInterval"), 25u);
  for (unsigned n = 0; n < 3; ++n) EXPECT_EQ(Engine(n)->GetNewConsole(false), 0u) << n;
  // Running only (B = 1): the stored value stays, the reports differ.
  reply = set(1, Payload().u16(20).u8(40).u32(9), 1);
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(g_tas.settings.maxRestarts, 9u);
  EXPECT_EQ(AdminNumber("EngineMaxRestarts"), 7u);
  EXPECT_EQ(get(1, {20}).data, Payload().u16(5).u8(40).u32(9).get());
  EXPECT_EQ(get(0, {20}).data, Payload().u16(5).u8(40).u32(7).get());

  // The report of 10, 40 and 30: each tag and value.
  const AdminReply report = get(1, {10, 40, 30});
  ASSERT_EQ(report.status, 0) << report.text;
  EXPECT_EQ(report.data, Payload()
                             .u16(static_cast<uint16_t>(5 + 2 + dirB.size() + 2))
                             .u8(40)
                             .u32(g_tas.settings.connRetries)
                             .u8(10)
                             .text(dirB)
                             .u8(20)
                             .u8(static_cast<uint8_t>(g_tas.settings.autoStart))
                             .get());
  EXPECT_EQ(get(1, {}).data, Payload().u16(0).get());
  reply = get(1, {10, 80});
  EXPECT_EQ(reply.status, 1);
  EXPECT_EQ(reply.text, "");

  // A log directory of 511 characters is taken, 512 are not; an entry of
  // the wrong tag stops the loop, the entries before it stay.
  const std::string longest = "/" + std::string(510, 'd');
  reply = set(0, Payload().u16(40).u8(10).text(longest), 1);
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(AdminText("RedirectLogBaseDir"), longest);
  const std::string bad = GXMsgText(g_tas.msgDB.get(), MSG_TAS_BAD_PARAMETER, "SETPARAMS");
  EXPECT_EQ(set(0, Payload().u16(40).u8(10).text(longest + "d"), 1).text, bad);
  EXPECT_EQ(AdminText("RedirectLogBaseDir"), longest);
  reply = set(0, Payload().u16(10).u8(40).u32(33).u16(30).u8(40).u32(1).u16(20).u8(40).u32(44), 3);
  EXPECT_EQ(reply.text, bad);
  EXPECT_EQ(AdminNumber("EngineConnRetries"), 33u);
  EXPECT_EQ(g_tas.settings.maxRestarts, 9u);
  EXPECT_EQ(set(0, Payload().u16(99).u8(40).u32(1), 1).text, bad);
  EXPECT_EQ(set(0, Payload().u16(10).u8(40).u16(1), 1).text, Text(MSG_TAS_SHORT_REQUEST));
  EXPECT_EQ(CallAdmin(100, Payload().u16(31).u8(10)).text,
            GXMsgText(g_tas.msgDB.get(), MSG_TAS_TARGET_CODE, 10ul, "SETPARAMS"));

  // SPECCMD 510 on module 31: success and count 0; another sub-command fails.
  reply = CallAdmin(150, Payload().u16(31).u16(510).u8(30).bytes(Inst()));
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(reply.data, Payload().u16(0).get());
  EXPECT_EQ(CallAdmin(151, Payload().u16(31).u16(5).u8(30).bytes(Inst())).text,
            GXMsgText(g_tas.msgDB.get(), MSG_TAS_BAD_PARAMETER, "SPECCMDEXT"));
  EXPECT_TRUE(Received(0, 150).empty());
}

TEST_F(ModuleCommandsTest, WholeBranchesReadAndWritten) {
  std::ostringstream more;
  more << "[" << kRoot << "\\CCS0\\A]\nPort = \"9000\"\n"
       << "[" << kRoot << "\\CCS0\\B\\S0]\n[" << kRoot << "\\CCS0\\B\\S1]\nN = 5\n[" << kRoot << "\\CCS0\\Big]\n";
  for (int i = 0; i < 1100; ++i) more << "V" << i << " = \"" << std::string(180, 'x') << "\"\n";
  ASSERT_TRUE(Start({""}, more.str())) << Log();
  auto mget = [&](const std::string& path) { return CallAdmin(260, Payload().bytes(Inst()).text(path)); };
  auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
  auto withZero = [](const std::string& text) {
    std::vector<uint8_t> v(text.begin(), text.end());
    v.push_back(0);
    return v;
  };

  AdminReply reply = mget("A");
  EXPECT_EQ(reply.id, 0u);
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.data, Payload().bytes(bytes("1t")).u16(0).u16(0xFFFF).text("Port").bytes(bytes("!")).text("9000")
                            .bytes(bytes(";;")).get());
  reply = mget("B");
  EXPECT_EQ(reply.data, Payload()
                            .bytes(bytes("1k"))
                            .u32(0).u16(0xFFFF).text("S0").bytes(bytes(";k"))
                            .u32(0x00000100).u16(0xFFFF).text("S1").bytes(bytes(";n"))
                            .u32(0x00000100).u16(0xFFFF).text("N").bytes(bytes("!")).text("5").bytes(bytes(";;"))
                            .get());
  struct Case {
    const char* what;
    std::vector<uint8_t> payload;
    uint8_t status;
    std::string text;
    std::vector<uint8_t> data;
  };
  const std::vector<Case> cases = {
      {"a path that does not exist", Payload().bytes(Inst()).text("Nope"), 0, "", withZero(Text(MSG_TAS_CONFIG_NO_KEY))},
      {"a branch over the limit", Payload().bytes(Inst()).text("Big"), 0, "", withZero(Text(MSG_TAS_CONFIG_TOO_LARGE))},
      {"too short for an instance", Payload().u32(kLoopbackAddress), 1, "", {}},
      {"an instance nobody runs", Payload().bytes(Unknown()).text("A"), 1, "", {}},
      {"a path without its zero", Payload().bytes(Inst()).bytes(bytes("A")), 1, Text(MSG_TAS_SHORT_REQUEST), {}},
  };
  for (const Case& c : cases) {
    reply = CallAdmin(260, c.payload);
    EXPECT_EQ(reply.id, 0u) << c.what;
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_EQ(reply.text, c.text) << c.what;
    EXPECT_EQ(reply.data, c.data) << c.what;
  }
  EXPECT_EQ(Count({Id(MSG_TAS_CONFIG_NO_KEY_LOG), "Nope"}), 1u);
  EXPECT_EQ(Count({Id(MSG_TAS_CONFIG_TOO_LARGE_LOG)}), 1u);

  // Records: a text, a number read as far as its digits, a deletion, one
  // below the version key, one below the product key, a number over 32
  // bits (refused), and the last without its ";".
  const std::string records = std::string("tX\\Y!Name!hello\0;", 17) + std::string("nX\\Y!Num!12ab\0;", 15) +
                              std::string("dA!Port!\0;", 10) + std::string("t#Fx!V!1\0;", 10) +
                              std::string("n$Gx!W!-2\0;", 11) + std::string("nX\\Y!Big!4294967296\0;", 21) +
                              std::string("tX\\Y!Last!z\0", 12);
  reply = CallAdmin(250, Payload().bytes(Inst()).bytes(bytes(records)));
  EXPECT_EQ(reply.id, 0u);
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.data, withZero(Text(MSG_TAS_CONFIG_WRITTEN)));
  auto text = [](const std::string& path, const char* name) {
    GXPtr<IGXGDSKey> key;
    std::string value = "(none)";
    if (GXGDSOpenKey(path.c_str(), key.put()) == GX_OK) GXGDSGetKeyValueText(key.get(), name, &value);
    return value;
  };
  auto number = [](const std::string& path, const char* name) {
    GXPtr<IGXGDSKey> key;
    unsigned long value = 0xDEAD;
    if (GXGDSOpenKey(path.c_str(), key.put()) == GX_OK) GXGDSGetKeyValueLong(key.get(), name, &value);
    return value;
  };
  const std::string instance = std::string(kRoot) + "\\CCS0";
  EXPECT_EQ(text(instance + "\\X\\Y", "Name"), "hello");
  EXPECT_EQ(number(instance + "\\X\\Y", "Num"), 12u);
  EXPECT_EQ(text(instance + "\\A", "Port"), "(none)");
  EXPECT_EQ(text(std::string(kRoot) + "\\Fx", "V"), "1");
  EXPECT_EQ(number("SOFTWARE\\Brevanta\\Application Server\\Gx", "W"), 0xFFFFFFFEu);
  EXPECT_EQ(number(instance + "\\X\\Y", "Big"), 0xDEADu);
  EXPECT_EQ(text(instance + "\\X\\Y", "Last"), "z");
  EXPECT_EQ(Count({Id(MSG_TAS_CONFIG_RECORD)}), 2u) << "the number over 32 bits and the missing \";\"\n" << Log();
  // Too short, or an unknown instance: status 1, no text.
  EXPECT_EQ(CallAdmin(250, Payload().u32(1)).status, 1);
  EXPECT_EQ(CallAdmin(250, Payload().bytes(Unknown())).status, 1);
}

TEST_F(ModuleCommandsTest, OneNumberOfAnEngine) {
  ASSERT_TRUE(Start({"", "", "fail-module"})) << Log();
  GXPtr<GXEng> one = Engine(1), two = Engine(2);
  uint32_t value = 0;
  EXPECT_EQ(one->GetStatistics(11, 20, value), GX_OK);
  EXPECT_EQ(value, 1020u);
  EXPECT_EQ(one->GetConfigurationParam(11, 5, value), GX_OK);
  EXPECT_EQ(value, 51u);
  uint8_t small = 7;
  EXPECT_NE(one->GetConfigurationParam(11, 5, small), GX_OK) << "tag 40 to an 8-bit read";
  EXPECT_EQ(small, 7);
  EXPECT_EQ(one->SetConfigurationParam(11, 6, uint8_t{3}), GX_OK);
  EXPECT_EQ(one->SetConfigurationParam(11, 6, "ab", 3), GX_OK);
  EXPECT_EQ(Received(1, 100), (std::vector<std::string>{"000b3c" + Address(1) + "000700010000061403",
                                                        "000b3c" + Address(1) + "000900010000060a616200"}));
  // A failure status, and an engine without a connection: the value stays.
  value = 5;
  EXPECT_NE(two->GetStatistics(11, 20, value), GX_OK);
  EXPECT_NE(two->SetConfigurationParam(11, 6, uint32_t{1}), GX_OK);
  char status[64];
  one->RunStatus(kRunStop, status, sizeof status);
  EXPECT_NE(one->GetStatistics(11, 20, value), GX_OK);
  EXPECT_EQ(value, 5u);
}

}  // namespace
}  // namespace gx::tas::test
