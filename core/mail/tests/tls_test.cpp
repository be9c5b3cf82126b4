// POP3 under TLS (STLS): the server's certificate checked against the
// configured CA and the server's name before anything of the login is sent.
#include <string>

#include "mail_test_support.h"

namespace mailtest {
namespace {

class TlsTest : public ::testing::Test {
 protected:
  TempDir dir{"mail_tls"};
  MailConfig config{dir};
  Certificates certificates{dir};
  Dovecot server{dir, &certificates};
  MailModule mail;
};

TEST_F(TlsTest, RequiredTlsWithTheTestsCaLogsIn) {
  server.Deliver("Subject: secret\n\nunder TLS\n");
  for (const char* name : {"localhost", "127.0.0.1"}) {  // the certificate names both
    config.Set({"POP3Port = " + std::to_string(server.Port()), "POP3TLS = 2", "TLSCAFile = \"" + certificates.ca + "\""});
    GXPtr<IGXMailbox> box = mail.Box(name);
    ASSERT_EQ(box->Open(GXMAILBOX_POP3), GX_OK) << name << "\n" << mail.LogText() << server.Log();
    GXPtr<IGXValList> read;
    ASSERT_EQ(box->Retrieve(0, 0, read.put()), GX_OK);
    const char* text = nullptr;
    ASSERT_EQ(GXGetValListString(read.get(), "1", &text), GX_OK);
    EXPECT_STREQ(text, "Subject: secret\r\n\r\nunder TLS\r\n");
    EXPECT_EQ(box->Close(), GX_OK);
  }
  EXPECT_NE(server.Log().find("user=<gxuser>, method=PLAIN, rip=127.0.0.1, lip=127.0.0.1, mpid="), std::string::npos);
  EXPECT_NE(server.Log().find(", TLS, session="), std::string::npos) << "the login went under TLS: " << server.Log();
}

// A recording relay between the mailbox and dovecot shows what left the
// mailbox: the STLS request and the start of the handshake, no login.
TEST_F(TlsTest, AWrongCaEndsTheOpenBeforeTheLogin) {
  Peer relay = Peer::Relay(dir, server.Port());
  for (const char* setting : {"POP3TLS = 1", "POP3TLS = 2"}) {
    config.Set({"POP3Port = " + std::to_string(relay.Port()), setting,
                "TLSCAFile = \"" + certificates.otherCa + "\""});
    mail.log->Clear();
    GXPtr<IGXMailbox> box = mail.Box("localhost");
    EXPECT_EQ(box->Open(GXMAILBOX_POP3), GXE_MAILBOX_POP3LOGIN) << setting;
    EXPECT_NE(mail.LogText().find("certificate"), std::string::npos) << mail.LogText();
    EXPECT_EQ(box->RetrieveCount(), GXE_MAILBOX_NOPOP3) << "closed";
  }
  const std::string sent = relay.Transcript();
  EXPECT_NE(sent.find("STLS\r\n"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("USER"), std::string::npos);
  EXPECT_EQ(sent.find("PASS"), std::string::npos);
  EXPECT_EQ(sent.find(kPassword), std::string::npos);
}

TEST_F(TlsTest, TheSystemStoreDoesNotKnowTheTestsCa) {
  config.Set({"POP3Port = " + std::to_string(server.Port()), "POP3TLS = 2"});
  GXPtr<IGXMailbox> box = mail.Box("localhost");
  EXPECT_EQ(box->Open(GXMAILBOX_POP3), GXE_MAILBOX_POP3LOGIN);
  EXPECT_NE(mail.LogText().find("certificate"), std::string::npos) << mail.LogText();
}

// A server that offers no STLS: with POP3TLS 2 refused before the login;
// with 1 one warning and the plain login goes on.
TEST(PlainServerTls, RequiredTlsRefusesAServerWithoutStls) {
  TempDir dir("mail_tls_plain");
  MailConfig config(dir);
  Peer peer = Peer::Script(dir, R"({"greeting": ["+OK plain"], "replies": [["CAPA", ["+OK", "USER", "UIDL", "."]],
      ["USER", ["+OK"]], ["PASS", ["+OK"]], ["STAT", ["+OK 0 0"]], ["QUIT", ["+OK"]]]})");
  MailModule mail;
  config.Set({"POP3Port = " + std::to_string(peer.Port()), "POP3TLS = 2"});
  GXPtr<IGXMailbox> box = mail.Box();
  EXPECT_EQ(box->Open(GXMAILBOX_POP3), GXE_MAILBOX_POP3LOGIN);
  EXPECT_NE(mail.LogText().find("no STLS"), std::string::npos) << mail.LogText();
  EXPECT_EQ(peer.Transcript().find("USER"), std::string::npos) << peer.Transcript();

  config.Set({"POP3Port = " + std::to_string(peer.Port()), "POP3TLS = 1"});
  GXPtr<IGXMailbox> lenient = mail.Box();
  EXPECT_EQ(lenient->Open(GXMAILBOX_POP3), GX_OK);
  EXPECT_EQ(mail.log->RecordsOf(GXMSG_MAILBOX_PLAINLOGIN).size(), 1u);
  EXPECT_EQ(mail.LogText().find(kPassword), std::string::npos);
}

}  // namespace
}  // namespace mailtest
