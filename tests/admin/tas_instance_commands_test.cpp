// The commands on server instances and engines (30-80) over fake engines,
// through the request frame of tas_core in this process: what each replies,
// what the engines receive, and the configuration they leave.
#include "forwarding.h"
#include "tas_engines_support.h"
#include "tas_requests_support.h"

namespace gx::tas::test {
namespace {

// The tests share one pattern: Start activates instance CCS0 with fake engines, CallAdmin sends a
// numbered command with a hand-built payload, and the outcome is checked in the reply bytes or
// text, in the engines' own state and logs, and in the configuration keys read back below CCS0.
// The steps inside a test build on each other, because the instance and its keys keep what earlier
// commands did, so moving a step changes what later ones must expect.
class InstanceCommandsTest : public TasEnginesTest {
 protected:
  void SetUp() override {
    TasEnginesTest::SetUp();
    Engines(FAKE_ENGINE_PATH);
  }
  // Engine 0 (txs, the main engine), engine 1 (tcs), and `more` engines.
  bool Start(std::vector<EngineEntry> engines = {}, const std::string& more = "") {
    // An empty list stands for the default pair. A test that passes its own list must keep engine
    // 0 in it, because the configuration names "0" as the main engine and Id() uses its port.
    if (engines.empty()) engines = {{0, 0}, {1, 3000}};
    if (!Activate(Conf(engines, "0", {}, more))) return false;
    // Each listed engine has to connect within 30 s, so an entry that is configured as disabled
    // would make Start return false. The lookup is repeated inside the wait, and a null engine
    // counts as not yet there.
    for (const EngineEntry& e : engines)
      if (!WaitFor([&] { GXPtr<GXEng> g = Engine(e.number); return g && g->Connected(); }, 30s)) return false;
    return true;
  }
  // Requests name an instance by address and main port, two 32-bit fields. Id() is this server's
  // own instance; the tests change the port to name one that nobody runs.
  Payload Id() { return std::move(Payload().u32(kLoopbackAddress).u32(PortOf(0))); }
  std::string Text(unsigned long id) { return GXMsgText(g_tas.msgDB.get(), id); }
  bool HasKey(const std::string& below) {
    GXPtr<IGXGDSKey> key;
    return GXGDSOpenKey((std::string(kRoot) + "\\CCS0\\" + below).c_str(), key.put()) == GX_OK && key;
  }
  // A key that cannot be opened gives 0xFFFFFFFF, so a check for a stored 0, as with Disable or
  // AdminMode, cannot pass merely because the key is missing.
  unsigned long Number(const std::string& key, const char* name) {
    GXPtr<IGXGDSKey> k;
    unsigned long value = 0xFFFFFFFF;
    if (GXGDSOpenKey((std::string(kRoot) + "\\CCS0\\" + key).c_str(), k.put()) == GX_OK)
      GXGDSGetKeyValueLong(k.get(), name, &value);
    return value;
  }
  // A key that cannot be opened gives the empty string, so only a comparison with a non-empty text
  // proves that the key was written.
  std::string TextValue(const std::string& key, const char* name) {
    GXPtr<IGXGDSKey> k;
    std::string value;
    if (GXGDSOpenKey((std::string(kRoot) + "\\CCS0\\" + key).c_str(), k.put()) == GX_OK)
      GXGDSGetKeyValueText(k.get(), name, &value);
    return value;
  }
  // The engine numbers of an ADDENG reply.
  static std::vector<uint16_t> Added(const AdminReply& reply) {
    std::vector<uint16_t> numbers;
    // The first two bytes are skipped and the numbers start at offset 2: a reply of six bytes
    // gives two numbers, from offsets 2 and 4. A single byte left at the end is ignored, and a
    // reply shorter than four bytes gives an empty list.
    for (size_t at = 2; at + 2 <= reply.data.size(); at += 2) numbers.push_back(gx::be::get16(reply.data.data() + at));
    return numbers;
  }
  static constexpr uint32_t kLoopbackAddress = 0x7F000001;
};

TEST_F(InstanceCommandsTest, WhichRequestsAreLocal) {
  ASSERT_TRUE(Start()) << Log();
  const uint32_t port = PortOf(0);
  // The port is a parameter so that port + 1 can stand for an instance this server does not run.
  auto id = [&](uint32_t p) { return Payload().u32(kLoopbackAddress).u32(p).get(); };
  struct Case {
    uint16_t command;
    std::vector<uint8_t> payload;
    bool local;
  };
  // Where a row carries a scope byte, 20 is local even with a foreign identifier and 10 is not
  // local even with this server's own. For 90 and 150 a scope of 30 leaves the decision to the
  // identifier, but 151 is local with a foreign one. The scope is not always the first byte: in 40
  // it follows the operation, and in 110 and 150 it follows 16-bit fields. In 70 the leading 70 is
  // the operation, so only the identifier decides.
  const std::vector<Case> cases = {
      {30, Payload().u8(20), true},
      {30, Payload().u8(10), false},
      {50, Payload().u8(10), false},
      {40, Payload().u8(30).u8(20), true},
      {40, Payload().u8(20).u8(10), false},
      {60, id(port), true},
      {60, id(port + 1), false},
      {80, id(port + 1), false},
      {260, id(port), true},
      {70, Payload().u8(70).bytes(id(port)), true},
      {70, Payload().u8(70).bytes(id(port + 1)), false},
      {90, Payload().u8(20).bytes(id(port + 1)), true},
      {90, Payload().u8(10).bytes(id(port)), false},
      {90, Payload().u8(30).bytes(id(port)), true},
      {90, Payload().u8(30).bytes(id(port + 1)), false},
      {110, Payload().u16(11).u8(60).bytes(id(port + 1)), false},
      {110, Payload().u16(11).u8(20).bytes(id(port + 1)), true},
      {140, Payload().u16(11).u8(10).bytes(id(port)), false},
      {150, Payload().u16(4).u16(530).u8(30).bytes(id(port)), true},
      {150, Payload().u16(4).u16(530).u8(30).bytes(id(port + 1)), false},
      {150, Payload().u16(4).u16(530).u8(10).bytes(id(port)), false},
      {151, Payload().u16(4).u16(530).u8(30).bytes(id(port + 1)), true},
      {71, id(port + 1), true},
      {10, {}, true},
  };
  for (const Case& c : cases) {
    // IsLocalReq gets the whole message, so 24 bytes go ahead of the payload to put it at its
    // offset. They can stay zero because the command is passed in the first argument. The row
    // without a payload therefore tests a message of exactly 24 bytes.
    std::vector<uint8_t> message(24, 0);
    message.insert(message.end(), c.payload.begin(), c.payload.end());
    EXPECT_EQ(IsLocalReq(0x04000000u | c.command, message.data(), message.size()), c.local) << c.command;
  }
}

TEST_F(InstanceCommandsTest, InstanceListAndRunStatus) {
  // The name of the value below ClusterName, here Blue, is what the list must return as the text
  // after "ClusterName".
  ASSERT_TRUE(Start({}, "[" + std::string(kRoot) + "\\CCS0\\ClusterName]\nBlue = 1\n")) << Log();
  // With a single server running, asking the cluster (10) must give the same bytes as asking this
  // server alone (20).
  for (uint8_t scope : {uint8_t{20}, uint8_t{10}}) {
    const AdminReply list = CallAdmin(30, Payload().u8(scope));
    ASSERT_EQ(list.status, 0) << list.text;
    const std::vector<uint8_t> expected = Payload()
                                              .u16(1)
                                              .u32(kLoopbackAddress)
                                              .u32(PortOf(0))
                                              .u16(1)
                                              .text("ClusterName")
                                              .u8(10)
                                              .text("Blue");
    EXPECT_EQ(list.data, expected);
  }
  EXPECT_EQ(CallAdmin(30, {}).text, Text(MSG_TAS_SHORT_REQUEST));

  // Stop, then start, of CCS0 named by its identifier.
  GXPtr<GXEng> one = Engine(1);
  struct Step {
    uint8_t operation;
    unsigned long text;
    bool connected;
  };
  // The stop has to come first: the start then finds disconnected engines to bring back, and it
  // leaves the instance running for the status query after the loop.
  for (const Step& step : {Step{10, MSG_TAS_TEXT_INSTANCE_STOPPED, false}, Step{30, MSG_TAS_TEXT_INSTANCE_STARTED, true}}) {
    const AdminReply reply = CallAdmin(40, Payload().u8(step.operation).u8(20).u16(1).bytes(Id()));
    ASSERT_EQ(reply.status, 0) << reply.text;
    const std::vector<uint8_t> expected =
        Payload().u16(1).u32(kLoopbackAddress).u32(PortOf(0)).text(Text(step.text));
    EXPECT_EQ(reply.data, expected) << int(step.operation);
    EXPECT_EQ(one->Connected(), step.connected);
  }
  // All instances (N = 0): the status of each.
  const AdminReply all = CallAdmin(40, Payload().u8(70).u8(20).u16(0));
  EXPECT_EQ(all.data, Payload().u16(1).u32(kLoopbackAddress).u32(PortOf(0)).text(Text(MSG_TAS_TEXT_INSTANCE_RUNNING)).get());
  // An instance nobody runs: with the cluster nothing to report; with this
  // server alone a failure.
  const Payload unknown = std::move(Payload().u32(kLoopbackAddress).u32(PortOf(0) + 1));
  const AdminReply cluster = CallAdmin(40, Payload().u8(70).u8(10).u16(1).bytes(unknown));
  EXPECT_EQ(cluster.status, 0);
  EXPECT_EQ(cluster.data, Payload().u16(0).get());
  const AdminReply here = CallAdmin(40, Payload().u8(70).u8(20).u16(1).bytes(unknown));
  EXPECT_EQ(here.status, 1);
  EXPECT_EQ(here.text, GXMsgText(g_tas.msgDB.get(), MSG_TAS_INSTANCE_UNKNOWN,
                                 static_cast<unsigned long>(kLoopbackAddress), static_cast<unsigned long>(PortOf(0) + 1),
                                 20ul, "RUNSTATUSTES"));
  // Counts that run past the payload.
  EXPECT_EQ(CallAdmin(40, Payload().u8(70).u8(20).u16(2).bytes(Id())).text, Text(MSG_TAS_SHORT_REQUEST));
}

TEST_F(InstanceCommandsTest, EngineListAndRunStatus) {
  ASSERT_TRUE(Start()) << Log();
  const AdminReply list = CallAdmin(60, Id());
  ASSERT_EQ(list.status, 0) << list.text;
  // After the count, each engine has a kind byte, its port and its number. The kinds here are not
  // those ADDENG takes: an engine of type 3000 is listed as 30 but is added with 40.
  EXPECT_EQ(list.data, Payload().u16(2).u8(10).u32(PortOf(0)).u16(0).u8(30).u32(PortOf(1)).u16(1).get());
  EXPECT_EQ(CallAdmin(60, Payload().u32(kLoopbackAddress).u32(1)).status, 1) << "an instance nobody runs";

  // Three numbers, one without an engine: the count 3 and two texts.
  uint16_t count = 0;
  // The count repeats how many numbers were asked, not how many texts follow. Number 7 leaves no
  // empty text in its place, so the position of a text does not tell which engine it belongs to.
  AdminReply status = CallAdmin(70, Payload().u8(70).bytes(Id()).u16(3).u16(0).u16(7).u16(1));
  EXPECT_EQ(CountedTexts(status.data, &count),
            (std::vector<std::string>{Text(MSG_TAS_TEXT_STATUS_RUNNING), Text(MSG_TAS_TEXT_STATUS_RUNNING)}));
  EXPECT_EQ(count, 3);
  // Disable keeps engine 1 running, the status says so, enable again.
  GXPtr<GXEng> one = Engine(1);
  // Taken once before the steps, so the check in the loop also shows that no step replaced the
  // process.
  const pid_t pid = one->LaunchPid();
  struct Step {
    uint8_t operation;
    unsigned long text;
  };
  // Each status step checks the state left by the step before it. The sequence ends enabled, which
  // is why the key must hold 0 afterwards.
  for (const Step& step : {Step{60, MSG_TAS_TEXT_DISABLED}, Step{70, MSG_TAS_TEXT_STATUS_DISABLED},
                           Step{50, MSG_TAS_TEXT_ENABLED}, Step{70, MSG_TAS_TEXT_STATUS_RUNNING}}) {
    status = CallAdmin(70, Payload().u8(step.operation).bytes(Id()).u16(1).u16(1));
    EXPECT_EQ(CountedTexts(status.data, &count), std::vector<std::string>{Text(step.text)}) << int(step.operation);
    EXPECT_TRUE(Alive(pid) && one->Connected()) << int(step.operation);
  }
  EXPECT_EQ(Number("ENG\\1", "Disable"), 0u);
  // N = 0 acts on every engine in any state: a stop of all, then a start
  // of all brings the stopped ones back.
  status = CallAdmin(70, Payload().u8(10).bytes(Id()).u16(0));
  EXPECT_EQ(CountedTexts(status.data, &count).size(), 2u);
  EXPECT_FALSE(one->Connected());
  status = CallAdmin(70, Payload().u8(30).bytes(Id()).u16(0));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(CountedTexts(status.data, &count),
            (std::vector<std::string>{Text(MSG_TAS_TEXT_ENGINE_STARTED), Text(MSG_TAS_TEXT_ENGINE_STARTED)}));
  EXPECT_TRUE(one->Connected() && Engine(0)->Connected());
  // An instance nobody runs: status 0, the count asked and no texts.
  status = CallAdmin(70, Payload().u8(70).u32(kLoopbackAddress).u32(1).u16(2).u16(0).u16(1));
  // Command 60 fails with status 1 for the same identifier, so a caller of 70 has to notice the
  // missing texts instead of relying on the status.
  EXPECT_EQ(status.status, 0);
  EXPECT_EQ(status.data, Payload().u16(2).get());
  EXPECT_EQ(CallAdmin(70, Payload().u8(70).bytes(Id()).u16(2).u16(0)).text, Text(MSG_TAS_SHORT_REQUEST));
}

TEST_F(InstanceCommandsTest, ReinitialisationReachesEveryEngine) {
  ASSERT_TRUE(Start()) << Log();
  // The whole log is read again on each call and lines only add up, so back() gives the latest
  // request and an unchanged size() shows that an engine received nothing new. The offset 9 is the
  // length of ": reinit ".
  auto reinits = [&](const char* exe, unsigned n) {
    std::vector<std::string> lines;
    for (const std::string& line : gx::engine::test::Lines(EngineLog(exe, n))) {
      const size_t at = line.find(": reinit ");
      if (at != std::string::npos) lines.push_back(line.substr(at + 9));
    }
    return lines;
  };
  // REINITENG, N = 0 and L = 0: each engine, an empty module list.
  AdminReply reply = CallAdmin(80, Payload().bytes(Id()).u16(0).u16(0));
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(reinits("txs", 0), std::vector<std::string>{"engine 0 modules "});
  EXPECT_EQ(reinits("tcs", 1), std::vector<std::string>{"engine 1 modules "});
  // REINITENG of engine 1 alone, and a number without an engine.
  reply = CallAdmin(80, Payload().bytes(Id()).u16(2).u16(1).u16(1).u16(9).u16(21));
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(reinits("tcs", 1).back(), "engine 1 modules 21,");
  EXPECT_EQ(reinits("txs", 0).size(), 1u);
  // REINITTES of every local instance with two modules.
  reply = CallAdmin(50, Payload().u8(20).u16(0).u16(2).u16(11).u16(21));
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(reinits("txs", 0).back(), "engine 0 modules 11,21,");
  EXPECT_EQ(reinits("tcs", 1).back(), "engine 1 modules 11,21,");
  // Named, once, by its identifier; an unknown one is no target.
  reply = CallAdmin(50, Payload().u8(20).u16(1).u16(1).bytes(Id()).u16(5));
  EXPECT_EQ(reinits("tcs", 1).back(), "engine 1 modules 5,");
  reply = CallAdmin(50, Payload().u8(20).u16(1).u16(0).u32(kLoopbackAddress).u32(1));
  EXPECT_EQ(reply.status, 1);
  EXPECT_EQ(reply.text, GXMsgText(g_tas.msgDB.get(), MSG_TAS_NONE_FOUND, 2ul));
  EXPECT_EQ(CallAdmin(50, Payload().u8(20).u16(0).u16(3).u16(1)).text, Text(MSG_TAS_SHORT_REQUEST));
}

TEST_F(InstanceCommandsTest, EnginesAddedAndRemoved) {
  // Engines 0, 1 and 3: the next is 4, the gap is not reused.
  ASSERT_TRUE(Start({{0, 0}, {1, 3000}, {3, 3000}})) << Log();
  const uint16_t newPort = FreePort();
  // A value list is a count followed by a name, a type tag and the value for each entry. Tag 10
  // carries a text, 20 one byte and 30 two bytes; Weight and Small are both read back as numbers
  // from the new key.
  const std::vector<uint8_t> values = Payload().u16(3).text("FakeMode").u8(10).text("").text("Weight").u8(30).u16(7)
                                          .text("Small").u8(20).u8(9);
  // An entry is the port, the kind, a disable byte and the value list. The disable byte is 0 here,
  // so the engine is also launched; the later entry with 1 ends up with Disable = 1 in its key.
  AdminReply reply = CallAdmin(71, Payload().bytes(Id()).u16(1).u32(newPort).u8(40).u8(0).bytes(values));
  ASSERT_EQ(reply.status, 0) << reply.text << Log();
  EXPECT_EQ(Added(reply), std::vector<uint16_t>{4});
  GXPtr<GXEng> four = Engine(4);
  ASSERT_TRUE(four);
  EXPECT_EQ(four->Type(), 3000u) << "kind 40 is a C++ engine";
  EXPECT_TRUE(four->Connected() && four->LaunchPid() > 0);
  EXPECT_TRUE(WaitFor([&] { return g_tas.monitor->Watches(four.get()); }, 10s));
  EXPECT_NE(EngineLog("tcs", 4).find("started CCS0 4"), std::string::npos);
  EXPECT_EQ(Number("ENG\\4", "Port"), newPort);
  EXPECT_EQ(Number("ENG\\4", "ID"), 3000u);
  EXPECT_EQ(Number("ENG\\4", "Weight"), 7u);
  EXPECT_EQ(Number("ENG\\4", "Small"), 9u);
  EXPECT_EQ(TextValue("ENG\\4", "Host"), "127.0.0.1");
  // Saved while the engine still runs, because the engine can no longer be looked up by its number
  // after the removal and the end of its process has to be checked by pid.
  const pid_t fourPid = four->LaunchPid();

  // Removed: the process stopped, the key gone. The main engine stays.
  reply = CallAdmin(72, Payload().bytes(Id()).u16(2).u16(4).u16(3));
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_TRUE(WaitFor([&] { return !Alive(fourPid); }, 10s));
  EXPECT_FALSE(HasKey("ENG\\4"));
  EXPECT_FALSE(HasKey("ENG\\3"));
  EXPECT_FALSE(Engine(4));
  // The refusal has to come before anything is stopped: engine 0 must still be connected
  // afterwards. A number without an engine fails with a different code, which tells the two cases
  // apart.
  reply = CallAdmin(72, Payload().bytes(Id()).u16(1).u16(0));
  EXPECT_EQ(reply.status, 1);
  EXPECT_EQ(reply.text, GXMsgText(g_tas.msgDB.get(), MSG_TAS_REMOVE_ENGINE_FAILED, GXE_TAS_REFUSED));
  EXPECT_TRUE(Engine(0)->Connected());
  EXPECT_EQ(CallAdmin(72, Payload().bytes(Id()).u16(1).u16(9)).text,
            GXMsgText(g_tas.msgDB.get(), MSG_TAS_REMOVE_ENGINE_FAILED, GXE_TAS_NO_ENGINE));

  // With 0 and 1 left the next is 2. The second entry's value list is
  // malformed (an unknown tag): the first stays added, the second writes
  // nothing.
  const uint16_t second = FreePort();
  // Entries are applied one after the other and are not undone. The first has no values and
  // becomes engine 2; the second fails on tag 99, so the request reports a failure although an
  // engine was added. A caller has to list the engines to learn what remains.
  reply = CallAdmin(71, Payload().bytes(Id()).u16(2).u32(FreePort()).u8(40).u8(1).u16(0)
                            .u32(second).u8(40).u8(1).u16(1).text("X").u8(99).u8(1));
  EXPECT_EQ(reply.status, 1);
  EXPECT_EQ(reply.text, GXMsgText(g_tas.msgDB.get(), MSG_TAS_ADD_ENGINE_FAILED, GXE_TAS_REFUSED));
  EXPECT_TRUE(HasKey("ENG\\2"));
  EXPECT_EQ(Number("ENG\\2", "Disable"), 1u);
  EXPECT_FALSE(HasKey("ENG\\3"));
  // A port clash writes nothing.
  reply = CallAdmin(71, Payload().bytes(Id()).u16(1).u32(PortOf(1)).u8(40).u8(1).u16(0));
  EXPECT_EQ(reply.text, GXMsgText(g_tas.msgDB.get(), MSG_TAS_ADD_ENGINE_FAILED, GXE_TAS_REFUSED));
  // The next free number is 3, so a missing ENG\3 is the proof that nothing was written, here and
  // in the next case.
  EXPECT_FALSE(HasKey("ENG\\3"));
  // Entries that run past the payload: nothing done.
  reply = CallAdmin(71, Payload().bytes(Id()).u16(2).u32(FreePort()).u8(40).u8(1).u16(0));
  EXPECT_EQ(reply.text, Text(MSG_TAS_SHORT_REQUEST));
  EXPECT_FALSE(HasKey("ENG\\3"));
  // An instance nobody runs.
  reply = CallAdmin(71, Payload().u32(kLoopbackAddress).u32(1).u16(0));
  EXPECT_EQ(reply.text, GXMsgText(g_tas.msgDB.get(), MSG_TAS_NO_PEER_RUNS, static_cast<unsigned long>(kLoopbackAddress),
                                  1ul, "ADDENG"));
}

TEST_F(InstanceCommandsTest, AJavaEngineGetsItsLogVolume) {
  const std::string txn = m_dir.File("txn"), mirror = m_dir.File("mirror");
  // The template has to be in place before the engine is added, because its contents are expected
  // in the new engine's directory.
  std::ofstream(m_dir.File("bin/logVol")) << "volume template";
  ASSERT_TRUE(Start({}, "[" + std::string(kRoot) + "\\CCS0\\TXNMGR]\nDirectoryRoot = \"" + txn +
                            "\"\nMirrorDirectoryRoot = \"" + mirror + "\"\n"))
      << Log();
  const AdminReply reply = CallAdmin(71, Payload().bytes(Id()).u16(1).u32(FreePort()).u8(20).u8(0).u16(0));
  ASSERT_EQ(reply.status, 0) << reply.text << Log();
  EXPECT_EQ(Added(reply), std::vector<uint16_t>{2});
  // The directory takes the new engine's number, ENG2 below DirectoryRoot, and the mirror root
  // gets a directory of the same name.
  EXPECT_EQ(ReadFile(txn + "/ENG2/logVol"), "volume template");
  EXPECT_TRUE(std::filesystem::is_directory(mirror + "/ENG2"));
  EXPECT_EQ(Number("TXNMGR\\ENG2", "LogVolumeSize"), 1000u);
  EXPECT_EQ(Number("TXNMGR\\ENG2", "AdminMode"), 0u);
  EXPECT_EQ(Number("TXNMGR\\ENG2", "IsRawPartition"), 0u);
  EXPECT_EQ(Number("TXNMGR\\ENG2", "LogVolumeOffset"), 0u);
  EXPECT_EQ(TextValue("TXNMGR\\ENG2", "LogVolumeDiskName"), txn + "/ENG2/logVol");
  // Kind 20 in the request is stored as type 1000.
  EXPECT_EQ(Number("ENG\\2", "ID"), 1000u);
  EXPECT_TRUE(Engine(2)->Connected()) << "tjs runs";
}

TEST_F(InstanceCommandsTest, ComponentFlagMessages) {
  // The mode goes to engine 0. The same two messages must reach it in both passes; only the result
  // of the query differs.
  for (const std::string mode : {"", "flags-other-host"}) {
    ASSERT_TRUE(Start({{0, 0, 0, 0, mode}, {1, 3000}})) << Log();
    // All sixteen bytes differ, so a swapped byte order in any field would show up in the logged
    // class id.
    const GUID id{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    // The address is passed as 0, yet the messages are expected to carry 7f000001, the instance's
    // own address.
    Instance()->SetAppLogicFlags(0, PortOf(0), id, 1, 1);
    // Preset to 7, a value that was not set, so that reading 1 back proves the call filled them
    // in.
    uint32_t enabled = 7, sticky = 7;
    const HRESULT hr = Instance()->GetAppLogicFlags(0, PortOf(0), id, &enabled, &sticky);
    // Eight hexadecimal digits and the terminating null. With the address in front, the instance
    // takes 16 digits in each message.
    char port[9];
    std::snprintf(port, sizeof port, "%08x", PortOf(0));
    const std::string instance = std::string("7f000001") + port;
    const std::string classId = "0102030405060708090a0b0c0d0e0f10";
    const std::string set = "00020208" "1e" + instance + "00000022" "14" + classId + "0001" + instance + "00000011" "0000" "00";
    const std::string get = "000201fe" "1e" + instance + "00000012" + classId + "0000";
    std::vector<std::string> sent;
    for (const std::string& line : gx::engine::test::Lines(EngineLog("txs", 0))) {
      const size_t at = line.find(": binder ");
      if (at != std::string::npos) sent.push_back(line.substr(at + 9));
    }
    // The whole list is compared, so an extra message or the query ahead of the setting would fail
    // too.
    EXPECT_EQ(sent, (std::vector<std::string>{set, get}));
    if (mode.empty()) {
      EXPECT_EQ(hr, GX_OK);
      EXPECT_EQ(enabled, 1u);
      EXPECT_EQ(sticky, 1u);
    } else {
      EXPECT_EQ(hr, GXE_TAS_REFUSED) << "the entry names another host";
    }
    // The highest byte comes first: C0, A8, 01 and 0A are 192, 168, 1 and 10.
    EXPECT_EQ(ConvertHostToString(0xC0A8010A), "192.168.1.10");
    // SetUp runs once per test, not once per pass, so the server is shut down here before the next
    // Start. The logs are removed after that, because the second pass would otherwise find the
    // first pass's messages in engine 0's log and compare four lines with two.
    Shut();
    std::filesystem::remove_all(m_dir.File("logs"));
  }
}

}  // namespace
}  // namespace gx::tas::test
