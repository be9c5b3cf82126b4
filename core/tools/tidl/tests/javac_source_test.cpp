// Compiling generated Java sources: the class file name, the javac command
// under the class-path switches, and real javac runs that pass and fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/javac_source.h"
#include "driver/session.h"
#include "driver/switches.h"
#include "parse/preprocessor.h"

namespace {

using tidl::GlobalSwitches;
using tidl::GXString;

// The package may come with or without a closing dot: com.x. and com.x both give com/x. Only the
// last .java turns into .class, so a.java.b.java becomes a.java.b.class, and Readme, which lacks
// that ending, passes unchanged. An empty dir or package adds no slash.
TEST(JavacSource, ClassFileNames) {
  struct Case {
    const char* dir;
    const char* package;
    const char* file;
    const char* expected;
  };
  const Case cases[] = {
      {"", "com.x.", "Foo.java", "com/x/Foo.class"},
      {"", "", "Foo.java", "Foo.class"},
      {"out", "com.x", "Foo.java", "out/com/x/Foo.class"},
      {"", "p", "a.java.b.java", "p/a.java.b.class"},
      {"", "p", "Readme", "p/Readme"},
  };
  for (const Case& c : cases) {
    GlobalSwitches switches;
    switches.dir = c.dir;
    EXPECT_EQ(tidl::JavaClassFileName(switches, GXString(c.package), GXString(c.file)), c.expected) << c.file;
  }
}

// classPath beats the other two: with "a b", c and e all set, the command takes "a b" alone, kept
// as one word. Without it cp comes first and CLASSPATH second, c:e, or plain c when both are
// equal. CLASSPATH by itself adds no -classpath, as javac reads that variable on its own.
TEST(JavacSource, CommandTakesTheClassPathInItsOrder) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* classPath;
    const char* cp;
    const char* environment;  // CLASSPATH, null: unset
    const char* dir;
    Words expected;
  };
  const Case cases[] = {
      {"", "", nullptr, "", {"javac", "F.java"}},
      {"a b", "c", "e", "", {"javac", "-classpath", "a b", "F.java"}},
      {"", "c", "e", "out", {"javac", "-classpath", "c:e", "-d", "out", "F.java"}},
      {"", "c", "c", "", {"javac", "-classpath", "c", "F.java"}},
      {"", "c", nullptr, "", {"javac", "-classpath", "c", "F.java"}},
      {"", "", "e", "", {"javac", "F.java"}},
  };
  // The value is copied into keep because the pointer from getenv may go stale once setenv or
  // unsetenv runs; saved is later tested just for null.
  const char* saved = std::getenv("CLASSPATH");
  std::string keep = saved ? saved : "";
  for (const Case& c : cases) {
    if (c.environment) {
      setenv("CLASSPATH", c.environment, 1);
    } else {
      unsetenv("CLASSPATH");
    }
    GlobalSwitches switches;
    switches.classPath = c.classPath;
    switches.cp = c.cp;
    switches.dir = c.dir;
    EXPECT_EQ(tidl::JavacCommand(switches, GXString("F.java")), c.expected);
  }
  // An absent variable is removed again instead of being set to an empty string, so that later
  // tests in the same process meet the environment as it was.
  if (saved) {
    setenv("CLASSPATH", keep.c_str(), 1);
  } else {
    unsetenv("CLASSPATH");
  }
}

TEST(JavacSource, CompilesOrFailsTheCurrentFile) {
  tidl::SessionScope scope;
  auto& switches = *scope.session().switches;
  tidl::PrivateTempDir temp;
  ASSERT_FALSE(temp.path().empty());
  namespace fs = std::filesystem;
  // The blank in the name checks that dir reaches javac as a single argument.
  fs::path classes = fs::path(temp.path()) / "out dir";
  fs::create_directories(classes);
  auto write = [&](const char* name, const char* text) {
    std::ofstream(fs::path(temp.path()) / name) << text;
    return (fs::path(temp.path()) / name).string();
  };
  std::string good = write("Good.java", "package p.q; public class Good { static final public int X = 1; }\n");
  std::string bad = write("Bad.java", "public class Bad { int x = ; }\n");

  EXPECT_EQ(tidl::javacSource(GXString("p.q"), GXString(good)), 0);  // compileJava clear: nothing runs
  EXPECT_FALSE(fs::exists(classes / "p" / "q" / "Good.class"));

  switches.compileJava = true;
  switches.quiet = true;
  switches.dir = classes.string();
  switches.classPath = (fs::path(temp.path()) / "lib dir 'quoted'").string();  // blank and quote, no shell
  EXPECT_EQ(tidl::javacSource(GXString("p.q"), GXString(good)), 0);
  EXPECT_TRUE(fs::exists(classes / "p" / "q" / "Good.class"));

  // Bad.java lacks a value after its equals sign, so javac fails. The failure shows twice, as an
  // exception and as a warning on stdout, so capturing has to start before the call.
  testing::internal::CaptureStdout();
  EXPECT_THROW(tidl::javacSource(GXString(""), GXString(bad)), std::runtime_error);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Warning: failure in javac invocation; not creating "),
            std::string::npos);
}

}  // namespace
