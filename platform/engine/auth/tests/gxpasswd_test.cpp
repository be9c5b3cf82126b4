// The program gxpasswd: the line it writes, the file's mode, and what it
// refuses. It runs as an operator runs it, the password on standard input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine_test_support.h"
#include "password_file.h"
#include "password_hash.h"

namespace gx::auth {
namespace {

using gx::engine::test::ReadFile;
using gx::engine::test::TempDir;

// The program is run through the shell in a directory of the test's own, so its exit code, its
// messages and the file it leaves can be looked at separately.
class GxpasswdTest : public ::testing::Test {
 protected:
  // The exit code of gxpasswd with `input` on its standard input.
  int Run(const std::string& arguments, const std::string& input) {
    // The unnamed stream is destroyed at the end of this statement, which closes the file, so the
    // whole input is on disk before the shell opens it.
    std::ofstream(m_dir.File("input")) << input;
    // The arguments reach the shell unquoted, which lets a case write '' for an empty name. Each
    // run truncates the errors file, so it holds the messages of the last run alone.
    const std::string command = std::string(GXPASSWD_PATH) + " -f " + File() + " " + arguments + " < " +
                                m_dir.File("input") + " > /dev/null 2> " + m_dir.File("errors");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string File() const { return m_dir.File("tas.passwd"); }

  TempDir m_dir;
};

TEST_F(GxpasswdTest, SetsAndReplacesAUsersLine) {
  ASSERT_EQ(Run("ada ADMIN,DEPLOY", "first password\n"), 0);
  ASSERT_EQ(Run("bob DEPLOY", "bob's\n"), 0);
  // Setting ada again drops her first line and adds the new one at the end, which is why bob comes
  // first below.
  ASSERT_EQ(Run("ada ADMIN", "second password\n"), 0);
  struct stat st {};
  ASSERT_EQ(stat(File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string text = ReadFile(File());
  ParsedPasswords parsed = ParsePasswordText(text);
  ASSERT_EQ(parsed.users.size(), 2u) << text;
  EXPECT_TRUE(parsed.skipped.empty());
  EXPECT_EQ(parsed.users[0].name, "bob");
  EXPECT_EQ(parsed.users[1].name, "ada");
  // Only the ADMIN bit is left of the 3 that the first run gave: rights are replaced, not merged.
  EXPECT_EQ(parsed.users[1].rights, 1u);
  EXPECT_TRUE(PasswordMatches("second password", parsed.users[1].hash));
  EXPECT_FALSE(PasswordMatches("first password", parsed.users[1].hash));
  // Both of ada's passwords contain this word, so one search covers them.
  EXPECT_EQ(text.find("password"), std::string::npos);
}

TEST_F(GxpasswdTest, Refusals) {
  ASSERT_EQ(Run("ada ADMIN", "kept\n"), 0);
  const std::string before = ReadFile(File());
  struct Case {
    const char* what;
    const char* arguments;
    const char* input;
  } cases[] = {
      {"an empty name", "'' ADMIN", "pw\n"},
      {"a name with ':'", "a:b ADMIN", "pw\n"},
      {"an empty password", "ada ADMIN", "\n"},
      {"no password at all", "ada ADMIN", ""},
      {"an unknown right", "ada ROOT", "pw\n"},
      {"a missing argument", "ada", "pw\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(Run(c.arguments, c.input), 0);
    EXPECT_EQ(ReadFile(File()), before) << "the file is left as it was";
  }
  // One byte over the limit, the newline not counted.
  EXPECT_NE(Run("ada ADMIN", std::string(kMaxPasswordBytes + 1, 'p') + "\n"), 0);
  EXPECT_EQ(ReadFile(File()), before);
  // The name, right and password of the next run are all acceptable, so the group's read bit is
  // the only cause of refusal.
  ASSERT_EQ(chmod(File().c_str(), 0640), 0);
  EXPECT_NE(Run("bob ADMIN", "pw\n"), 0) << "a file others may read is not taken as it is";
  EXPECT_NE(ReadFile(m_dir.File("errors")).find("chmod 600"), std::string::npos);
}

}  // namespace
}  // namespace gx::auth
