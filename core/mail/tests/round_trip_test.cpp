// A mail sent through aiosmtpd is read back from dovecot over the same
// Maildir, byte for byte (aiosmtpd adds its three X- headers).
#include <string>

#include "mail_test_support.h"

namespace mailtest {
namespace {

// The text without the header lines aiosmtpd adds (X-Peer, X-MailFrom, X-RcptTo).
std::string WithoutSinkHeaders(std::string text) {
  for (const char* name : {"X-Peer: ", "X-MailFrom: ", "X-RcptTo: "}) {
    const size_t at = text.find(std::string("\r\n") + name);
    if (at == std::string::npos) continue;
    const size_t end = text.find("\r\n", at + 2);
    text.erase(at, end - at);
  }
  return text;
}

TEST(RoundTrip, SentThroughSmtpReadBackOverPop3) {
  TempDir dir("mail_round_trip");
  MailConfig config(dir);
  Dovecot pop3(dir);
  SmtpSink smtp(dir);
  config.Set({"POP3Port = " + std::to_string(pop3.Port()), "SMTPPort = " + std::to_string(smtp.Port()),
              "POP3TLS = 0"});
  MailModule mail;
  GXPtr<IGXMailbox> box = mail.Box("127.0.0.1", kUser, kPassword, "reports@example.com");
  ASSERT_EQ(box->Open(GXMAILBOX_SMTP), GX_OK) << mail.LogText();
  const std::string text =
      "From: reports@example.com\r\nTo: ops@example.com\r\nSubject: nightly report\r\n\r\n"
      "Line one.\r\n.\r\n..two dots\r\n.leading dot\r\n\r\n  indented, trailing blanks  \r\nlast\r\n";
  char ops[] = "ops@example.com";
  char* to[] = {ops, nullptr};
  ASSERT_EQ(box->Send(to, text.c_str()), GX_OK) << mail.LogText();

  ASSERT_EQ(box->Open(GXMAILBOX_POP3 | GXMAILBOX_SMTP), GX_OK) << mail.LogText() << pop3.Log();
  GXPtr<IGXValList> read;
  ASSERT_TRUE(WaitUntil([&] {
    box->Open(GXMAILBOX_POP3);
    return box->Retrieve(0, 1, read.put()) == GX_OK && read;
  }));
  const char* got = nullptr;
  ASSERT_EQ(GXGetValListString(read.get(), "1", &got), GX_OK);
  EXPECT_EQ(WithoutSinkHeaders(got), text);
  EXPECT_EQ(box->Close(), GX_OK);
}

}  // namespace
}  // namespace mailtest
