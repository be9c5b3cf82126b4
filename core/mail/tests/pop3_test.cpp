// Reading mail over POP3: against dovecot for what a real server does, and
// against the scripted peer for LAST and for servers that misbehave.
#include <string>

#include "mail_test_support.h"

namespace mailtest {
namespace {

// Messages are filed under their number as text. A null list or a missing key gives "(none)", so a
// failed read shows up as a mismatch and not as a crash.
std::string Text(IGXValList* list, const char* key) {
  const char* text = nullptr;
  return list && GXGetValListString(list, key, &text) == GX_OK ? text : "(none)";
}

// The order of the members matters: the settings and the server live in the directory, so it is
// made first and removed last, after the module is down and dovecot has stopped.
class DovecotTest : public ::testing::Test {
 protected:
  // The port is known only once the server is constructed. TLS is off because this dovecot runs
  // without certificates.
  void SetUp() override { config.Set({"POP3Port = " + std::to_string(server.Port()), "POP3TLS = 0"}); }
  TempDir dir{"mail_pop3"};
  MailConfig config{dir};
  Dovecot server{dir};
  MailModule mail;
};

TEST_F(DovecotTest, CountRetrieveDeleteAndReset) {
  // Deliver puts a rising number into each file name, and the checks below count on message 1
  // being the first delivered.
  for (const char* m : {"Subject: one\n\nfirst\n", "Subject: two\n\nsecond\n", "Subject: three\n\nthird\n"})
    server.Deliver(m);
  GXPtr<IGXMailbox> box = mail.Box();
  ASSERT_EQ(box->Open(GXMAILBOX_POP3), GX_OK) << mail.LogText() << server.Log();
  EXPECT_EQ(box->RetrieveCount(), 3u);

  // Deleted in the session, then undone by RSET: all three stay.
  GXPtr<IGXValList> read;
  // The first flag asks for new messages only, the second deletes what was read.
  ASSERT_EQ(box->Retrieve(0, 1, read.put()), GX_OK);
  EXPECT_EQ(read->GetCount(), 3u);
  EXPECT_EQ(Text(read.get(), "1"), "Subject: one\r\n\r\nfirst\r\n") << "line ends kept, no final dot line";
  EXPECT_EQ(Text(read.get(), "3"), "Subject: three\r\n\r\nthird\r\n");
  // The reset has to come before Close, since QUIT is what makes the deletions final.
  EXPECT_EQ(box->RetrieveReset(), GX_OK);
  ASSERT_EQ(box->Close(), GX_OK);
  ASSERT_EQ(box->Open(GXMAILBOX_POP3), GX_OK);
  EXPECT_EQ(box->RetrieveCount(), 3u);

  // Deleted and committed by QUIT.
  ASSERT_EQ(box->Retrieve(0, 1, read.put()), GX_OK);
  ASSERT_EQ(box->Close(), GX_OK);
  ASSERT_EQ(box->Open(GXMAILBOX_POP3), GX_OK);
  EXPECT_EQ(box->RetrieveCount(), 0u);
  EXPECT_EQ(box->Retrieve(0, 0, read.put()), GX_OK);
  // The pointer still held the list of the last Retrieve, so this also shows that a call without
  // messages leaves no old list behind.
  EXPECT_FALSE(read) << "nothing to read: no list";
}

TEST_F(DovecotTest, DotLinesAreUnstuffed) {
  // On the wire the server doubles each leading dot: "." travels as ".." and "..two" as "...two".
  // Taking off exactly one gives the text back; taking off none or all would change it, and the
  // first body line must not pass for the end of the message.
  server.Deliver("Subject: dots\n\n.\n.leading\n..two\nend.\n");
  GXPtr<IGXMailbox> box = mail.Box();
  ASSERT_EQ(box->Open(GXMAILBOX_POP3), GX_OK);
  GXPtr<IGXValList> read;
  ASSERT_EQ(box->Retrieve(0, 0, read.put()), GX_OK);
  EXPECT_EQ(Text(read.get(), "1"), "Subject: dots\r\n\r\n.\r\n.leading\r\n..two\r\nend.\r\n");
}

// What was read is remembered by the mailbox object and survives Close and Open, so after the
// third delivery just one message is new. Its key is "3", the message number on the server and not
// the place in the list.
TEST_F(DovecotTest, OnlyNewGoesByTheUidlsThisMailboxHasRead) {
  server.Deliver("Subject: a\n\na\n");
  server.Deliver("Subject: b\n\nb\n");
  GXPtr<IGXMailbox> box = mail.Box();
  ASSERT_EQ(box->Open(GXMAILBOX_POP3), GX_OK);
  GXPtr<IGXValList> read;
  ASSERT_EQ(box->Retrieve(1, 0, read.put()), GX_OK);
  EXPECT_EQ(read->GetCount(), 2u);
  EXPECT_EQ(box->Retrieve(1, 0, read.put()), GX_OK);
  EXPECT_FALSE(read) << "both read already";
  box->Close();
  server.Deliver("Subject: c\n\nc\n");
  ASSERT_EQ(box->Open(GXMAILBOX_POP3), GX_OK);
  ASSERT_EQ(box->Retrieve(1, 0, read.put()), GX_OK);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetCount(), 1u);
  EXPECT_EQ(Text(read.get(), "3"), "Subject: c\r\n\r\nc\r\n");
  // A mailbox of its own has read nothing yet.
  GXPtr<IGXMailbox> other = mail.Box();
  ASSERT_EQ(other->Open(GXMAILBOX_POP3), GX_OK);
  ASSERT_EQ(other->Retrieve(1, 0, read.put()), GX_OK);
  EXPECT_EQ(read->GetCount(), 3u);
}

TEST_F(DovecotTest, AWrongPasswordIsRefusedAndNeverLogged) {
  GXPtr<IGXMailbox> box = mail.Box("127.0.0.1", kUser, "not-the-password-4412");
  EXPECT_EQ(box->Open(GXMAILBOX_POP3), GXE_MAILBOX_POP3LOGIN);
  EXPECT_EQ(mail.log->RecordsOf(GXE_MAILBOX_POP3LOGIN).size(), 1u);
  // The record must name the server, which also proves that the search for the password below
  // looks at a real text.
  EXPECT_NE(mail.LogText().find("127.0.0.1"), std::string::npos) << mail.LogText();
  EXPECT_EQ(mail.LogText().find("not-the-password-4412"), std::string::npos) << mail.LogText();
  EXPECT_EQ(box->RetrieveCount(), GXE_MAILBOX_NOPOP3) << "the refused connection is closed";
}

// The scripted peer: a login that works, then what each case needs.
std::string Script(const std::string& greeting, const std::string& replies) {
  // The greeting comes as quoted JSON strings and the replies as whole entries, each with a comma
  // after it, because the QUIT entry follows directly; an empty text for the replies is fine too.
  return R"({"greeting": [)" + greeting + R"(], "replies": [["USER", ["+OK"]], ["PASS", ["+OK logged in"]], )" +
         replies + R"(["QUIT", ["+OK bye"]]]})";
}

class PeerTest : public ::testing::Test {
 protected:
  void Serve(const std::string& script, std::vector<std::string> settings = {}) {
    // The peer must run before the settings are written, as they need its port. Set rewrites the
    // whole file, so nothing from an earlier Serve carries over.
    peer = std::make_unique<Peer>(Peer::Script(dir, script));
    settings.push_back("POP3Port = " + std::to_string(peer->Port()));
    config.Set(settings);
  }
  TempDir dir{"mail_pop3_peer"};
  MailConfig config{dir};
  std::unique_ptr<Peer> peer;
  MailModule mail;
};

TEST_F(PeerTest, AGreetingOfPlusOkAloneOpens) {
  Serve(Script(R"("+OK")", R"(["STAT", ["+OK 0 0"]], )"));
  GXPtr<IGXMailbox> box = mail.Box();
  ASSERT_EQ(box->Open(GXMAILBOX_POP3), GX_OK) << mail.LogText();
  EXPECT_EQ(box->RetrieveCount(), 0u);
  // With POP3TLS 1 and no STLS offered the plain login goes on, with one warning.
  EXPECT_EQ(mail.log->RecordsOf(GXMSG_MAILBOX_PLAINLOGIN).size(), 1u);
  box->Close();
  EXPECT_NE(peer->Transcript().find("USER gxuser<CR>\nPASS "), std::string::npos)
      << "commands end with CR LF: " << peer->Transcript();
}

TEST_F(PeerTest, LastEqualToStatGivesNothing) {
  // LAST names 2 as the highest message already read and STAT counts 2, so nothing lies beyond it
  // and no RETR may be sent.
  Serve(Script(R"("+OK ready")", R"(["LAST", ["+OK 2"]], ["STAT", ["+OK 2 200"]], )"), {"POP3TLS = 0"});
  GXPtr<IGXMailbox> box = mail.Box();
  ASSERT_EQ(box->Open(GXMAILBOX_POP3), GX_OK);
  GXPtr<IGXValList> read;
  EXPECT_EQ(box->Retrieve(1, 0, read.put()), GX_OK);
  EXPECT_FALSE(read);
  box->Close();
  EXPECT_EQ(peer->Transcript().find("RETR"), std::string::npos) << peer->Transcript();
}

TEST_F(PeerTest, LastBelowStatReadsTheRestToTheDotLineWhateverSizeWasAnnounced) {
  // Message 1 counts as read, which leaves message 2. Its reply announces 3 octets but goes on to
  // the dot line; a client that trusted the number would take the remaining lines for the answer
  // to the next STAT. The ".." line comes out as a single dot.
  Serve(Script(R"("+OK ready")", R"(["LAST", ["+OK 1"]], ["STAT", ["+OK 2 20"]],
        ["RETR 2", ["+OK 3 octets", "Subject: x", "", "a longer body than announced", "..", "."]], )"),
        {"POP3TLS = 0"});
  GXPtr<IGXMailbox> box = mail.Box();
  ASSERT_EQ(box->Open(GXMAILBOX_POP3), GX_OK);
  GXPtr<IGXValList> read;
  ASSERT_EQ(box->Retrieve(1, 0, read.put()), GX_OK);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetCount(), 1u);
  EXPECT_EQ(Text(read.get(), "2"), "Subject: x\r\n\r\na longer body than announced\r\n.\r\n");
  EXPECT_EQ(box->RetrieveCount(), 2u) << "the dialogue kept its step";
}

// Each case breaks the dialogue either in the login or in Retrieve, and each must end with a
// closed connection and a log record. In the case with the huge count message 1 arrives whole
// before the close, and still no partial list is handed out.
TEST_F(PeerTest, BrokenRepliesCloseTheConnection) {
  const std::string longLine = "+OK " + std::string(600, 'x');
  struct Case {
    const char* what;
    std::string script;
    bool loginFails;  // else Retrieve fails
  } cases[] = {
      {"an over-long greeting", Script("\"" + longLine + "\"", ""), true},
      {"a greeting of -ERR", Script(R"("-ERR go away")", ""), true},
      {"a greeting that is not POP3", Script(R"("220 smtp.example.com")", ""), true},
      {"a server that closes in the greeting", Script(R"("<raw>+OK half", "<close>")", ""), true},
      {"a server that closes mid-message",
       Script(R"("+OK")", R"(["STAT", ["+OK 1 10"]], ["RETR", ["+OK", "line one", "<close>"]], )"), false},
      {"an over-long reply line",
       Script(R"("+OK")", "[\"STAT\", [\"" + longLine + "\"]], "), false},
      {"a count of four thousand million, then a close",
       Script(R"("+OK")", R"(["STAT", ["+OK 4000000000 1"]], ["RETR 1", ["+OK", "one", "."]], ["RETR 2", ["<close>"]], )"),
       false},
      {"a message over MaxMessageBytes",
       Script(R"("+OK")", "[\"STAT\", [\"+OK 1 2000\"]], [\"RETR\", [\"+OK\", \"" + std::string(900, 'y') +
                              "\", \"" + std::string(900, 'z') + "\", \".\"]], "),
       false},
  };
  for (Case& c : cases) {
    // The limit of 1024 matters for the last case: its first line of 900 characters fits, the
    // second brings the message to 1800 and over it.
    Serve(c.script, {"POP3TLS = 0", "MaxMessageBytes = 1024"});
    // Cleared for each case, so that the check for a record at the end cannot be met by an earlier
    // one.
    mail.log->Clear();
    GXPtr<IGXMailbox> box = mail.Box();
    if (c.loginFails) {
      EXPECT_EQ(box->Open(GXMAILBOX_POP3), GXE_MAILBOX_POP3LOGIN) << c.what;
    } else {
      ASSERT_EQ(box->Open(GXMAILBOX_POP3), GX_OK) << c.what;
      GXPtr<IGXValList> read;
      EXPECT_EQ(box->Retrieve(0, 0, read.put()), GXE_MAILBOX_NOPOP3) << c.what;
      EXPECT_FALSE(read) << c.what;
    }
    EXPECT_EQ(box->RetrieveCount(), GXE_MAILBOX_NOPOP3) << c.what << ": the connection is closed";
    EXPECT_FALSE(mail.log->Records().empty()) << c.what;
  }
}

TEST_F(PeerTest, UnsafeLoginTextsAreRefusedBeforeAnythingIsSent) {
  Serve(Script(R"("+OK")", ""));
  // A line break inside a name or password would end the command there and make the server read
  // "DELE 1" as one of its own. The casts give the null pointers the type of the other pairs,
  // which the list needs.
  for (auto [user, password] : {std::pair{"gxuser\r\nDELE 1", kPassword}, std::pair{kUser, "pw\nDELE 1"},
                                std::pair{(const char*)nullptr, kPassword}, std::pair{kUser, (const char*)nullptr}}) {
    GXPtr<IGXMailbox> box = mail.Box("127.0.0.1", user, password);
    EXPECT_EQ(box->Open(GXMAILBOX_POP3), GXE_MAILBOX_POP3ARGS);
  }
  // A mailbox without a server can be made; only Open refuses it, with the same code as for the
  // login texts.
  GXPtr<IGXMailbox> noServer = mail.Box(nullptr);
  EXPECT_EQ(noServer->Open(GXMAILBOX_POP3), GXE_MAILBOX_POP3ARGS);
  EXPECT_NE(mail.LogText().find("<NULL>"), std::string::npos) << mail.LogText();
  EXPECT_EQ(peer->Transcript(), "") << "nothing reached the server";
}

}  // namespace
}  // namespace mailtest
