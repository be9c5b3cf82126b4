// The password file's lines: what is read, what is skipped and why, and how
// gxpasswd's rewrite keeps every other line.
#include <gtest/gtest.h>

#include <string>

#include "password_file.h"
#include "password_update.h"

namespace gx::auth {
namespace {

// Only the form matters here: the parser looks at how the hash is written, and no password is ever
// checked against this one.
constexpr char kHash[] = "$y$j9T$abcdefghijklmnop$0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefg";

TEST(PasswordFileTest, LinesReadAndLinesSkipped) {
  const std::string h = kHash;
  struct Case {
    const char* what;
    std::string line;
    const char* reason;  // null: read
    Rights rights;
  } cases[] = {
      {"both rights", "ada:" + h + ":ADMIN,DEPLOY", nullptr, 3},
      {"no rights", "ada:" + h + ":", nullptr, 0},
      {"a line ended by CR LF", "ada:" + h + ":DEPLOY\r", nullptr, 2},
      {"no colon", "ada " + h, "no field is marked off by ':'", 0},
      {"two fields", "ada:" + h, "the rights field is missing", 0},
      {"four fields", "ada:" + h + ":ADMIN:x", "the line has more than three fields", 0},
      {"an empty name", ":" + h + ":ADMIN", "the user name is empty", 0},
      {"a name with a space", "a da:" + h + ":ADMIN", "the user name holds a space or a control character", 0},
      {"a clear-text password", "ada:secret:ADMIN", "the hash is no yescrypt hash", 0},
      {"another hash method", "ada:$6$salt$hash:ADMIN", "the hash is no yescrypt hash", 0},
      {"an unknown right", "ada:" + h + ":ROOT", "the rights field names an unknown right", 0},
      {"a right written twice with a gap", "ada:" + h + ":ADMIN,,DEPLOY", "the rights field names an unknown right", 0},
      {"an over-long line", "ada:" + h + std::string(kMaxLineBytes, 'x') + ":ADMIN", "the line is too long", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A comment and a blank line come first, so the case's line is the third. Neither of the two
    // may appear among the users or the skipped lines, as the counts below show.
    ParsedPasswords parsed = ParsePasswordText("# users\n\n" + c.line + "\n");
    if (!c.reason) {
      ASSERT_EQ(parsed.users.size(), 1u);
      EXPECT_TRUE(parsed.skipped.empty());
      EXPECT_EQ(parsed.users[0].name, "ada");
      EXPECT_EQ(parsed.users[0].hash, h);
      EXPECT_EQ(parsed.users[0].rights, c.rights);
    } else {
      // A bad field drops the whole line: an unknown right does not leave a user with fewer
      // rights.
      EXPECT_TRUE(parsed.users.empty());
      ASSERT_EQ(parsed.skipped.size(), 1u);
      EXPECT_EQ(parsed.skipped[0].line, 3u) << "counted from 1, comments and blank lines too";
      EXPECT_STREQ(parsed.skipped[0].reason, c.reason);
    }
  }
}

TEST(PasswordFileTest, ASecondLineOfOneUserAndTooManyUsersAreSkipped) {
  const std::string h = kHash;
  // The repeated ada line is skipped without ending the parse, so bob is still read, although his
  // line has no newline at its end.
  ParsedPasswords twice = ParsePasswordText("ada:" + h + ":ADMIN\nada:" + h + ":DEPLOY\nbob:" + h + ":");
  ASSERT_EQ(twice.users.size(), 2u);
  // The value is ADMIN alone; the DEPLOY of the second line is neither taken instead nor added,
  // which would give 2 or 3.
  EXPECT_EQ(twice.users[0].rights, 1u) << "the first line of a name holds";
  ASSERT_EQ(twice.skipped.size(), 1u);
  EXPECT_EQ(twice.skipped[0].line, 2u);

  std::string many;
  // The names u0, u1 and so on all differ, so the five skipped lines can only be those beyond the
  // limit.
  for (size_t i = 0; i < kMaxUsers + 5; ++i) many += "u" + std::to_string(i) + ":" + h + ":\n";
  ParsedPasswords parsed = ParsePasswordText(many);
  EXPECT_EQ(parsed.users.size(), kMaxUsers);
  EXPECT_EQ(parsed.skipped.size(), 5u);
}

TEST(PasswordFileTest, TheRewriteReplacesOnlyTheUsersOwnLines) {
  const std::string text = "# users\nada:old:ADMIN\nadam:h:DEPLOY\nada:older:\nbob:h:";
  // Both lines of ada go, while adam stays because the whole name is compared and not its
  // beginning. The last line, bob's, lacks a newline and must get one, or the added line would run
  // on from it.
  EXPECT_EQ(WithUserLine(text, "ada", "ada:new:ADMIN\n"), "# users\nadam:h:DEPLOY\nbob:h:\nada:new:ADMIN\n");
  EXPECT_EQ(WithUserLine("", "ada", "ada:new:\n"), "ada:new:\n");
  // A round trip: rights 3 are written as "ADMIN,DEPLOY" and must be read back as 3.
  const std::string line = FormatPasswordLine("ada", kHash, 3);
  ParsedPasswords parsed = ParsePasswordText(line);
  ASSERT_EQ(parsed.users.size(), 1u);
  EXPECT_EQ(parsed.users[0].rights, 3u);
}

}  // namespace
}  // namespace gx::auth
