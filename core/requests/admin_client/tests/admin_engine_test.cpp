// Engine administration end to end: a gxengine process with the protocol
// manager, the request pipeline, the result cache, the administration client
// and a test module, and a test client that holds the installation key and
// talks to it over the connection layer, as the administration server does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "conn_test_support.h"
#include "engine_process.h"
#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "gx/protmgr.h"

namespace {

using gx::conn::test::RecordingCallback;
using gx::conn::test::Side;
using namespace gx::engine::test;

constexpr char kProtMgrId[] = "{6904C100-5062-11CF-96F4-0020AFED9A65}";
constexpr char kReqMgrId[] = "{CE021A00-8B5D-11CF-970C-0020AFED9A65}";
constexpr char kRepositId[] = "{4C52BAE1-5B90-11CF-A87B-0020AFED9A82}";
constexpr char kReqStepsId[] = "{CE021A20-8B5D-11CF-970C-0020AFED9A65}";
constexpr char kSecurityId[] = "{CE021A60-8B5D-11CF-970C-0020AFED9A65}";
constexpr char kAdminCliId[] = "{77ACE694-9B78-1394-8095-0800208055C0}";
constexpr char kTestAdminId[] = "{5A3E0060-1111-2222-3344-556677889960}";
constexpr uint32_t kHost = 0x7F000001;
constexpr uint8_t kKeyByte = 7;  // the test side's key: 32 bytes of 7

// A payload written field by field, big-endian.
struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(uint8_t x) {
    v.push_back(x);
    return *this;
  }
  Bytes& u16(uint16_t x) {
    v.resize(v.size() + 2);
    gx::be::put16(v.data() + v.size() - 2, x);
    return *this;
  }
  Bytes& u32(uint32_t x) {
    v.resize(v.size() + 4);
    gx::be::put32(v.data() + v.size() - 4, x);
    return *this;
  }
  Bytes& raw(const std::string& s) {
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
};

// The 24-byte header the administration server writes, then the payload.
std::string Message(const Bytes& payload) {
  const uint8_t record[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  std::vector<uint8_t> bytes(GXADMIN_HEADER_BYTES);
  unsigned char* cursor = bytes.data();
  GXSetInPrefix(&cursor, record, 1);
  bytes.insert(bytes.end(), payload.v.begin(), payload.v.end());
  return std::string(bytes.begin(), bytes.end());
}

struct Reply {
  bool answered = false;
  uint8_t status = 0xFF;
  std::string text;
  std::string data;  // after the status prefix
};

class AdminEngine {
 public:
  // An engine 0 whose instance's main engine is `mainEngine`.
  explicit AdminEngine(unsigned mainEngine = 0) : m_port(FreePort()) {
    {
      std::ofstream(m_dir.File("gx.key")) << std::string(32, static_cast<char>(kKeyByte));
    }
    chmod(m_dir.File("gx.key").c_str(), 0600);
    const std::string instance = std::string(kServerRoot) + "TEST";
    ConfText()
        .Key(instance)
        .Key(instance + "\\ENG").Text("Main", std::to_string(mainEngine))
        .Key(instance + "\\ENG\\0").Text("Host", "127.0.0.1").Number("Port", m_port).Number("ID", 3000)
        .Key(instance + "\\ENG\\1").Text("Host", "127.0.0.1").Number("Port", m_port + 1).Number("ID", 3001)
        .Key(instance + "\\HTTP").Number("Port", 0)
        .Key(instance + "\\ENGINE")
        .Text("LogFile", Log())
        .Text("LogLevel", "INFO")
        .Text("LibraryDir", GX_TEST_LIB_DIR)
        .Text("ModuleRegistry", GX_MODULE_REGISTRY_FILE)
        .Key(instance + "\\MODULES")
        .Text("1", kProtMgrId).Text("2", kReqMgrId).Text("3", kRepositId).Text("4", kReqStepsId)
        .Text("5", kSecurityId).Text("6", kAdminCliId).Text("7", kTestAdminId)
        .Key("SOFTWARE\\Brevanta\\Application Server\\CONN").Text("KeyFile", m_dir.File("gx.key"))
        .WriteTo(m_dir.File("gx.conf"));
    m_process.Start(m_dir.Path(),
                    {"GX_CONF=" + m_dir.File("gx.conf"), std::string("PATH=") + GX_ENGINE_BIN_DIR + ":/usr/bin:/bin"},
                    "gxengine", {"-cset", "TEST", "-eng", "0"});
  }

  std::string Log() const { return m_dir.File("engine.log"); }
  std::string Dump() const { return "console:\n" + m_process.Console() + "\nlog:\n" + ReadFile(Log()); }
  uint16_t Port() const { return m_port; }
  uint32_t MainPort() const { return m_main; }
  void SetMainPort(uint32_t port) { m_main = port; }

  bool Listening() {
    bool up = false;
    WaitFor(
        [&] {
          std::vector<std::string> log = Lines(ReadFile(Log()));
          up = LineWith(log, {"0x8040000F"}) >= 0 && LineWith(log, {"0x80400020"}) >= 0;
          return !m_process.Running() || up;
        },
        kGenerousWait);
    return up && m_process.Running();
  }

  // Sends one kind-4 message of `command` and waits for its reply (at most
  // `limit`; none came: answered false).
  Reply Send(uint16_t command, const std::string& bytes, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    if (!m_conn) m_conn = m_client.Connect(m_port);
    Reply reply;
    if (!m_conn) return reply;
    auto callback = GXPtr<RecordingCallback>::Adopt(new RecordingCallback());
    callback->AddReq();
    auto buffer = gx::conn::test::BufferOf(bytes);
    if (m_conn->SendBufferRequestCallback(GXProtType(GXPROT_KIND_ADMIN, command), buffer.get(), callback.get(), 0) !=
        GX_OK)
      return reply;
    if (!gx::conn::test::WaitFor([&] { return callback->Finals() > 0; }, limit)) return reply;
    const std::string raw = callback->Final();
    reply.answered = true;
    char text[512] = "";
    const unsigned long prefix = GXCheckOutPrefix(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                                                  &reply.status, text, sizeof text);
    reply.text = text;
    if (prefix) reply.data = raw.substr(prefix);
    return reply;
  }

  // The module head of a module command addressed to this engine (target 60).
  Bytes Head(uint16_t module, int own = -1) const {
    Bytes b;
    b.u16(module);
    if (own >= 0) b.u16(static_cast<uint16_t>(own));
    b.u8(60).u32(kHost).u32(m_main).u16(0);
    return b;
  }

  EngineProcess m_process;

 private:
  TempDir m_dir;
  uint16_t m_port;
  uint32_t m_main = m_port;
  Side m_client{gx::conn::test::KeyOf(kKeyByte), 5};
  GXPtr<IGXConn> m_conn;
};

// This engine's address as replies carry it.
std::string Address(uint32_t port) {
  Bytes b;
  b.u32(kHost).u32(port).u16(0);
  return std::string(b.v.begin(), b.v.end());
}

class AdminEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_engine.Listening()) << m_engine.Dump(); }
  AdminEngine m_engine;
};

TEST_F(AdminEngineTest, MalformedRefusedAndMisaddressedMessagesGetOneFailureEach) {
  const uint32_t port = m_engine.Port();
  std::string badHeader = Message(Bytes().u8(60).u32(kHost).u32(port).u16(0));
  badHeader[3] = 2;
  struct Case {
    const char* what;
    uint16_t command;
    std::string bytes;
    std::string text;  // in the failure text
  };
  const Case cases[] = {
      {"23 bytes", 90, std::string(23, '\0'), "too short"},
      {"command 999", 999, Message(Bytes()), "is not handled"},
      {"header not written by the server", 90, badHeader, "header is not valid"},
      {"other engine number", 90, Message(Bytes().u8(60).u32(kHost).u32(port).u16(4)),
       "Host 2130706433, port " + std::to_string(port) + ", engine 4 of administration command"},
      {"other port", 90, Message(Bytes().u8(30).u32(kHost).u32(port + 7)), "is not this engine"},
      {"target 45", 90, Message(Bytes().u8(45).u32(kHost).u32(port)), "Target 45 of administration command"},
      {"payload ends inside the address", 90, Message(Bytes().u8(60).u32(kHost)), "too short"},
      {"module data longer than sent", 150, Message(m_engine.Head(38, 1).u16(40).raw("only ten b")), "too short"},
      {"stop with sub-command 30", 70, Message(Bytes().u8(30).u32(kHost).u32(port).u16(1).u16(0)), "is not handled"},
      {"stop with engine marker 2", 70, Message(Bytes().u8(10).u32(kHost).u32(port).u16(2).u16(0)), "is not handled"},
      {"module id outside the table", 150, Message(m_engine.Head(99, 1).u16(0)), "administration request failed"},
      {"module that is not loaded", 110, Message(m_engine.Head(54).u16(0).u8(0)), "administration request failed"},
  };
  for (const Case& c : cases) {
    Reply r = m_engine.Send(c.command, c.bytes);
    ASSERT_TRUE(r.answered) << c.what << "\n" << m_engine.Dump();
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
    EXPECT_TRUE(r.data.empty()) << c.what;
  }
  // Command 180 is taken and never answered; the engine goes on serving.
  EXPECT_FALSE(m_engine.Send(180, Message(Bytes()), std::chrono::milliseconds(500)).answered);
  EXPECT_TRUE(m_engine.m_process.Running());
  Reply records = m_engine.Send(90, Message(Bytes().u8(30).u32(kHost).u32(port)));
  EXPECT_EQ(records.status, 0) << records.text;
}

TEST_F(AdminEngineTest, RecordsReinitialisationAndTheReplyFormsOfModuleCommands) {
  const uint32_t port = m_engine.Port();
  const std::string address = Address(port);

  // 90: only the test module has records: one, behind this engine's address.
  Reply records = m_engine.Send(90, Message(Bytes().u8(30).u32(kHost).u32(port)));
  ASSERT_EQ(records.status, 0) << records.text << m_engine.Dump();
  EXPECT_EQ(records.data, std::string("\0\1", 2) + address + "RECORD-38");

  // 80 of the test module, then of every module: the test module reloads twice.
  for (const Bytes& ids : {Bytes().u16(1).u16(0).u16(38), Bytes().u16(0).u16(0)}) {
    Bytes payload = Bytes().u32(kHost).u32(port).u16(1);
    payload.v.insert(payload.v.end(), ids.v.begin(), ids.v.end());
    Reply r = m_engine.Send(80, Message(payload));
    EXPECT_EQ(r.status, 0) << r.text;
    EXPECT_TRUE(r.data.empty());
  }
  Reply reloads = m_engine.Send(150, Message(m_engine.Head(38, 4).u16(0)));
  ASSERT_EQ(reloads.status, 0) << reloads.text;
  EXPECT_EQ(reloads.data, std::string("\0\1", 2) + address + std::string("\0\4\0\0\0\2", 6));

  struct Case {
    const char* what;
    uint16_t command;
    Bytes payload;
    uint8_t status;
    std::string data;  // or the failure text
  };
  const Case cases[] = {
      {"150 echo", 150, m_engine.Head(38, 1).u16(5).raw("hello"), 0,
       std::string("\0\1", 2) + address + std::string("\0\5hello", 7)},
      {"151 echo", 151, m_engine.Head(38, 1).u32(3).raw("abc"), 0,
       std::string("\0\1", 2) + address + std::string("\0\0\0\3abc", 7)},
      {"110 of the test module", 110, m_engine.Head(38).u16(1).u8(0).u16(10), 0, std::string("\0\3abc", 5)},
      {"outerr wins over outbuf", 150, m_engine.Head(38, 2).u16(0), 1, "the test module refuses"},
      {"an answer longer than its buffer", 150, m_engine.Head(38, 3).u16(0), 1, "has no reply form"},
      // The request manager (11): get ThreadMin (10) and StepMax (30) at their defaults 8
      // and 200, set StepMax to 25 and read it back.
      {"110 on the request manager", 110, m_engine.Head(11).u16(2).u8(1).u16(10).u16(30), 0,
       std::string("\0\12(\0\0\0\x08(\0\0\0\xC8", 12)},
      {"100 on the request manager", 100, m_engine.Head(11).u16(10).u16(1).u8(1).u16(30).u8('(').u32(25), 0, ""},
      {"110 after the set", 110, m_engine.Head(11).u16(1).u8(1).u16(30), 0, std::string("\0\5(\0\0\0\x19", 7)},
      {"140 with an unknown statistic", 140, m_engine.Head(11).u16(1).u16(9999), 1, "administration request failed"},
  };
  for (const Case& c : cases) {
    Reply r = m_engine.Send(c.command, Message(c.payload));
    ASSERT_TRUE(r.answered) << c.what << m_engine.Dump();
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.text;
    if (c.status == 0) EXPECT_EQ(r.data, c.data) << c.what;
    else EXPECT_NE(r.text.find(c.data), std::string::npos) << c.what << ": " << r.text;
  }

  // 140 on the request manager: value 1, the address, one value per id
  // (requests created so far: the administration requests of this test).
  Reply stats = m_engine.Send(140, Message(m_engine.Head(11).u16(2).u16(20).u16(30)));
  ASSERT_EQ(stats.status, 0) << stats.text;
  ASSERT_EQ(stats.data.size(), 2 + address.size() + 8);
  EXPECT_EQ(stats.data.substr(0, 2 + address.size()), std::string("\0\1", 2) + address);
  const auto* values = reinterpret_cast<const uint8_t*>(stats.data.data()) + 2 + address.size();
  EXPECT_GE(gx::be::get32(values), 10u);  // the module commands above each made a request
  EXPECT_GE(gx::be::get32(values + 4), 1u);  // this one is alive

  // 150 to the result cache: a refresh of its results (520, specific).
  Reply refresh = m_engine.Send(150, Message(m_engine.Head(17, 520).u16(0)));
  EXPECT_EQ(refresh.status, 0) << refresh.text;
}

TEST_F(AdminEngineTest, StopAnswersThenTheEngineEndsWithStatusZero) {
  const uint32_t port = m_engine.Port();
  Reply r = m_engine.Send(70, Message(Bytes().u8(20).u32(kHost).u32(port).u16(1).u16(0)));
  ASSERT_TRUE(r.answered) << m_engine.Dump();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.data, std::string("The engine is stopping") + '\0');
  EXPECT_EQ(m_engine.m_process.WaitForExit(), 0) << m_engine.Dump();
  EXPECT_GE(LineWith(Lines(ReadFile(m_engine.Log())), {"0x80270019"}), 0) << m_engine.Dump();
}

TEST(AdminEngineNotMainTest, TargetInstanceOnAnEngineThatIsNotTheMainOneIsNotHandled) {
  AdminEngine engine(1);
  ASSERT_TRUE(engine.Listening()) << engine.Dump();
  const uint32_t mainPort = engine.Port() + 1;
  Reply r = engine.Send(90, Message(Bytes().u8(30).u32(kHost).u32(mainPort)));
  ASSERT_TRUE(r.answered) << engine.Dump();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.text.find("is not handled"), std::string::npos) << r.text;
  // Addressed to it as engine 0 of the instance, it answers.
  Reply one = engine.Send(90, Message(Bytes().u8(60).u32(kHost).u32(mainPort).u16(0)));
  EXPECT_EQ(one.status, 0) << one.text;
}

}  // namespace
