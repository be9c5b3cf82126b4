// The module: its name in the context, its creator and factory codes, its
// administration object, and mailboxes used without a connection.
#include <dlfcn.h>

#include <string>

#include "gx/admin.h"
#include "mail_test_support.h"
#include "smtp_conn.h"

namespace mailtest {
namespace {

TEST(MailModuleTest, RegistersItselfAndMakesMailboxes) {
  TempDir dir("mail_module");
  // Declared before the module, so the settings are in place when it starts and outlive it.
  MailConfig config(dir);
  MailModule mail;
  GXPtr<IGXModuleMailbox> found;
  ASSERT_EQ(GXContextGetMailboxModule(mail.context.get(), found.put()), GX_OK);
  EXPECT_EQ(found.get(), mail.module.get());

  GXPtr<IGXObject> object;
  EXPECT_EQ(mail.module->CreateMailbox("127.0.0.1", "u", "p", "s@x", nullptr), GXE_POINTER);
  // The top-level domain "invalid" is reserved and never resolves, so this fails the same way on
  // any network.
  EXPECT_EQ(mail.module->CreateMailbox("no-such-host.invalid", "u", "p", "s@x", object.put()), GXE_MAILBOX_UNRESOLVED);
  EXPECT_FALSE(object);
  EXPECT_EQ(mail.log->Count(), 0u) << "an unresolved server is not logged";

  // Interfaces and their codes: the module's plain set, the mailbox's own.
  GXPtr<IUnknown> any;
  EXPECT_EQ(mail.module->QueryInterface(IID_IGXMailbox, any.put_void()), GXE_NOINTERFACE);
  EXPECT_EQ(mail.module->QueryInterface(IID_IGXModule, nullptr), GXE_POINTER);
  EXPECT_EQ(mail.module->QueryInterface(IID_IGXEventLogClient, any.put_void()), GX_OK);
  GXPtr<IGXMailbox> box = mail.Box();
  // The mailbox answers an unknown interface, and below a null pointer, with other codes than the
  // module does above; callers can see the difference, so both sets are pinned.
  EXPECT_EQ(box->QueryInterface(IID_IGXModuleMailbox, any.put_void()), 0x8024000Eu);
  EXPECT_EQ(box->QueryInterface(IID_IGXMailbox, nullptr), GXE_CF_POINTER);

  // Every command goes to the administration base.
  GXPtr<IGXAdmin> admin;
  ASSERT_EQ(mail.module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  GXPtr<IGXValList> in = GXPtr<IGXValList>::Adopt(GXCreateValList()), out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(in.get(), "gencmd", 999);
  EXPECT_EQ(admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, mail.context.get(), nullptr), GXE_NOTAVAILABLE);
}

TEST(MailModuleTest, WithoutAConnectionEachCallSaysSo) {
  TempDir dir("mail_module");
  MailConfig config(dir);
  MailModule mail;
  GXPtr<IGXMailbox> box = mail.Box("127.0.0.1");
  // Send takes a list of char pointers closed by a null one, hence the writable array.
  char r[] = "r@example.com";
  char* to[] = {r, nullptr};
  EXPECT_EQ(box->Send(to, "text"), GXE_MAILBOX_NOSMTP);
  EXPECT_EQ(box->RetrieveCount(), GXE_MAILBOX_NOPOP3);
  EXPECT_EQ(box->RetrieveReset(), GXE_MAILBOX_NOPOP3);
  GXPtr<IGXValList> read;
  EXPECT_EQ(box->Retrieve(0, 0, read.put()), GXE_MAILBOX_NOPOP3);
  EXPECT_EQ(box->Retrieve(0, 0, nullptr), GXE_POINTER);
  EXPECT_EQ(mail.log->RecordsOf(GXE_MAILBOX_NOSMTP).size(), 1u);
  // The two records come from RetrieveCount and from Retrieve with a list to fill; the call with a
  // null pointer fails on its argument instead.
  EXPECT_EQ(mail.log->RecordsOf(GXE_MAILBOX_NOPOP3).size(), 2u) << "RetrieveReset is not logged";
  EXPECT_EQ(box->Close(), GX_OK);

  config.Set({"POP3Port = " + std::to_string(FreePort())});  // nobody listens there
  GXPtr<IGXMailbox> nowhere = mail.Box("127.0.0.1");
  // Both protocols are asked for, but the code is that of POP3: it goes first, and its failure
  // ends Open before SMTP is tried.
  EXPECT_EQ(nowhere->Open(GXMAILBOX_POP3 | GXMAILBOX_SMTP), GXE_MAILBOX_POP3CONNECT);
  EXPECT_EQ(mail.log->RecordsOf(GXE_MAILBOX_SMTPCONNECT).size(), 0u) << "no SMTP after a failed POP3";
}

TEST(MailModuleTest, TheCCreatorOfTheLibrary) {
  const std::string path = std::string(std::getenv("GX_BUILD_DIR")) + "/lib/libmailaccess.so";
  // Loaded at run time rather than linked, so the test sees what the built library exports.
  // RTLD_NOW resolves its functions at once and makes a missing one fail here. It is not closed
  // again, as the module made below is released at the end of the test and still needs its code.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using Creator = HRESULT (*)(IGXObject**);
  // The lookup goes by the plain name, which works only while the creator has C linkage.
  auto create = reinterpret_cast<Creator>(dlsym(library, "GXModuleMailboxBasic"));
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create(nullptr), GXE_POINTER);
  GXPtr<IGXObject> module;
  ASSERT_EQ(create(module.put()), GX_OK);
  EXPECT_TRUE(module.as<IGXModuleMailbox>(IID_IGXModuleMailbox));
}

// The fifth case covers dots: "." becomes "..", ".x" becomes "..x" and ".." becomes "...", while
// the dot of "x." is not at a line start and stays single. In the last case an undoubled dot line
// would end the mail early and the server would take QUIT for a command.
TEST(MailText, DataTextIsDotStuffedWithCrLf) {
  struct {
    const char* text;
    const char* wire;
  } cases[] = {
      {"", ".\r\n"},
      {"one", "one\r\n.\r\n"},
      {"a\nb\n", "a\r\nb\r\n.\r\n"},
      {"a\r\nb\rc", "a\r\nb\r\nc\r\n.\r\n"},
      {".\n.x\n..\nx.", "..\r\n..x\r\n...\r\nx.\r\n.\r\n"},
      {"\n\n", "\r\n\r\n.\r\n"},
      {"end\r\n.\r\nQUIT\r\n", "end\r\n..\r\nQUIT\r\n.\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(GXMailDataText(c.text), c.wire) << c.text;
}

}  // namespace
}  // namespace mailtest
