// Requests to a running administration server: the frame's refusals, the
// login commands, a key-proven peer, and the block after failed logins.
#include <algorithm>
#include <thread>

#include "conn_mgr.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "tas_test_support.h"

namespace gx::tas::test {
namespace {

using gx::tas::client::Reply;
using gx::tas::client::TasClient;

// Runs its tests against one server process, which TasRequestTest starts before the first test and
// stops after the last, expecting exit status 0. Each test gets a new connection and so begins
// without a login, but the server's log and its memory of failed logins carry over from test to
// test. Replies are judged by status, text and data. One test goes through GXConnMgr with the
// shared key instead of TasClient, and the last depends on the failure limit set at start-up.
constexpr uint32_t kAdminKind = 0x04000000;

class TasRequestTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Assigned before the assertion below, so TearDownTestSuite has an object to stop and delete
    // even when the server never listens.
    s_run = new TasRun();
    TasOptions options;
    // The limit of 3 matches the three wrong guesses of the last test, and a block of 2 seconds
    // keeps the delayed login there short.
    options.adminNumbers = {{"LoginFailureLimit", 3}, {"LoginBlockSeconds", 2}};
    ASSERT_TRUE(s_run->StartListening(options)) << s_run->Log();
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(s_run->Stop(), 0);
    delete s_run;
  }
  void SetUp() override { ASSERT_EQ(m_client.Connect(kLoopback, s_run->Port()), GX_OK); }

  static TasRun* s_run;
  TasClient m_client{16u << 20, 20000};
};
TasRun* TasRequestTest::s_run = nullptr;

TEST_F(TasRequestTest, TheFrameRefuses) {
  // The type holds the message kind in its top byte and the command number below it: 0x04000000 |
  // 400 is 0x04000190. A forged header and a missing right give the same text, so the reply does
  // not tell which check failed.
  struct Case {
    const char* what;
    uint32_t type;
    std::vector<uint8_t> message;
    const char* text;
  } cases[] = {
      {"under 24 bytes", kAdminKind | 400, std::vector<uint8_t>(23, 0),
       "The request is too short or its payload ends before its fields"},
      {"a header GXCheckAuth refuses", kAdminKind | 400, Message({}, true), "Access denied for the command GETPLATFORM"},
      {"a right missing before login", kAdminKind | 400, Message({}), "Access denied for the command GETPLATFORM"},
      {"a command that needs either right, before login", kAdminKind | 270, Message({}), "Access denied for the command DEPLOY"},
      {"a number of no command", kAdminKind | 999, Message({}), "is unknown"},
      {"a LOGIN payload without its zeros", kAdminKind | 10, Message({'a', 'd'}),
       "The request is too short or its payload ends before its fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply reply;
    // GX_OK only says that a reply came; the refusal is in its status. The six cases share one
    // connection, so each refusal must leave it usable for the next.
    ASSERT_EQ(m_client.CallRaw(c.type, c.message, &reply), GX_OK);
    EXPECT_EQ(reply.status, 1);
    EXPECT_NE(reply.text.find(c.text), std::string::npos) << reply.text;
  }
  // Another message kind gets no reply at all, and the connection goes on.
  TasClient quick(16u << 20, 500);
  // A timeout is the expected result below, so this client waits 500 rather than the 20000 of
  // m_client.
  ASSERT_EQ(quick.Connect(kLoopback, s_run->Port()), GX_OK);
  Reply reply;
  EXPECT_EQ(quick.CallRaw(0x05000000 | 400, Message({}), &reply), GXE_CONN_TIMEOUT);
  EXPECT_TRUE(s_run->WaitLogged("0x801F0013"));
  // LOGOUT succeeds without a login, so it probes the connection alone.
  EXPECT_EQ(quick.Call(20, {}, &reply), GX_OK);
  EXPECT_EQ(reply.status, 0);
}

TEST_F(TasRequestTest, LoginLogoutAndPlatform) {
  Reply reply;
  ASSERT_EQ(m_client.Call(20, {}, &reply), GX_OK) << "LOGOUT without a login";
  EXPECT_EQ(reply.status, 0);

  ASSERT_EQ(m_client.Login("admin", "admin secret", &reply), GX_OK);
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.text, "Login successful");
  EXPECT_EQ(reply.data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 0}));
  ASSERT_EQ(m_client.Call(400, {}, &reply), GX_OK);
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.data, (std::vector<uint8_t>{'U', 'N', 'I', 'X', 0}));

  // A user with ADMIN alone fails, and the earlier login is gone too.
  EXPECT_NE(m_client.Login("olga", "only admin", &reply), GX_OK);
  // The password was the right one, so the refusal comes from the rights: 1 for olga, 3 for admin.
  // Login reports it in its result, while Call returns GX_OK and leaves the refusal in the status.
  EXPECT_EQ(reply.status, 1);
  EXPECT_TRUE(reply.text.empty());
  EXPECT_EQ(reply.data, (std::vector<uint8_t>(8, 0)));
  ASSERT_EQ(m_client.Call(400, {}, &reply), GX_OK);
  EXPECT_EQ(reply.status, 1);

  ASSERT_EQ(m_client.Login("admin", "admin secret", &reply), GX_OK);
  ASSERT_EQ(m_client.Call(20, {}, &reply), GX_OK);
  ASSERT_EQ(m_client.Call(400, {}, &reply), GX_OK);
  EXPECT_EQ(reply.status, 1) << "after LOGOUT";
  EXPECT_EQ(s_run->Log().find("admin secret"), std::string::npos) << "no password in the log";
}

TEST_F(TasRequestTest, AKeyProvenPeerNeedsNoLogin) {
  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<IGXEventMgr> events;
  GXCreateEventMgr(events.put());
  context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
  auto env = std::make_shared<gx::conn::ConnEnvironment>();
  // Must equal the content of gx.key that TasRun writes, since proof of this key takes the place
  // of a login.
  env->key.assign(32, 'k');
  env->SetContext(context);
  auto manager = GXPtr<gx::conn::GXConnMgr>::Adopt(new gx::conn::GXConnMgr(env));
  GXPtr<IGXConn> conn;
  ASSERT_EQ(manager->MakeConn(kLoopback, s_run->Port(), conn.put(), nullptr), GX_OK);
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  const std::vector<uint8_t> message = Message({});
  buffer->Alloc(message.size());
  memcpy(buffer->GetAddress(), message.data(), message.size());
  GXPtr<IGXEvent> event;
  ASSERT_EQ(conn->SendBufferRequest(kAdminKind | 400, buffer.get(), event.put()), GX_OK);
  GXPtr<IGXBuffer> answer;
  ASSERT_EQ(conn->GetNextBuffer(event.get(), 20000, answer.put(), nullptr), GXCONN_S_LAST);
  ASSERT_TRUE(answer);
  const auto* bytes = static_cast<const uint8_t*>(answer->GetAddress());
  // Starts at a value that is neither success nor refusal, so the check below fails if
  // GXCheckOutPrefix leaves it alone.
  uint8_t status = 9;
  const unsigned long prefix = GXCheckOutPrefix(bytes, answer->GetSize(), &status, nullptr, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + prefix)), "UNIX");
  conn->Close();
  manager->Shutdown();
  env->SetContext({});
}

TEST_F(TasRequestTest, FailedLoginsSlowDownThatUserFromThatAddressOnly) {
  Reply reply;
  for (int i = 0; i < 3; ++i) EXPECT_NE(m_client.Login("admin", "guess " + std::to_string(i), &reply), GX_OK);
  EXPECT_TRUE(s_run->WaitLogged("logins of user admin from 127.0.0.1 are slowed down")) << s_run->Log();
  // Another user name from the same address is not slowed down.
  EXPECT_NE(m_client.Login("olga", "wrong", &reply), GX_OK);
  EXPECT_EQ(s_run->Log().find("a login of user olga"), std::string::npos) << s_run->Log();
  // The right password waits its turn, and gets in.
  EXPECT_EQ(m_client.Login("admin", "admin secret", &reply), GX_OK) << "slowed down, not refused";
  EXPECT_TRUE(s_run->WaitLogged("a login of user admin from 127.0.0.1:")) << s_run->Log();
  // A success forgets the failures: the next wrong one waits for nobody.
  auto delays = [] {
    const std::vector<std::string> lines = gx::engine::test::Lines(s_run->Log());
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.find("0x801F02B3") != std::string::npos; });
  };
  // The log still holds the delay lines from above, so the test compares counts instead of
  // searching for the code.
  const auto before = delays();
  // Had the success not cleared the count, this would be the fourth failure against a limit of 3,
  // and a further delay line would be due.
  EXPECT_NE(m_client.Login("admin", "guess again", &reply), GX_OK);
  EXPECT_EQ(m_client.Login("admin", "admin secret", &reply), GX_OK);
  EXPECT_EQ(delays(), before);
}

}  // namespace
}  // namespace gx::tas::test
