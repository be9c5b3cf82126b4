// com.tavoware.mailbox from Java over the mailbox module and real servers on
// loopback (aiosmtpd delivering into the Maildir that dovecot serves over
// POP3): a mail sent from Java to two recipients arrives, and is read back
// over POP3 with the password Java gave; a server that refuses, and empty or
// missing recipient lists, give the mailbox's codes; the module's holder
// keeps what Java gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting_object.h"
#include "java_calls.h"
#include "mail_test_support.h"

namespace {

using namespace mailtest;

constexpr char kCreate[] =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Lcom/tavoware/types/COM;";
constexpr char kSend[] = "([Ljava/lang/String;Ljava/lang/String;)I";

std::vector<std::string> Delivered(const TempDir& dir) {
  std::vector<std::string> mails;
  for (const auto& e : std::filesystem::directory_iterator(dir / "Maildir/new")) mails.push_back(ReadFile(e.path()));
  return mails;
}

class MailboxFromJava : public ::testing::Test, protected GXJavaCalls {
 protected:
  void SetUp() override { StartJava(); }
  void TearDown() override { EndJava(); }
  // A Java Mailbox made by createMailboxnative, or null.
  HObject* Box(MailModule& mail, const char* user, const char* password) {
    HObject* module = Keep(GXJavaConstructorCOM("com/tavoware/mailbox/MailboxModule", mail.module.get()));
    HObject* made = Obj(module, "createMailboxnative", kCreate, S("127.0.0.1"), S(user), S(password),
                        S("from@example.com"));
    if (!made) return nullptr;
    auto box = GXPtr<IGXMailbox>::Adopt(
        static_cast<IGXMailbox*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(made), IID_IGXMailbox)));
    return box ? Keep(GXJavaConstructorCOM("com/tavoware/mailbox/Mailbox", box.get())) : nullptr;
  }
  jobjectArray Recipients(const std::vector<const char*>& names) {
    jobjectArray list = Env()->NewObjectArray(static_cast<jsize>(names.size()), Env()->FindClass("java/lang/String"), nullptr);
    for (size_t i = 0; i < names.size(); ++i) Env()->SetObjectArrayElement(list, static_cast<jsize>(i), S(names[i]));
    return list;
  }
};

TEST_F(MailboxFromJava, AMailToTwoRecipientsArrivesAndIsReadBack) {
  TempDir dir("jbmailbox");
  MailConfig config(dir);
  Dovecot pop3(dir);
  SmtpSink smtp(dir);
  config.Set({"SMTPPort = " + std::to_string(smtp.Port()), "POP3Port = " + std::to_string(pop3.Port())});
  MailModule mail;
  HObject* box = Box(mail, kUser, kPassword);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(Int(box, "opennative", "(I)I", static_cast<jint>(GXMAILBOX_POP3 | GXMAILBOX_SMTP)), 0) << mail.LogText();
  EXPECT_EQ(Int(box, "retrieveCountnative", "()I"), 0) << "an empty mailbox";
  // No null element at the end: the list still ends there.
  ASSERT_EQ(Int(box, "sendnative", kSend, Recipients({"a@example.com", "b@example.org"}),
                S("Subject: from Java\n\nsent through the bridge")),
            0)
      << mail.LogText();
  std::vector<std::string> mails;
  ASSERT_TRUE(WaitUntil([&] { return !(mails = Delivered(dir)).empty(); }));
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("X-RcptTo: a@example.com, b@example.org"), std::string::npos) << mails[0];
  EXPECT_NE(mails[0].find("X-MailFrom: from@example.com"), std::string::npos) << mails[0];
  EXPECT_EQ(Int(box, "closenative", "()I"), 0);

  // Read back over a new POP3 session.
  ASSERT_EQ(Int(box, "opennative", "(I)I", static_cast<jint>(GXMAILBOX_POP3)), 0) << mail.LogText();
  EXPECT_EQ(Int(box, "retrieveCountnative", "()I"), 1);
  HObject* read = Obj(box, "retrievenative", "(II)Lcom/tavoware/util/ValList;", 0, 0);
  ASSERT_TRUE(Is(read, "com/tavoware/util/ValList"));
  auto list = GXPtr<IGXValList>::Adopt(
      static_cast<IGXValList*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(read), IID_IGXValList)));
  const char* text = nullptr;
  ASSERT_TRUE(list && GXGetValListString(list.get(), "1", &text) == GX_OK && text);
  EXPECT_NE(std::string(text).find("sent through the bridge"), std::string::npos) << text;
  EXPECT_EQ(Int(box, "retrieveResetnative", "()I"), 0);
  EXPECT_EQ(Int(box, "closenative", "()I"), 0);
  EXPECT_EQ(mail.LogText().find(kPassword), std::string::npos) << "the password is never logged";
}

TEST_F(MailboxFromJava, RefusalsComeBackAsTheMailboxsCodes) {
  TempDir dir("jbmailbox_refused");
  MailConfig config(dir);
  SmtpSink smtp(dir);
  const int closed = gx::test_support::FreePort();  // nothing listens there
  MailModule mail;
  config.Set({"SMTPPort = " + std::to_string(closed), "TimeoutSeconds = 5"});
  HObject* refused = Box(mail, nullptr, nullptr);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(Int(refused, "opennative", "(I)I", static_cast<jint>(GXMAILBOX_SMTP)), static_cast<jint>(GXE_MAILBOX_SMTPCONNECT));
  EXPECT_EQ(Int(refused, "sendnative", kSend, Recipients({"a@example.com"}), S("x")), static_cast<jint>(GXE_MAILBOX_NOSMTP));

  config.Set({"SMTPPort = " + std::to_string(smtp.Port())});
  HObject* box = Box(mail, nullptr, nullptr);
  ASSERT_EQ(Int(box, "opennative", "(I)I", static_cast<jint>(GXMAILBOX_SMTP)), 0) << mail.LogText();
  // No recipient: the server refuses the mail; no list at all: the mailbox does.
  EXPECT_EQ(Int(box, "sendnative", kSend, Recipients({}), S("x")), static_cast<jint>(GXE_MAILBOX_RECIPIENT));
  EXPECT_EQ(Int(box, "sendnative", kSend, Recipients({nullptr, "b@example.org"}), S("x")),
            static_cast<jint>(GXE_MAILBOX_RECIPIENT))
      << "a list that ends at once";
  EXPECT_EQ(Int(box, "sendnative", kSend, nullptr, S("x")), static_cast<jint>(GXE_MAILBOX_SENDARGS));
  EXPECT_EQ(Int(box, "closenative", "()I"), 0);
  EXPECT_TRUE(Delivered(dir).empty());
}

TEST_F(MailboxFromJava, TheModulesHolderKeepsWhatJavaGivesIt) {
  TempDir dir("jbmailbox_holder");
  MailConfig config(dir);
  MailModule mail;
  ServiceStandIn service;
  CheckHolderNatives("com/tavoware/mailbox/MailboxModule", mail.module.get(), service.Identity());
}

}  // namespace
