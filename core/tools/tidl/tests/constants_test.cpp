// Constants of modules and units in the generated files: each one's own
// Java class, the constants class of the system's package, the module
// header macro and the interface-language line; a second constant file of
// one name is an error; javac takes what is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>

#include "elements/name_space.h"
#include "gen/frame.h"
#include "model/scalar_type_decl.h"
#include "generation_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

// This text opens the Java and interface-language files, but in a module header it comes after the
// include guard's two lines.
const std::string H = kGeneratedHeader;

// `lines` is the package and import text between the header and the class, empty for a constant
// without a package. `member` is the type, name and value without the semicolon: "int MAX = 10"
// becomes the line "static final public int MAX = 10;".
std::string JavaClass(const std::string& lines, const std::string& name, const std::string& member) {
  return H + lines + "final public class " + name + "\n{\n\tstatic final public " + member + ";\n}\n";
}

// Each case compares the whole map of file names to texts, so a file too many fails the test just
// as a missing or different one does.
TEST(Constants, FilesOfEachConstant) {
  struct Case {
    const char* what;
    std::string text;
    Switches switches;
    std::map<std::string, std::string> files;
  };
  // The generated package is the source's with ".types" added: p.q becomes p.q.types.
  const std::string otherPackage = "package p.q.types;\n\nimport com.tavoware.types.*;\n\n";
  // Constants of the system's package land in the very package that the others import, so their
  // files need no import line.
  const std::string systemPackage = "package com.tavoware.types;\n\n";
  // A Java short ends at 32767, so FITS stays a short at the limit while 40000 and -40000, out of
  // range on either side, are widened to int.
  const std::vector<Case> cases = {
      {"a package of its own imports the system's types",
       "package p.q; const long MAX = 10;",
       {&S::genJavaWrapper},
       {{"MAX.java", JavaClass(otherPackage, "MAX", "int MAX = 10")}}},
      {"without a package neither package nor import; shorts a Java short cannot hold are ints",
       "const short BIG = 40000; const short FITS = 32767; const short LOW = -40000;",
       {&S::genJavaDLMStub},
       {{"BIG.java", JavaClass("", "BIG", "int BIG = 40000")},
        {"FITS.java", JavaClass("", "FITS", "short FITS = 32767")},
        {"LOW.java", JavaClass("", "LOW", "int LOW = -40000")}}},
      {"the system's package: the constants class too, no import",
       "package com.tavoware; const long A = 1; static final LPSTR S = \"x\";",
       {&S::genJavaWrapper},
       {{"A.java", JavaClass(systemPackage, "A", "int A = 1")},
        {"S.java", JavaClass(systemPackage, "S", "java.lang.String S = \"x\"")},
        {"GXConstants.java", H + systemPackage + "final public class GXConstants\n{\n\tstatic final public int A = 1;\n"
                                                 "\tstatic final public java.lang.String S = \"x\";\n}\n"}}},
      {"the macro in the module header",
       "module M { const long X = 5; };",
       {&S::genModuleHeader},
       {{"M.h", "#ifndef _M_h\n#define _M_h\n\n" + H + "#ifndef _X_\n#define _X_\n#define\tX\t5\n#endif\n#endif\n"}}},
      {"one line of the interface-language file",
       "const long L = 3; module M { const short K = 4; };",
       {&S::genTIDL},
       {{"ginterfaces.idl", H + "const long L = 3;\n\n\n#include \"M.idl\"\n"},
        {"M.idl", H + "module M\n{\n\n\nconst short K = 4;\n}\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome run = GenerateText(c.text, c.switches);
    EXPECT_FALSE(run.failed) << run.printed;
    EXPECT_EQ(run.files, c.files);
  }
}

// The definition language puts no decorations on constants: the model can.
TEST(Constants, NoJavaDecorationsWriteNoFile) {
  NameableDir dir;
  // The working directory belongs to the whole process. It moves to the temporary directory so
  // that a file written under a relative name would show up in the listing at the end.
  fs::path old = fs::current_path();
  fs::current_path(dir.path);
  {
    SessionScope scope;
    scope.session().parser = std::make_unique<FedParser>();
    // No text is parsed in this test, so the unit is pushed by hand before the constant is
    // generated.
    scope.session().parser->PushUnit();
    // This switch makes the cases above write a class for each constant, so an empty directory
    // here is due to the flags.
    scope.session().switches->genJavaWrapper = true;
    // Each flag is tried alone on a fresh type, which shows that either one is enough to hold the
    // file back.
    for (int flag : {DEC_no_java_gen, DEC_no_java_wrapper_gen}) {
      auto type = std::make_unique<C_ScalarTypeDecl>(Scalar_long);
      auto decorations = std::make_unique<C_Decorations>();
      decorations->SetFlag(flag, 1);
      type->SetDecorations(std::move(decorations));
      C_Symbol constant(std::move(type), std::make_unique<GXString>("N"), std::make_unique<GXString>("1"));
      constant.Generate();
    }
    scope.session().KeepOutputs();
  }
  // The old directory is restored before the check, and the listing goes by the path held in
  // `dir`.
  fs::current_path(old);
  EXPECT_TRUE(Files(dir.path).empty());
}

// The file is named after the constant alone, not its module, so A's X and B's X both claim
// X.java.
TEST(Constants, SecondFileOfOneNameIsAnError) {
  // The line breaks put the two constants on different lines; on one line the strict comparison of
  // the places below could not hold.
  Outcome run = GenerateText("module A { const long X = 1; };\nmodule B {\n const long X = 2; };", {&S::genJavaWrapper});
  EXPECT_TRUE(run.failed);
  std::smatch places;
  // The first group captures the line of the refused constant, the second the line of the one that
  // wrote the file.
  ASSERT_TRUE(std::regex_search(run.printed, places,
                                std::regex(R"(dir/t\.idl \((\d+)\): error: constant X would write X\.java again; )"
                                           R"(dir/t\.idl \((\d+)\) wrote it first)")))
      << run.printed;
  EXPECT_GT(std::stoi(places[1]), std::stoi(places[2]));  // the later constant is the one refused
  // The X.java of module A does not stay either, although it was written without an error.
  EXPECT_TRUE(run.files.empty());
}

TEST(Constants, JavacCompilesWhatIsWritten) {
  // Starting at -1 makes the test fail if the callback that runs javac is never called.
  int status = -1;
  Outcome run = GenerateText(
      "package com.tavoware; const long A = 1; const short BIG = 40000; const short LOW = -40000;"
      "static final LPSTR S = \"x\"; module M { const long C = 7; };",
      {&S::genJavaWrapper, &S::genModuleHeader}, {}, [&](const fs::path&) {
        status = std::system("javac -d classes GXConstants.java A.java BIG.java LOW.java S.java C.java 2>&1");
      });
  ASSERT_FALSE(run.failed) << run.printed;
  EXPECT_EQ(status, 0);
  // The class files appear in `run.files` because the callback runs before the files are
  // collected. Their directories follow the package line of the sources, and C shows that a
  // module's constant takes the unit's package.
  EXPECT_EQ(run.files.count("classes/com/tavoware/types/GXConstants.class"), 1u);
  EXPECT_EQ(run.files.count("classes/com/tavoware/types/C.class"), 1u);
}

}  // namespace
