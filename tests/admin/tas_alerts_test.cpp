// Mail alerts, the alert script, the alert settings and the crash records
// (90-93) over fake engines, the mail taken by a small aiosmtpd server
// (/usr/bin/python3) on a free loopback port that records each envelope.
#include <sys/utsname.h>

#include <sstream>

#include "alert_settings.h"
#include "gx/test_support/server_guard.h"
#include "smtp_client.h"
#include "tas_engines_support.h"
#include "tas_requests_support.h"

namespace gx::tas::test {
namespace {

// This is the loopback address as one 32-bit number with the first octet in the highest byte (0x7F
// is 127). Request payloads carry it in this form, and the port probe takes it too.
constexpr uint32_t kLoopbackAddress = 0x7F000001;

// The SMTP server: "normal" (refusing RCPT of `refuse` with 550),
// "refuse-helo", or "silent" (it accepts and never says a word). Each mail
// is one line of the record file: the sender, the recipients and the data.
const char kServer[] = R"(
import asyncio, json, signal, socket, sys, time
from aiosmtpd.controller import Controller
port, mode, refuse, record = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
if mode == "silent":
    s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port)); s.listen(8); held = []
    while True:
        c, _ = s.accept(); held.append(c)
class Handler:
    async def handle_HELO(self, server, session, envelope, hostname):
        if mode == "refuse-helo":
            return "550 not you"
        session.host_name = hostname
        return "250 hello"
    async def handle_RCPT(self, server, session, envelope, address, options):
        if address == refuse:
            return "550 no such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"
    async def handle_DATA(self, server, session, envelope):
        with open(record, "a") as f:
            f.write(json.dumps({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                                "data": envelope.content.decode()}) + "\n")
        return "250 taken"
controller = Controller(Handler(), hostname="127.0.0.1", port=port)
controller.start()
signal.sigwait({signal.SIGTERM, signal.SIGINT})
controller.stop()
)";

// Runs the script above as a child process for the life of the object: the constructor forks and
// waits, the destructor kills and reaps. Check Ready() before relying on it, since a failed start
// shows only there.
class SmtpServer {
 public:
  // The default "-" matches no recipient used in these tests, so nobody is refused. The script
  // reads four arguments by position, so this one has to be passed even when it does nothing.
  SmtpServer(const std::string& dir, const std::string& mode, const std::string& refuse = "-")
      : m_port(FreePort()), m_record(dir + "/mail-" + std::to_string(m_port)) {
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before the child can read it.
    std::ofstream(dir + "/smtp.py") << kServer;
    // Taken before the fork, because getpid() in the child would return the child's own id.
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
      gx::test_support::EndWithParent(parent);  // a test that dies takes the mail server with it
      // The arguments after "python3" and the script path become sys.argv[1] to [4]: port, mode,
      // refused recipient, record file. Their order must match the script's first assignment.
      execl("/usr/bin/python3", "python3", (dir + "/smtp.py").c_str(), std::to_string(m_port).c_str(), mode.c_str(),
            refuse.c_str(), m_record.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit ends the copy of the test process without running its
      // exit handlers or flushing stdio buffers inherited from the parent.
      _exit(127);
    }
    // An accepting port is the one sign of readiness that all modes share, since the silent one
    // never sends a greeting.
    m_ready = WaitFor([&] { return PortAccepts(kLoopbackAddress, m_port, 200); }, 30s);
  }
  ~SmtpServer() {
    ::kill(m_pid, SIGKILL);
    // Waits for the killed child so that no zombie stays behind and its listening socket is closed
    // before the next server starts.
    waitpid(m_pid, nullptr, 0);
  }
  bool Ready() const { return m_ready; }
  uint16_t Port() const { return m_port; }
  // Reads the file again on each call, so it can be polled. JSON escapes the line breaks inside a
  // mail, hence one line is one mail and the number of lines is the number of mails.
  std::vector<std::string> Mails() const { return gx::engine::test::Lines(ReadFile(m_record)); }

 private:
  // Must stay declared before m_record, whose initializer builds the file name from it; members
  // are initialized in declaration order.
  uint16_t m_port;
  std::string m_record;
  pid_t m_pid = -1;
  bool m_ready = false;
};

// The last byte is kept out of the call and stays zero, so a name cut off at 63 characters is
// still terminated.
std::string HostName() {
  char name[64] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// Start() brings up engines 0 and 1, Crash() kills engine 1, and the tests then compare mails, log
// lines, script output and admin replies. Engine 1 is the one the alerts call "tcs".
class AlertsTest : public TasEnginesTest {
 protected:
  void SetUp() override {
    TasEnginesTest::SetUp();
    Engines(FAKE_ENGINE_PATH);
  }
  // `admin` holds numeric values, `texts` complete configuration lines with their own quotes and
  // line ends. Returns true only once both engines are connected.
  bool Start(const std::vector<std::pair<std::string, unsigned long>>& admin, const std::string& texts = "") {
    const std::vector<EngineEntry> engines = {{0, 0}, {1, 3000}};
    std::string conf = Conf(engines, "0", admin);
    const std::string header = "\\Admin]\n";
    // The lines go directly below the section header, which keeps them inside the Admin key
    // whatever values or sections follow.
    conf.insert(conf.find(header) + header.size(), texts);
    if (!Activate(conf)) return false;
    // Each engine gets its own 30 s. The pointer is tested first because the engine may not be
    // found yet.
    for (const EngineEntry& e : engines)
      if (!WaitFor([&] { GXPtr<GXEng> g = Engine(e.number); return g && g->Connected(); }, 30s)) return false;
    return true;
  }
  // SETNOTIFY (91) or, with a script, SETNOTIFYSCRIPT (93).
  AdminReply SetNotify(const std::string& events, const std::string& recipients, const std::string& server,
                       const std::string* script = nullptr) {
    // The pointer, not the text, selects the command: an empty script still sends 93 with four
    // texts, while a null one sends 91 with three.
    Payload p;
    p.text(events).text(recipients).text(server);
    if (script) p.text(*script);
    return CallAdmin(script ? 93 : 91, p);
  }
  std::vector<std::string> GetNotify() {
    const AdminReply reply = CallAdmin(92, {});
    std::vector<std::string> texts;
    // The data is a run of zero-terminated texts. An empty text still advances by its zero, so the
    // loop moves on: "1" and three empty texts take 2+1+1+1 = 5 bytes and give four entries.
    for (size_t at = 0; at < reply.data.size();) {
      texts.emplace_back(reinterpret_cast<const char*>(reply.data.data() + at));
      at += texts.back().size() + 1;
    }
    return texts;
  }
  // Kills engine 1 and waits until it is connected again (or, with
  // `stays` set, until its loss was handled and it stayed down).
  bool Crash(bool stays = false) {
    // Process id and restart count are read before the kill; read afterwards, they could already
    // belong to the replacement.
    GXPtr<GXEng> one = Engine(1);
    const pid_t pid = one->LaunchPid();
    const uint32_t count = one->RestartCount();
    ::kill(pid, SIGKILL);
    if (stays)
      return WaitFor([&] { return one->RestartCount() > count; }, 30s) &&
             WaitLogged(Id(MSG_TAS_ENGINE_RESTARTS_EXCEEDED));
    // Connected() alone may still be true for the process just killed. The new process id and the
    // higher count show that the connection is the replacement's.
    return WaitFor([&] { return one->Connected() && one->LaunchPid() != pid && one->RestartCount() > count; }, 60s);
  }
  // Names no mail server or recipients; a test adds those through `texts` or SetNotify(). The 2 s
  // limit is what the silent server case measures.
  std::vector<std::pair<std::string, unsigned long>> Mailing(uint16_t port) {
    return {{"MailPort", port}, {"MailTimeoutSeconds", 2}, {"Notify TCS crashed", 1}};
  }
};

// The second recipient hides a line break and a further SMTP command. It has to be dropped whole
// and logged once, leaving the first recipient alone in the envelope and no trace of the planted
// text in the mail.
TEST_F(AlertsTest, ACrashIsMailedAndAnAddressCannotAddCommands) {
  SmtpServer smtp(m_dir.Path(), "normal");
  ASSERT_TRUE(smtp.Ready());
  ASSERT_TRUE(Start(Mailing(smtp.Port()))) << Log();
  ASSERT_EQ(SetNotify("tcs", "a@x, b@x\r\nRCPT TO:<evil@y>", "127.0.0.1").status, 0);
  EXPECT_EQ(Count({Id(MSG_TAS_RECIPIENT_DROPPED)}), 1u) << Log();
  ASSERT_TRUE(Crash()) << Log();
  ASSERT_TRUE(WaitFor([&] { return smtp.Mails().size() == 1; }, 20s)) << Log();
  const std::string mail = smtp.Mails()[0];
  const std::string sender = "tas@" + HostName();
  EXPECT_NE(mail.find("\"from\": \"" + sender + "\""), std::string::npos) << mail;
  EXPECT_NE(mail.find("\"to\": [\"a@x\"]"), std::string::npos) << mail;
  EXPECT_EQ(mail.find("evil"), std::string::npos) << mail;
  // The backslashes are doubled because the record holds JSON, where a line break is the visible
  // characters \r\n.
  EXPECT_NE(mail.find("From: " + sender + "\\r\\nDate: "), std::string::npos) << mail;
  EXPECT_NE(mail.find("Subject: BAS Engine Crashed\\r\\n\\r\\nThe tcs process on 127.0.0.1 crashed at "),
            std::string::npos)
      << mail;
  // The mail must carry the very time the engine object keeps. All fields but the first are padded
  // to two digits: 9, 5 and 2 become 09:05:02.
  const std::vector<uint16_t> when = Engine(1)->CrashTime();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d/%.2d/%.2d %.2d:%.2d:%.2d", when[0], when[1], when[2], when[3], when[4],
                when[5]);
  EXPECT_NE(mail.find(stamp), std::string::npos) << mail;
}

TEST_F(AlertsTest, RestartsExceededAreMailedAndTheEngineStaysDown) {
  SmtpServer smtp(m_dir.Path(), "normal");
  ASSERT_TRUE(smtp.Ready());
  auto admin = Mailing(smtp.Port());
  // With no restarts allowed, the first crash already exceeds the limit, so one kill yields both
  // mails, the crash first.
  admin.push_back({"EngineMaxRestarts", 0});
  admin.push_back({"NotifyEngineMaxRestarts", 1});
  ASSERT_TRUE(Start(admin, "MailServer = \"127.0.0.1\"\nMailRecipients = \"ops@x\"\n")) << Log();
  ASSERT_TRUE(Crash(true)) << Log();
  ASSERT_TRUE(WaitFor([&] { return smtp.Mails().size() == 2; }, 20s)) << Log();
  EXPECT_NE(smtp.Mails()[0].find("BAS Engine Crashed"), std::string::npos);
  EXPECT_NE(smtp.Mails()[1].find("Subject: BAS Auto Restarts Exceeded\\r\\n\\r\\nProcess Auto Restarts for tcs on "
                                 "127.0.0.1 exceeded at "),
            std::string::npos)
      << smtp.Mails()[1];
  // Leaves time for an unwanted restart to connect before the check that the engine is down.
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(Engine(1)->Connected());
  // Its crash record says so: state 10.
  const AdminReply records = CallAdmin(90, Payload().u8(60).u32(kLoopbackAddress).u32(PortOf(0)).u16(1));
  ASSERT_EQ(records.status, 0) << records.text;
  // A reply is a 16-bit count and then records of 35 bytes, so one record makes 37.
  ASSERT_EQ(records.data.size(), 2u + 35) << "engine 1 is down: this server's record alone";
  // The state follows host (4 bytes), port (4) and engine number (2), hence offset 10 within the
  // record, after the 2 bytes of the count.
  EXPECT_EQ(records.data[2 + 10], 10);
}

TEST_F(AlertsTest, MailServersThatMisbehaveNeitherStopTheRestartNorLoseOtherRecipients) {
  // `mails` counts deliveries, not recipients: with one of two refused, one mail still arrives.
  // `failureLogged` concerns the failure of the whole mail; a refused recipient has a message of
  // its own.
  struct Case {
    const char* mode;
    std::string refuse;
    size_t mails;
    bool failureLogged;
  };
  const std::vector<Case> cases = {
      {"normal", "b@x", 1, false},
      {"refuse-helo", "-", 0, true},
      {"silent", "-", 0, true},
  };
  for (const Case& c : cases) {
    SmtpServer smtp(m_dir.Path(), c.mode, c.refuse);
    ASSERT_TRUE(smtp.Ready()) << c.mode;
    ASSERT_TRUE(Start(Mailing(smtp.Port()), "MailServer = \"127.0.0.1\"\nMailRecipients = \"a@x;b@x\"\n")) << Log();
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(Crash()) << c.mode << Log();
    if (std::string(c.mode) == "silent") {
      // The lower bound shows that the restart was observed only after the mail attempt had used
      // up its 2 s.
      EXPECT_GE(std::chrono::steady_clock::now() - before, 2s) << "given up after MailTimeoutSeconds";
    }
    EXPECT_TRUE(WaitFor([&] { return smtp.Mails().size() == c.mails; }, 10s)) << c.mode;
    if (c.mails && !smtp.Mails().empty()) {
      EXPECT_NE(smtp.Mails()[0].find("\"to\": [\"a@x\"]"), std::string::npos) << smtp.Mails()[0];
      EXPECT_EQ(Count({Id(MSG_TAS_MAIL_RECIPIENT_REFUSED), "b@x"}), 1u);
    }
    EXPECT_EQ(Count({Id(MSG_TAS_MAIL_FAILED)}) > 0, c.failureLogged) << c.mode << Log();
    Shut();
    // Moves the log mark to the present end, so that the next case does not count this one's
    // messages.
    m_logStart = ReadFile(TasProcessState::Get().LogFile()).size();
  }
  // A line that begins with "." arrives as it was written.
  SmtpServer smtp(m_dir.Path(), "normal");
  ASSERT_TRUE(smtp.Ready());
  MailOutcome outcome;
  // Calls the client directly. A lone dot ends the data in SMTP, so leading dots are doubled on
  // the wire and the receiver removes one; ".hidden" and "..two" must both come out unchanged,
  // with bare line feeds turned into CRLF.
  EXPECT_EQ(SendMail("127.0.0.1", "tas@h", {"a@x"}, MailMessage("tas@h", "Subject: s\n.hidden\n..two\nend\n"),
                     smtp.Port(), 5, &outcome),
            GX_OK)
      << outcome.problem;
  ASSERT_TRUE(WaitFor([&] { return smtp.Mails().size() == 1; }, 10s));
  EXPECT_NE(smtp.Mails()[0].find("\\r\\n.hidden\\r\\n..two\\r\\nend\\r\\n"), std::string::npos) << smtp.Mails()[0];
  EXPECT_NE(SendMail("not a host!", "tas@h", {"a@x"}, "x", smtp.Port(), 5, &outcome), GX_OK);
}

TEST_F(AlertsTest, TheScriptRunsOncePerCrashAndIsKilledAtItsTimeOut) {
  ASSERT_TRUE(Start({{"Notify TCS crashed", 1}, {"ScriptTimeoutSeconds", 1}})) << Log();
  const std::string record = m_dir.File("script.out"), script = m_dir.File("record.sh");
  std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> " << record << "\n";
  chmod(script.c_str(), 0755);
  ASSERT_EQ(SetNotify("tcs", "", "", &script).status, 0);
  ASSERT_TRUE(Crash()) << Log();
  ASSERT_TRUE(Crash()) << Log();
  // The file is read without waiting, so each script must have finished by the time the restarted
  // engine is connected. Comparing the whole content also catches an extra run or other arguments.
  EXPECT_EQ(ReadFile(record), "crash tcs\ncrash tcs\n");
  // A script that sleeps: killed after ScriptTimeoutSeconds, the engine
  // restarted all the same.
  const std::string sleeper = "sleep 30; echo done >> " + record + ";";
  ASSERT_EQ(SetNotify("tcs", "", "", &sleeper).status, 0);
  const auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(Crash()) << Log();
  // The bound lies below the script's 30 s sleep, so waiting for the script to end by itself would
  // fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 20s);
  EXPECT_EQ(Count({Id(MSG_TAS_SCRIPT_KILLED)}), 1u) << Log();
  EXPECT_EQ(ReadFile(record), "crash tcs\ncrash tcs\n");
}

TEST_F(AlertsTest, AlertSettingsAreStoredAndReported) {
  ASSERT_TRUE(Start({})) << Log();
  EXPECT_EQ(GetNotify(), (std::vector<std::string>{"1", "", "", ""}));
  const std::string script = "/usr/local/bin/alert";
  ASSERT_EQ(SetNotify("", "", "", &script).status, 0);
  ASSERT_EQ(SetNotify("txs,rsx", "a@x; b@y", "mail.example").status, 0);
  // Command 91 leaves the script stored earlier in place. The reply joins the event names without
  // commas behind the "1" and puts each address on its own line, whereas the stored text checked
  // below keeps the form it was sent in.
  EXPECT_EQ(GetNotify(), (std::vector<std::string>{"1txsrsx", "a@x;\nb@y", "mail.example", script}));
  unsigned long value = 0;
  GXGDSGetKeyValueLong(g_tas.keyAdmin.get(), "Notify TXS crashed", &value);
  EXPECT_EQ(value, 1u);
  // The request named only the two crash events, yet this setting must read 1 as well.
  GXGDSGetKeyValueLong(g_tas.keyAdmin.get(), "NotifyEngineMaxRestarts", &value);
  EXPECT_EQ(value, 1u);
  std::string text;
  GXGDSGetKeyValueText(g_tas.keyAdmin.get(), "MailRecipients", &text);
  EXPECT_EQ(text, "a@x; b@y");
  // 65 addresses keep 64.
  std::string many;
  for (int i = 0; i < 65; ++i) many += "u" + std::to_string(i) + "@x,";
  EXPECT_EQ(ParseAddresses(many).size(), 64u);
  // Commas and semicolons separate, surrounding blanks, tabs and line breaks are trimmed, and the
  // empty entry between the two semicolons is not counted.
  EXPECT_EQ(ParseAddresses(" a@x ,\r\n b@x\t;;c@x").size(), 3u);
  // Texts that end before their zero: nothing stored.
  EXPECT_EQ(CallAdmin(91, Payload().text("tcs").text("z@z")).text, GXMsgText(g_tas.msgDB.get(), MSG_TAS_SHORT_REQUEST));
  EXPECT_EQ(CallAdmin(93, Payload().text("tcs").text("z@z").text("m")).text,
            GXMsgText(g_tas.msgDB.get(), MSG_TAS_SHORT_REQUEST));
  EXPECT_EQ(GetNotify()[0], "1txsrsx");
}

TEST_F(AlertsTest, CrashRecordsOfEnginesAndOfThisServer) {
  ASSERT_TRUE(Start({{"Notify TCS crashed", 1}})) << Log();
  // These eight bytes identify the instance: host, then engine 0's port. They follow the code byte
  // in a request and also open every record.
  const std::vector<uint8_t> id = Payload().u32(kLoopbackAddress).u32(PortOf(0));
  auto records = [&](uint8_t code) { return CallAdmin(90, Payload().u8(code).bytes(id)); };
  // The fake engine prints one such line per command 90, so the count tells how often it was
  // really asked.
  auto asked = [&](const char* exe, unsigned n) {
    size_t lines = 0;
    for (const std::string& line : gx::engine::test::Lines(EngineLog(exe, n)))
      lines += line.find(": records") != std::string::npos;
    return lines;
  };
  // Before a crash: engine 1's own record, widened to 35 bytes. Engine 0
  // (txs) is not asked: its crashes are not mailed.
  AdminReply reply = records(40);
  ASSERT_EQ(reply.status, 0) << reply.text;
  std::vector<uint8_t> widened = Payload().u16(1).bytes(id).u16(1).get();
  widened.insert(widened.end(), 9, 0xEE);
  // The fake record has 8+2+9 = 19 bytes; the remaining 16 up to 35 must be zero.
  widened.resize(2 + 35, 0);
  EXPECT_EQ(reply.data, widened);
  EXPECT_EQ(asked("txs", 0), 0u);
  EXPECT_EQ(asked("tcs", 1), 1u);
  // After a crash: the first call carries this server's record, the next
  // does not.
  ASSERT_TRUE(Crash()) << Log();
  reply = records(40);
  ASSERT_EQ(reply.data.size(), 2u + 2 * 35) << reply.text;
  EXPECT_EQ(gx::be::get16(reply.data.data()), 2);
  // Skips the count and the engine's record, as this server's own comes second.
  const uint8_t* own = reply.data.data() + 2 + 35;
  EXPECT_EQ(std::vector<uint8_t>(own, own + 10), Payload().bytes(id).u16(1).get());
  EXPECT_EQ(own[10], 20) << "within EngineMaxRestarts";
  EXPECT_EQ(gx::be::get16(own + 11), Engine(1)->CrashTime()[0]);
  EXPECT_EQ(records(40).data.size(), 2u + 35);
  // Selections: 10 and 20 refused, another one fails without a text, an
  // instance nobody runs has none.
  EXPECT_EQ(records(20).text, GXMsgText(g_tas.msgDB.get(), MSG_TAS_TARGET_CODE, 20ul, "ENUMCRASHES"));
  EXPECT_EQ(CallAdmin(90, Payload().u8(10)).text, GXMsgText(g_tas.msgDB.get(), MSG_TAS_TARGET_CODE, 10ul, "ENUMCRASHES"));
  reply = records(99);
  EXPECT_EQ(reply.status, 1);
  EXPECT_EQ(reply.text, "");
  // Port 1 belongs to no running instance; the answer is a success with count 0, not an error.
  EXPECT_EQ(CallAdmin(90, Payload().u8(40).u32(kLoopbackAddress).u32(1)).data, Payload().u16(0).get());
  // Every alert off: count 0, no engine asked.
  ASSERT_EQ(SetNotify("", "", "").status, 0);
  // Taken before the request, so an unchanged count proves that the engine was left alone.
  const size_t before = asked("tcs", 1);
  reply = records(40);
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.data, Payload().u16(0).get());
  EXPECT_EQ(asked("tcs", 1), before);
}

}  // namespace
}  // namespace gx::tas::test
