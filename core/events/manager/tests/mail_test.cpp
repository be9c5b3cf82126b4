// Mail actions against aiosmtpd, read back from dovecot over the same
// Maildir: a timed event's mail, the mail path rule and the recipient limit.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "gx/mailbox.h"
#include "mailbox_module.h"
#include "manager_test_support.h"

namespace aetest {
namespace {

using namespace std::chrono_literals;

// Mail servers in a directory of their own, the mailbox module in the
// world's context and its MAILBOX settings.
struct MailWorld {
  // The order of these members matters: both servers work in this directory, and `world` needs
  // their ports for its configuration. Destruction runs the other way, so the servers outlast the
  // world.
  TempDir servers{"events_mail"};
  mailtest::Dovecot pop3{servers};
  mailtest::SmtpSink smtp{servers};
  EventsWorld world;
  GXPtr<GXMailboxModule> mailbox;

  // `eventsLines` lands in the EVENTS2 section. The MAILBOX section goes in as the extra keys at
  // the end of the file, with the ports the servers are already using.
  explicit MailWorld(const std::string& eventsLines = "")
      : world(eventsLines, std::string("[") + kInstance + "\\MAILBOX]\nPOP3Port = " + std::to_string(pop3.Port()) +
                               "\nSMTPPort = " + std::to_string(smtp.Port()) + "\nPOP3TLS = 0\nTimeoutSeconds = 20\n") {
    mailbox = GXPtr<GXMailboxModule>::Adopt(new GXMailboxModule());
    // Comes before world.Start(), so the event module starts on a context in which the mailbox
    // module is already initialised.
    mailbox->Init(world.context.get());
    world.Start();
  }
  ~MailWorld() {
    // The event module stops first, so it no longer runs when the mailbox module is taken down.
    // The world's own destructor calls Stop again, which then returns at once.
    world.Stop();
    mailbox->Uninit(world.context.get());
    world.context->SetObject(GX_MODULEMAILBOX_NAME, 0, 0, 0, nullptr, 0, 0, 0);
  }
  // The files aiosmtpd delivered, as texts.
  std::vector<std::string> Delivered() {
    std::vector<std::string> texts;
    // With the error code a directory that does not exist yet gives an empty list and no
    // exception, so tests can poll before the first mail arrives.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(servers / "Maildir/new", ec))
      texts.push_back(ReadFile(entry.path().string()));
    return texts;
  }
  std::vector<std::pair<std::string, std::string>> Mail(const std::string& file, const std::string& to) {
    return {{"MailFile", file}, {"SenderAddr", "events@example.com"}, {"MailHost", "127.0.0.1"}, {"MailTo", to}};
  }
};

TEST(AppEventMail, ATimedEventsMailIsReadBackFromThePop3Server) {
  MailWorld mail;
  const std::string text = "From: events@example.com\r\nSubject: nightly\r\n\r\nThe nightly run ended.\r\n";
  WriteFile(mail.world.mailDir + "/nightly.txt", text);
  ASSERT_EQ(mail.world.manager->RegisterEvent(
                MakeEvent({"nightly", 1, -1, "*:*:30 */*/*", {mail.Mail("nightly.txt", std::string(mailtest::kUser) + "@localhost")}})
                    .get()),
            GX_OK);
  // The clock starts at 22:13:20 and the event is due at second 30 of any minute, so ten seconds
  // bring it exactly to 22:13:30.
  mail.world.clock->Advance(10s);

  GXPtr<IGXObject> object;
  ASSERT_EQ(mail.mailbox->CreateMailbox("127.0.0.1", mailtest::kUser, mailtest::kPassword, "x@example.com", object.put()),
            GX_OK);
  GXPtr<IGXMailbox> box = object.as<IGXMailbox>(IID_IGXMailbox);
  GXPtr<IGXValList> read;
  // Moving the clock does not wait for the mail to reach the Maildir, so opening and retrieving
  // are repeated until a message comes back.
  ASSERT_TRUE(mailtest::WaitUntil([&] {
    box->Open(GXMAILBOX_POP3);
    return box->Retrieve(0, 1, read.put()) == GX_OK && read;
  })) << mail.world.LogText();
  const char* got = nullptr;
  ASSERT_EQ(GXGetValListString(read.get(), "1", &got), GX_OK);
  // The leading blank line is part of the search, so the body must follow the headers directly and
  // keep its CRLF line ends.
  EXPECT_NE(std::string(got).find("\r\n\r\nThe nightly run ended.\r\n"), std::string::npos) << got;
  // This header is not in the mail file; the SMTP sink adds it from the envelope, so it shows that
  // SenderAddr was used.
  EXPECT_NE(std::string(got).find("X-MailFrom: events@example.com"), std::string::npos) << got;
  box->Close();
}

// Only files below MPATH are sent: relative names beneath it, absolute
// names inside it; no "..", no link that leads out, no directory.
TEST(AppEventMail, MailFilesStayInTheMailPath) {
  MailWorld mail;
  const std::string& m = mail.world.mailDir;
  // One level above the mail path, which is the "mail" directory inside this one.
  WriteFile(mail.world.dir / "secret.txt", "Subject: secret\r\n\r\nnot for mail\r\n");
  WriteFile(m + "/ok.txt", "Subject: ok\r\n\r\nok\r\n");
  std::filesystem::create_directories(m + "/sub");
  WriteFile(m + "/sub/deep.txt", "Subject: deep\r\n\r\ndeep\r\n");
  std::filesystem::create_symlink(mail.world.dir / "secret.txt", m + "/out.txt");
  std::filesystem::create_symlink(mail.world.dir.Path(), m + "/updir");
  // The target is an allowed file inside the mail path, yet the case below expects a refusal: a
  // link is not followed even when it stays inside.
  std::filesystem::create_symlink(m + "/ok.txt", m + "/inlink.txt");
  struct {
    std::string file;
    HRESULT result;
  } cases[] = {
      {"ok.txt", GX_OK},
      {"sub/deep.txt", GX_OK},
      {m + "/ok.txt", GX_OK},
      {m + "//sub/deep.txt", GX_OK},
      {"../secret.txt", GXE_AE2_MAILFILE},
      {"sub/../../secret.txt", GXE_AE2_MAILFILE},
      {mail.world.dir / "secret.txt", GXE_AE2_MAILFILE},
      {m + "/../secret.txt", GXE_AE2_MAILFILE},
      {"out.txt", GXE_AE2_MAILFILE},
      {"updir/secret.txt", GXE_AE2_MAILFILE},
      {"inlink.txt", GXE_AE2_MAILFILE},
      {"sub", GXE_AE2_MAILFILE},
      {"missing.txt", GXE_AE2_MAILFILE},
      {"/etc/passwd", GXE_AE2_MAILFILE},
  };
  int sent = 0;
  for (const auto& c : cases) {
    // The four good cases come first and are named m0 to m3. After them `sent` stays 4, so every
    // refused case is named m104, which works because each event is deleted before the next is
    // registered.
    const std::string name = "m" + std::to_string(sent + 100 * (c.result != GX_OK));
    // Registration succeeds for every case, since the path is judged only when the event is
    // triggered. The empty time leaves TriggerEvent as what runs the action.
    ASSERT_EQ(mail.world.manager->RegisterEvent(MakeEvent({name, 1, -1, "", {mail.Mail(c.file, "ops@example.com")}}).get()),
              GX_OK);
    EXPECT_EQ(mail.world.manager->TriggerEvent(name.c_str(), nullptr, 1), c.result) << c.file;
    mail.world.manager->DeleteEvent(name.c_str());
    if (c.result == GX_OK) ++sent;
  }
  ASSERT_TRUE(mailtest::WaitUntil([&] { return mail.Delivered().size() == static_cast<size_t>(sent); }));
  for (const std::string& text : mail.Delivered()) EXPECT_EQ(text.find("not for mail"), std::string::npos);
  // One log record for each refusal: 14 cases less 4 sent makes 10.
  EXPECT_EQ(mail.world.Logged(GXE_AE2_MAILFILE), std::size(cases) - sent);
}

TEST(AppEventMail, AtMost1024Recipients) {
  MailWorld mail;
  WriteFile(mail.world.mailDir + "/many.txt", "Subject: many\r\n\r\nmany\r\n");
  for (int count : {1024, 1025}) {
    std::string to;
    // Separators vary on purpose: " , " after r0, r7, r14 and so on, "," after the others. Both
    // lists also end in a comma, so if the empty tail counted as a recipient, the list of 1024
    // would go over the limit.
    for (int i = 0; i < count; ++i) to += "r" + std::to_string(i) + "@example.com" + (i % 7 == 0 ? " , " : ",");
    const std::string name = "many" + std::to_string(count);
    ASSERT_EQ(mail.world.manager->RegisterEvent(MakeEvent({name, 1, -1, "", {mail.Mail("many.txt", to)}}).get()), GX_OK);
    // Too many recipients do not fail the trigger: the surplus is dropped and logged, and the mail
    // still goes out.
    EXPECT_EQ(mail.world.manager->TriggerEvent(name.c_str(), nullptr, 1), GX_OK) << mail.world.LogText();
  }
  // Only the list of 1025 logs this; exactly 1024 is within the limit.
  EXPECT_EQ(mail.world.Logged(GXE_AE2_RECIPIENTS), 1u);
  ASSERT_TRUE(mailtest::WaitUntil([&] { return mail.Delivered().size() == 2; }));
  for (const std::string& text : mail.Delivered()) {
    const size_t at = text.find("X-RcptTo: ");
    ASSERT_NE(at, std::string::npos);
    // The sink writes all envelope recipients on this one header line, so counting "@" up to its
    // end counts recipients.
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_EQ(std::count(line.begin(), line.end(), '@'), 1024) << "both mails go to the first 1024";
    // Names count from zero, so r1024 is the 1025th recipient, the one cut off.
    EXPECT_EQ(line.find("r1024@"), std::string::npos);
  }

  // Incomplete mail actions cannot be registered; a missing mailbox server
  // is the mailbox's failure.
  EXPECT_EQ(mail.world.manager->RegisterEvent(
                MakeEvent({"half", 1, -1, "", {{{"MailFile", "many.txt"}, {"MailHost", "127.0.0.1"}}}}).get()),
            GXE_AE2_MAILINCOMPLETE);
}

}  // namespace
}  // namespace aetest
