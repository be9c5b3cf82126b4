// Sending mail over SMTP: through aiosmtpd for delivery, and to the
// scripted peer for replies a real server does not give and for the exact
// commands sent.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "mail_test_support.h"

namespace mailtest {
namespace {

// The mails aiosmtpd stored in the directory's Maildir.
std::vector<std::string> Delivered(const TempDir& dir) {
  // Reads only the entries directly under Maildir/new, in no particular order. The directory
  // iterator throws if that directory does not exist, so call this only once the sink has made it.
  std::vector<std::string> mails;
  for (const auto& e : std::filesystem::directory_iterator(dir / "Maildir/new")) mails.push_back(ReadFile(e.path()));
  return mails;
}

TEST(SmtpSinkTest, ThreeRecipientsAndDotLinesArriveIntact) {
  TempDir dir("mail_smtp");
  MailConfig config(dir);
  SmtpSink sink(dir);
  config.Set({"SMTPPort = " + std::to_string(sink.Port())});
  MailModule mail;
  GXPtr<IGXMailbox> box = mail.Box("127.0.0.1", nullptr, nullptr, "from@example.com");
  ASSERT_EQ(box->Open(GXMAILBOX_SMTP), GX_OK) << mail.LogText();
  // Writable arrays, because the recipient list is of char* and a string literal does not convert
  // to that. The null entry ends the list.
  char a[] = "a@example.com", b[] = "b@example.org", c[] = "c@example.net";
  char* to[] = {a, b, c, nullptr};
  // Bare \n line ends and no final newline, with one line that is just the end-of-data mark: sent
  // unstuffed, the text would be cut off before ".x".
  ASSERT_EQ(box->Send(to, "Subject: dots\n\n.\n.x\nlast line"), GX_OK) << mail.LogText();
  EXPECT_EQ(box->Close(), GX_OK);
  std::vector<std::string> mails;
  // The file may show up after Send has returned, so the directory is polled; the lambda leaves
  // its last listing in mails for the checks below.
  ASSERT_TRUE(WaitUntil([&] { return !(mails = Delivered(dir)).empty(); }));
  // Three recipients share one transaction, so one file is stored and its X-RcptTo names all of
  // them.
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("X-RcptTo: a@example.com, b@example.org, c@example.net"), std::string::npos) << mails[0];
  EXPECT_NE(mails[0].find("X-MailFrom: from@example.com"), std::string::npos) << mails[0];
  EXPECT_NE(mails[0].find("\n\n.\n.x\nlast line\n"), std::string::npos) << "the text as given: " << mails[0];
}

class SmtpPeerTest : public ::testing::Test {
 protected:
  // A server that accepts everything unless `replies` says otherwise.
  void Serve(const std::string& greeting, const std::string& replies, std::vector<std::string> settings = {}) {
    // Both arguments are pasted into JSON: greeting needs its own quotes, and a nonempty replies
    // must end with a comma because the HELO row follows it. The special rows stand before the
    // general ones, so that "RCPT TO:<b@" is found ahead of "RCPT".
    peer = std::make_unique<Peer>(Peer::Script(dir, R"({"data": "smtp", "greeting": [)" + greeting +
                                                        R"(], "replies": [)" + replies +
                                                        R"(["HELO", ["250 hello"]], ["MAIL", ["250 ok"]],
                                                           ["RCPT", ["250 ok"]], ["DATA", ["354 go on"]], ["RSET", ["250 reset"]],
                                                           ["QUIT", ["221 bye"]]], "default": ["500 what"]})"));
    // The port is known only once the peer runs, so this setting is added last; tests call Serve
    // before they open a mailbox.
    settings.push_back("SMTPPort = " + std::to_string(peer->Port()));
    config.Set(settings);
  }
  // The commands the peer received, CR shown as <CR>.
  std::string Commands() const { return peer->Transcript(); }

  // The order matters: config is built from dir, and since members are destroyed in reverse, mail
  // goes while the peer and the directory still exist.
  TempDir dir{"mail_smtp_peer"};
  MailConfig config{dir};
  std::unique_ptr<Peer> peer;
  MailModule mail;
};

TEST_F(SmtpPeerTest, TheTextIsDotStuffedWithCrLfAndNoLineOfItIsACommand) {
  Serve(R"("220 peer")", "");
  GXPtr<IGXMailbox> box = mail.Box("127.0.0.1", nullptr, nullptr, "s@example.com");
  ASSERT_EQ(box->Open(GXMAILBOX_SMTP), GX_OK) << mail.LogText();
  char r[] = "r@example.com";
  char* to[] = {r, nullptr};
  // The text mixes \n and \r\n: the first must gain a CR, the second must not get another. "."
  // becomes ".." and ".x" becomes "..x", while QUIT stays plain text.
  ASSERT_EQ(box->Send(to, "Subject: x\n\n.\nQUIT\n.x\r\nend"), GX_OK) << mail.LogText();
  // Closing sends the QUIT that the expected transcript ends with.
  box->Close();
  std::string commands = Commands();
  // HELO <host>, then the mail, then QUIT: the lines of the text were never commands.
  EXPECT_EQ(commands.substr(commands.find('\n') + 1),
            "MAIL FROM:<s@example.com><CR>\nRCPT TO:<r@example.com><CR>\nDATA<CR>\n<DATA 37 bytes>\nQUIT<CR>\n");
  // The 37 bytes counted above include the closing mark: 12 + 2 + 4 + 6 + 5 + 5 for the six text
  // lines, and 3 for ".\r\n".
  EXPECT_EQ(peer->Data(), "Subject: x\r\n\r\n..\r\nQUIT\r\n..x\r\nend\r\n.\r\n");
}

TEST_F(SmtpPeerTest, UnsafeAddressesAreRefusedWithNothingSent) {
  Serve(R"("220 peer")", "");
  // A line break inside an address would end the command and begin a second one; an angle bracket
  // would end the path early.
  char good[] = "r@example.com", crlf[] = "r@example.com>\r\nRCPT TO:<evil@example.com", angle[] = "r<x>@example.com";
  struct {
    const char* sender;
    char* recipient;
  } cases[] = {{"s@example.com", crlf}, {"s@example.com", angle}, {"s@x\r\nRSET", good}, {"<s@example.com>", good},
               {nullptr, good}};
  for (auto& c : cases) {
    GXPtr<IGXMailbox> box = mail.Box("127.0.0.1", nullptr, nullptr, c.sender);
    ASSERT_EQ(box->Open(GXMAILBOX_SMTP), GX_OK);
    // The good address comes first, so a check made only when each RCPT is due would already have
    // sent MAIL; the whole list has to be checked beforehand.
    char* to[] = {good, c.recipient, nullptr};
    EXPECT_EQ(box->Send(to, "text"), GXE_MAILBOX_SENDARGS) << (c.sender ? c.sender : "(null)");
    // A null list is an argument error, unlike a list whose first entry is null, which is
    // accepted.
    EXPECT_EQ(box->Send(nullptr, "text"), GXE_MAILBOX_SENDARGS);
    box->Close();
  }
  EXPECT_EQ(Commands().find("MAIL"), std::string::npos) << Commands();
  // Five cases with two refused sends each, every one logged once.
  EXPECT_EQ(mail.log->RecordsOf(GXE_MAILBOX_SENDARGS).size(), 10u);
}

TEST_F(SmtpPeerTest, ARefusedRecipientStopsTheMail) {
  // Only b is refused: a is accepted before it, and c must never be named to the server.
  Serve(R"("220 peer")", R"(["RCPT TO:<b@", ["451 try later"]], )");
  GXPtr<IGXMailbox> box = mail.Box("127.0.0.1", nullptr, nullptr, "s@example.com");
  ASSERT_EQ(box->Open(GXMAILBOX_SMTP), GX_OK);
  char a[] = "a@example.com", b[] = "b@example.com", c[] = "c@example.com";
  char* to[] = {a, b, c, nullptr};
  EXPECT_EQ(box->Send(to, "text"), GXE_MAILBOX_RECIPIENT);
  std::string commands = Commands();
  EXPECT_EQ(commands.substr(commands.find("MAIL")),
            "MAIL FROM:<s@example.com><CR>\nRCPT TO:<a@example.com><CR>\nRCPT TO:<b@example.com><CR>\n")
      << "nothing after the refused recipient";
  // The next mail first ends the transaction left open.
  char* one[] = {a, nullptr};
  // The refusal left MAIL and one accepted RCPT pending on the server. Without a reset first, the
  // new mail would run into that old transaction.
  EXPECT_EQ(box->Send(one, "again"), GX_OK);
  commands = Commands();
  EXPECT_NE(commands.find("RCPT TO:<b@example.com><CR>\nRSET<CR>\nMAIL FROM"), std::string::npos) << commands;
}

TEST_F(SmtpPeerTest, MultiLineRepliesAre251AndTheLastLineIsJudged) {
  // All three greeting lines must be read before HELO is judged, or "220-with three lines" would
  // be taken for its answer. In the MAIL reply the first line says 250 and the last 550, so a
  // client that stops at the first would miss the refusal.
  Serve(R"("220-peer.example.com greets", "220-with three lines", "220 of greeting")",
        R"(["HELO", ["250-first", "250-second", "250 last"]], ["RCPT TO:<fwd", ["251 will forward"]],
           ["MAIL FROM:<bad", ["250-looks good", "550 but is not"]], )");
  GXPtr<IGXMailbox> box = mail.Box("127.0.0.1", nullptr, nullptr, "s@example.com");
  ASSERT_EQ(box->Open(GXMAILBOX_SMTP), GX_OK) << mail.LogText();
  char fwd[] = "fwd@example.com";
  char* to[] = {fwd, nullptr};
  EXPECT_EQ(box->Send(to, "text"), GX_OK) << "251 counts as accepted";
  box->Close();  // the peer serves one connection at a time
  GXPtr<IGXMailbox> bad = mail.Box("127.0.0.1", nullptr, nullptr, "bad@example.com");
  ASSERT_EQ(bad->Open(GXMAILBOX_SMTP), GX_OK);
  EXPECT_EQ(bad->Send(to, "text"), GXE_MAILBOX_SENDER);
}

TEST_F(SmtpPeerTest, AnEmptyRecipientListGoesFromMailFromToData) {
  Serve(R"("220 peer")", "");
  GXPtr<IGXMailbox> box = mail.Box("127.0.0.1", nullptr, nullptr, "s@example.com");
  ASSERT_EQ(box->Open(GXMAILBOX_SMTP), GX_OK);
  char* none[] = {nullptr};
  // No RCPT is sent at all; the scripted peer answers DATA with 354 regardless, so Send succeeds.
  EXPECT_EQ(box->Send(none, "text"), GX_OK);
  EXPECT_NE(Commands().find("MAIL FROM:<s@example.com><CR>\nDATA<CR>\n"), std::string::npos) << Commands();
}

TEST_F(SmtpPeerTest, RefusedGreetingsAndUnknownServers) {
  Serve(R"("554 no service")", "");
  GXPtr<IGXMailbox> box = mail.Box("127.0.0.1", nullptr, nullptr, "s@example.com");
  // The connection itself succeeds here, so a refused greeting reports the HELO code; the connect
  // code is for a port where nobody listens, as at the end of this test.
  EXPECT_EQ(box->Open(GXMAILBOX_SMTP), GXE_MAILBOX_SMTPHELO);
  char r[] = "r@example.com";
  char* to[] = {r, nullptr};
  EXPECT_EQ(box->Send(to, "text"), GXE_MAILBOX_NOSMTP) << "the refused connection is closed";
  EXPECT_EQ(mail.log->RecordsOf(GXE_MAILBOX_NOSMTP).size(), 1u);

  config.Set({"SMTPPort = " + std::to_string(FreePort())});  // nobody listens there
  // A new mailbox is made after the port has changed.
  GXPtr<IGXMailbox> nowhere = mail.Box("127.0.0.1", nullptr, nullptr, "s@example.com");
  EXPECT_EQ(nowhere->Open(GXMAILBOX_SMTP), GXE_MAILBOX_SMTPCONNECT);
}

// A server that accepts and never answers: each open ends within
// TimeoutSeconds, not when the server gives up.
TEST_F(SmtpPeerTest, ASilentServerTimesOut) {
  peer = std::make_unique<Peer>(Peer::Script(dir, R"({"silent": true})"));
  // One silent peer serves both protocols, as neither gets as far as a greeting.
  config.Set({"SMTPPort = " + std::to_string(peer->Port()), "POP3Port = " + std::to_string(peer->Port()),
              "TimeoutSeconds = 1"});
  for (unsigned long mode : {GXMAILBOX_SMTP, GXMAILBOX_POP3}) {
    GXPtr<IGXMailbox> box = mail.Box();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(box->Open(mode), mode == GXMAILBOX_SMTP ? GXE_MAILBOX_SMTPHELO : GXE_MAILBOX_POP3LOGIN);
    // The timeout is 1 second, which leaves one more for slow machines; a wait that started afresh
    // for a second step would use that up and fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "mode " << mode;
  }
}

}  // namespace
}  // namespace mailtest
