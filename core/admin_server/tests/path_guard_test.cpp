// The path guard of every client path (roots from recvdir, else BasePath;
// resolved symlinks; ".."; the server's own secrets) and the line-break
// conversions of the text file commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine_test_support.h"
#include "file_ops.h"
#include "gx/gds.h"
#include "path_guard.h"

namespace gx::tas {
namespace {

using gx::engine::test::ConfText;
using gx::engine::test::TempDir;

// Runs PathGuard and fix_linebreaks through tables of cases. The first test lays out a directory
// with a symlink to /etc and a gx.conf that names three secret files, then configures a fresh
// guard for every row and compares its verdict with the expected one. The second converts byte
// vectors in place. The configuration file and the working directory belong to the whole process,
// so the first test sets both before its rows run.
TEST(PathGuardTest, RootsSymlinksAndSecrets) {
  TempDir dir;
  const std::string root = dir.File("root"), base = dir.File("base");
  std::filesystem::create_directories(root + "/sub");
  std::filesystem::create_directories(base);
  std::filesystem::create_symlink("/etc", root + "/out");
  ConfText()
      .Key("SOFTWARE\\Brevanta\\Application Server\\CONN").Text("KeyFile", root + "/gx.key")
      .Key("SOFTWARE\\Brevanta\\Application Server\\AUTH").Text("PasswordFile", root + "/users")
      .Key("SOFTWARE\\Brevanta\\Application Server\\4.0\\Admin").Text("LogFile", root + "/tas.log")
      .WriteTo(root + "/gx.conf");
  GXGDSSetConfigFile((root + "/gx.conf").c_str());
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));

  struct Case {
    std::string recvdir, path;
    bool refused;
    const char* why;
  };
  // The rows with / as the root admit every absolute path as far as roots go, so a refusal there
  // can only come from the file being one of the secrets named in gx.conf.
  const std::vector<Case> cases = {
      {"/data;" + root, "/database/x", true, "a root is a whole component: /data does not admit /database"},
      {"/data;" + root, "/usr/x", true, "outside every root"},
      {"/data;" + root, "/data/a..b", true, "two dots"},
      {"/data;" + root, "/data/x", false, "below a root that does not exist yet"},
      {root, root + "/sub/new/file", false, "below the root, directories still to make"},
      {root, root + "/sub/../../x", true, "a .. component"},
      {root, root + "/out/passwd", true, "a symlink that leads out of the root"},
      {root, "sub/x", false, "relative, from the working directory (the root)"},
      {root, "../x", true, "relative and out"},
      {root, root + "\\sub\\x", false, "backslashes are slashes"},
      {"", base + "/x", false, "no recvdir: BasePath"},
      {"", root + "/x", true, "no recvdir: nothing but BasePath"},
      {";;", base + "/x", false, "empty entries are no roots"},
      {"/", root + "/gx.conf", true, "the configuration file"},
      {"/", root + "/gx.key", true, "the installation key"},
      {"/", root + "/users", true, "the password file"},
      {"/", root + "/tas.log", true, "a ...File setting of Admin"},
      {"/", root + "/sub/x", false, "anything else below /"},
      {root, "", true, "no path"},
  };
  ASSERT_EQ(chdir(root.c_str()), 0);
  for (const Case& c : cases) {
    PathGuard guard;
    guard.Configure(c.recvdir, base);
    // A copy, since Refused rewrites the path it is given: the backslash row comes back with
    // forward slashes, which is checked on this variable.
    std::string path = c.path, resolved;
    EXPECT_EQ(guard.Refused(path, &resolved), c.refused) << c.why << ": " << c.path;
    if (!c.refused) {
      EXPECT_EQ(path.find('\\'), std::string::npos);
      EXPECT_EQ(resolved.front(), '/') << c.why;
    }
  }
  // The rows use EXPECT, so a failing one does not skip this step and leave later tests in the
  // wrong directory.
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(PathGuardTest, LineBreakConversions) {
  struct Case {
    std::string in;
    int direction;
    std::string out;
  };
  // Direction 1 puts a \r before each \n, -1 drops the \r of each \r\n and 7 changes nothing. A
  // single pass is made: \r\r\n loses one \r and stays \r\n, and a \r without a \n is kept.
  const std::vector<Case> cases = {
      {"a\nb\n", 1, "a\r\nb\r\n"}, {"a\r\nb\r", -1, "a\nb\r"}, {"a\r\nb", 7, "a\r\nb"},
      {"", 1, ""},                 {"\r\r\n", -1, "\r\n"},     {"\n\n", 1, "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.in.begin(), c.in.end());
    fix_linebreaks(&bytes, c.direction);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.out) << c.direction << " " << c.in.size();
  }
}

}  // namespace
}  // namespace gx::tas
