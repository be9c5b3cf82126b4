// Definition files that the compiler cannot take, from Java: setFile's and
// the phases' answers, and the parser's error message, which names the
// fault (and the file and line where there is one).
#include <gtest/gtest.h>

#include "tidl_probe.h"

namespace jbtidltest {
namespace {

using BadFile = BridgeTest;

TEST_F(BadFile, MissingUnparsableAndInconsistentFiles) {
  TempDir dir;
  const struct {
    const char* what;
    std::string file;
    const char* answers;
    std::string message;  // a part of it
  } cases[] = {
      {"missing", (dir.path / "none.idl").string(), "setFile=false\nsyntaxPhase=false\n", "error"},
      {"syntax error", dir.Write("syntax.idl", "module M { interface I { HRESULT f(; }; };\n"),
       "setFile=true\nsyntaxPhase=false\n", "error"},
      {"undefined base", dir.Write("base.idl", "interface I : IGXObject { };\n"),
       "setFile=true\nsyntaxPhase=true\nsemanticPhase=8024000d\n",
       (dir.path / "base.idl").string() + " (1): error: base interface IGXObject of I is not a defined interface"},
  };
  for (const auto& c : cases) {
    const std::string got = Probe(m_ee, "badFile", c.file.c_str());
    const size_t message = got.find("message=");
    ASSERT_NE(message, std::string::npos) << c.what << ": " << got;
    EXPECT_EQ(got.substr(0, message), c.answers) << c.what;
    EXPECT_NE(got.find(c.message, message), std::string::npos) << c.what << ": " << got;
  }
}

}  // namespace
}  // namespace jbtidltest
