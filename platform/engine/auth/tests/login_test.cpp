// Logins and rights through the credentials module as the administration
// server reaches them (GXContextAuthenticate, GXIsAuthorized), the password
// file's checks, its re-reading, and what the log may never hold.
#include <sys/stat.h>
#include <unistd.h>

#include "auth_test_support.h"
#include "gx/iids.h"

namespace gx::auth::test {
namespace {

class LoginTest : public AuthFixture {
 protected:
  // The base SetUp comes first because it makes the configuration that names the password file and
  // installs the capturing log. The users are written before Start, so the module's first read
  // already finds all three.
  void SetUp() override {
    AuthFixture::SetUp();
    SetUser("ada", "correct horse", kAdmin | kDeploy);
    SetUser("olga", "only-admin", kAdmin);
    SetUser("nora", "no rights", 0);
    Start();
  }
};

TEST_F(LoginTest, LoginsAndTheRightsTheyCarry) {
  struct Case {
    const char* what;
    const char* user;
    const char* password;
    bool loggedIn, admin, deploy;
  } cases[] = {
      {"the right password", "ada", "correct horse", true, true, true},
      {"a wrong password", "ada", "correct horsE", false, false, false},
      {"a prefix of the password", "ada", "correct", false, false, false},
      {"another user's password", "ada", "only-admin", false, false, false},
      {"an unknown user", "mallory", "correct horse", false, false, false},
      {"an empty user and password", "", "", false, false, false},
      {"a known user, an empty password", "ada", "", false, false, false},
      {"an ADMIN-only user", "olga", "only-admin", true, true, false},
      {"a user without rights", "nora", "no rights", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXPtr<IGXCred> cred = Login(c.user, c.password);
    ASSERT_EQ(static_cast<bool>(cred), c.loggedIn);
    // A refused login leaves no credential whose rights could be asked for.
    if (!cred) continue;
    EXPECT_EQ(Admin(cred.get()), c.admin);
    EXPECT_EQ(Deploy(cred.get()), c.deploy);
    GXPtr<IGXPrincipal> principal;
    ASSERT_EQ(cred->GetPrincipal(0, 0, principal.put()), GX_OK);
    char name[64];
    ASSERT_EQ(principal->GetName(name, sizeof name), GX_OK);
    EXPECT_STREQ(name, c.user);
    // Two bytes hold one letter and the ending zero, too few for any name that logs in here.
    EXPECT_NE(principal->GetName(name, 2), GX_OK) << "a buffer too small gets nothing";
  }
}

TEST_F(LoginTest, NothingElseIsGranted) {
  GXPtr<IGXCred> cred = Login("ada", "correct horse");
  ASSERT_TRUE(cred);
  EXPECT_FALSE(Granted(cred.get(), "BAS Administration", "ADMIN", "tavo:acl,other")) << "another domain";
  EXPECT_FALSE(Granted(cred.get(), "BAS Operators", "ADMIN")) << "another ACL";
  EXPECT_FALSE(Granted(cred.get(), "BAS Administration", "DEPLOY")) << "a right of another ACL";
  EXPECT_FALSE(Granted(cred.get(), "BAS Deployment", "ADMIN"));

  // The authorizor is fetched from the context by its name, so these calls ask it directly and not
  // through GXIsAuthorized.
  GXPtr<IGXAuthorizor> authorizor;
  ASSERT_EQ(GXContextGetObject(m_context.get(), GX_AUTHORIZOR_NAME, IID_IGXAuthorizor, authorizor.put_void()), GX_OK);
  // 9 is neither answer, so the 1 expected below must have been written by the call.
  char governs = 9;
  EXPECT_EQ(authorizor->HasACL("tavo:acl,general", "BAS Deployment", "DEPLOY", 0, 0, 0, &governs), GX_OK);
  EXPECT_EQ(governs, 1);
  // The ACL exists but has no right of this name: the call still succeeds, and the answer is in
  // governs.
  EXPECT_EQ(authorizor->HasACL("tavo:acl,general", "BAS Deployment", "ADMIN", 0, 0, 0, &governs), GX_OK);
  EXPECT_EQ(governs, 0);

  // A principal that names a user with every right, but that no login made.
  struct Forged final : IGXPrincipal {
    HRESULT QueryInterface(const GUID& iid, void** out) override {
      return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXPrincipal, this}});
    }
    // The object lives on the stack, so the counts are constants and Release never deletes it.
    unsigned long AddRef() override { return 2; }
    unsigned long Release() override { return 1; }
    HRESULT GetName(char* buffer, unsigned long size) override {
      // "ada" takes four bytes with its ending zero.
      if (size < 4) return GXE_POINTER;
      memcpy(buffer, "ada", 4);
      return GX_OK;
    }
  } forged;
  unsigned long result = 0;
  // The refusal has to come as an answer: the call itself succeeds, and result is anything but 1.
  // A name equal to that of a user with both rights is not enough.
  ASSERT_EQ(GXIsAuthorized(m_context.get(), "tavo:acl,general", "BAS Administration", "ADMIN", 0, 0, &forged, 0,
                           &result),
            GX_OK);
  EXPECT_NE(result, 1u);
}

TEST_F(LoginTest, ARewrittenFileIsReadAgain) {
  // This credential is made while olga has ADMIN alone, and is kept through both rewrites to show
  // that a credential does not freeze the rights of its login.
  GXPtr<IGXCred> before = Login("olga", "only-admin");
  ASSERT_TRUE(before);
  SetUser("olga", "new password", kAdmin | kDeploy);
  // No restart lies between the rewrite and this login, so the module has to notice the new file
  // by itself.
  EXPECT_FALSE(Login("olga", "only-admin"));
  GXPtr<IGXCred> after = Login("olga", "new password");
  ASSERT_TRUE(after);
  EXPECT_TRUE(Deploy(after.get()));
  EXPECT_TRUE(Deploy(before.get())) << "rights are the file's as it stands now";

  // The password stays and the rights go. No login follows, so the questions about rights must
  // themselves lead to a fresh read of the file.
  SetUser("olga", "new password", 0);
  EXPECT_FALSE(Admin(before.get())) << "a right taken away is gone from earlier logins too";
  EXPECT_FALSE(Admin(after.get()));
  // One read at the start and one after each of the two rewrites make at least three.
  EXPECT_GE(Logged(MSG_AUTH_FILE_READ), 3u);
}

TEST_F(LoginTest, AFileOthersMayReadIsRefusedUntilMended) {
  ASSERT_EQ(chmod(PasswordFile().c_str(), 0644), 0);
  EXPECT_FALSE(Login("ada", "correct horse"));
  EXPECT_FALSE(Login("ada", "correct horse"));
  EXPECT_EQ(Logged(MSG_AUTH_FILE_REFUSED), 1u) << "refused once, not at every login";
  // The content and the modification time stay as they were; only the mode and the inode's change
  // time differ. A check for changes that looked at size and modification time alone would keep
  // refusing the mended file.
  ASSERT_EQ(chmod(PasswordFile().c_str(), 0600), 0);
  EXPECT_TRUE(Login("ada", "correct horse")) << "a chmod is a change of the file too";
}

TEST_F(LoginTest, FilesThatAreRefused) {
  const std::string link = m_dir.File("link.passwd");
  // The link leads to the very file that the first case accepts, so it is refused for being a
  // link.
  ASSERT_EQ(symlink(PasswordFile().c_str(), link.c_str()), 0);
  const std::string dir = m_dir.File("dir.passwd");
  // Mode 0700 gives nothing to group or others, so the directory is refused for its kind and not
  // for its mode.
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string group = m_dir.File("group.passwd");
  {
    std::string problem;
    ASSERT_TRUE(SetUserPassword(group, "ada", "x", kAdmin, &problem)) << problem;
    // 0620 lets the group write but not read, which tests the write bit apart from the read bits.
    ASSERT_EQ(chmod(group.c_str(), 0620), 0);
  }
  struct Case {
    const char* what;
    std::string path;
    FileRead expected;
  } cases[] = {
      {"the file as gxpasswd writes it", PasswordFile(), FileRead::Read},
      {"a symbolic link", link, FileRead::Refused},
      {"a directory", dir, FileRead::Refused},
      {"a file its group may write", group, FileRead::Refused},
      {"no file", m_dir.File("absent"), FileRead::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text, problem;
    EXPECT_EQ(ReadPasswordFile(c.path, &text, &problem), c.expected) << problem;
    // A missing file also gives a problem text, though it is told apart from a refused one by the
    // result.
    EXPECT_EQ(problem.empty(), c.expected == FileRead::Read);
  }
  if (geteuid() == 0) {
    // Only root can give a file away.
    ASSERT_EQ(chown(PasswordFile().c_str(), 65534, 65534), 0);
    std::string text, problem;
    EXPECT_EQ(ReadPasswordFile(PasswordFile(), &text, &problem), FileRead::Refused);
    // The mode is still 0600 and root can read the file whoever owns it, so the text is checked to
    // show that the owner was the cause.
    EXPECT_NE(problem.find("another user"), std::string::npos) << problem;
    EXPECT_FALSE(Login("ada", "correct horse"));
  }
}

TEST_F(LoginTest, HashesAreYescryptAndNoPasswordReachesTheLog) {
  const std::string text = ReadFile(PasswordFile());
  ParsedPasswords parsed = ParsePasswordText(text);
  ASSERT_EQ(parsed.users.size(), 3u);
  // rfind from position 0 can match only at the start, so this tests for the prefix.
  for (const UserEntry& user : parsed.users) EXPECT_EQ(user.hash.rfind("$y$", 0), 0u) << user.hash;
  EXPECT_EQ(text.find("correct horse"), std::string::npos);

  struct stat st {};
  ASSERT_EQ(stat(PasswordFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::string problem;
  ASSERT_TRUE(SetUserPassword(PasswordFile(), "zed", "zed's password", 0, &problem)) << problem;
  // A malformed first line that holds a password: named by its number alone.
  {
    // Without a colon the new first line is malformed and is skipped; ada's proper line, now
    // further down, still counts.
    const std::string again = "ada correct horse\n" + ReadFile(PasswordFile());
    FILE* f = fopen(PasswordFile().c_str(), "w");  // keeps the file's mode
    ASSERT_TRUE(f);
    fputs(again.c_str(), f);
    fclose(f);
  }
  // A right password, a wrong one and an unknown user each take their own way through the module.
  // The results are not looked at, only the records they leave.
  Login("ada", "correct horse");
  Login("ada", "wrong one");
  Login("mallory", "mallory's guess");
  // Three logins follow the rewrite, yet the bad line is recorded once: an unchanged file is not
  // reported again at each login.
  EXPECT_EQ(Logged(MSG_AUTH_LINE_SKIPPED), 1u);
  bool lineNamed = false;
  for (const GXLogRecord& r : m_log->Records()) {
    for (const char* secret : {"correct horse", "only-admin", "no rights", "wrong one", "mallory's guess", "zed's"})
      EXPECT_EQ(r.text.find(secret), std::string::npos) << r.text;
    if (r.id == MSG_AUTH_LINE_SKIPPED) lineNamed = r.text.find("line 1:") != std::string::npos;
  }
  EXPECT_TRUE(lineNamed);
}

// The plain fixture sets no users, so the configured path names a file that does not exist yet.
TEST_F(AuthFixture, NoFileMeansNoLoginAndOneRecord) {
  Start();
  EXPECT_FALSE(Login("ada", "correct horse"));
  EXPECT_FALSE(Login("", ""));
  // The start and two failed logins together leave a single record.
  EXPECT_EQ(Logged(MSG_AUTH_FILE_MISSING), 1u);
  SetUser("ada", "correct horse", kAdmin);
  EXPECT_TRUE(Login("ada", "correct horse")) << "a file made later is read";
}

}  // namespace
}  // namespace gx::auth::test
