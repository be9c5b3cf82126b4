// The module against the program: SetFile and the three phases, with the
// generator switches set in the object's compiler state, write the same
// files, byte for byte, as tidl -gih -gmh -gms; an input the program fails
// fails the module's phases too and leaves no file.
#include <filesystem>
#include <map>

#include "initialised.h"
#include "parsed_fixture.h"
#include "parse/oml_parser.h"
#include "tests/program_run.h"

namespace tidlobjtest {
namespace {

namespace fs = std::filesystem;

// The result of the module's run over `input` in `dir`: 0 when every phase
// passed, else the first failing code.
HRESULT RunModule(const fs::path& input, const fs::path& dir) {
  Initialised module;
  tidl::GlobalSwitches& s = module.Model();
  s.genInterfaceHeader = s.genModuleHeader = s.genModuleSource = true;
  s.quiet = true;
  fs::path before = fs::current_path();
  fs::current_path(dir);
  std::string name = input.string();
  char ok = 0;
  HRESULT hr = module->SetFile(name.data(), &ok);
  if (hr == GX_OK && !ok) hr = 1;
  if (hr == GX_OK) hr = module->SyntaxPhase(&ok);
  if (hr == GX_OK) hr = module->SemanticPhase();
  char b[9][64];
  if (hr == GX_OK)
    hr = module->GenerationPhase(b[0], 64, b[1], 64, b[2], 64, b[3], 64, b[4], 64, b[5], 64, b[6], 64, b[7], 64,
                                 b[8], 64);
  fs::current_path(before);
  return hr;
}

TEST(TidlObjPhases, WriteWhatTheProgramWrites) {
  const fs::path data = fs::path(GX_TIDL_TEST_DATA);
  std::vector<fs::path> inputs = {data / "module" / "shapes.idl"};
  for (const auto& entry : fs::directory_iterator(data / "gih"))
    if (entry.path().extension() == ".idl") inputs.push_back(entry.path());
  for (const fs::path& input : inputs) {
    tidltest::TempDir program, module;
    tidltest::ProgramRun run = tidltest::RunTidl("-Q -gih -gmh -gms '" + input.string() + "'", program.path());
    HRESULT hr = RunModule(input, module.path());
    EXPECT_EQ(run.status == 0, hr == GX_OK) << input << ": program " << run.status << ", module " << std::hex << hr
                                            << "\n" << run.out;
    auto expected = FilesIn(program.path()), written = FilesIn(module.path());
    EXPECT_EQ(written, expected) << input;
    if (run.status == 0) {
      EXPECT_FALSE(written.empty()) << input;
    }
  }
}


// A syntax error ends SyntaxPhase with GXE_NOTAVAILABLE and leaves the flag alone;
// the error reads the token's texts, also once the parser has dropped the
// unit and its token has moved on.
TEST(TidlObjPhases, ASyntaxErrorIsKeptAsItsTexts) {
  tidltest::TempDir dir;
  fs::path input = dir.Write("broken.idl", "interface IA {\n};\n}\n");
  Initialised module;
  module.Model().quiet = true;
  std::string name = input.string();
  char ok = 5;
  ASSERT_EQ(module->SetFile(name.data(), &ok), GX_OK);
  ASSERT_EQ(ok, 1);
  ok = 5;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(module->SyntaxPhase(&ok), 0x8024000Du);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ok, 5);
  auto read = [&](const char* kind) {
    GXPtr<IGXError> error = GXPtr<IGXParser>::Share(module.parser.get()).as<IGXError>(IID_IGXError);
    char text[512] = "unwritten";
    error->GetErrorMessage(const_cast<char*>(kind), text, sizeof text);
    unsigned long code = 99;
    error->GetErrorCodeNum(&code);
    return std::make_pair(std::string(text), code);
  };
  auto [full, code] = read(nullptr);
  auto [bare, same] = read("0");
  EXPECT_EQ(code, 0u) << "the token's number";
  EXPECT_EQ(same, 0u);
  // The parser's own token has no place: its text carries the file and line.
  EXPECT_EQ(full, bare);
  EXPECT_EQ(full.rfind(name + " (3): error", 0), 0u) << full;
  {
    tidlobj::ActiveState active(module.parser->State());
    module.parser->State()->session.parser->Reset();
    module.parser->State()->session.parser->DiscardUnits();
    module.parser->State()->session.parser->ErrorToken().SetErrorMessage(tidl::GXString("replaced"));
  }
  EXPECT_EQ(read(nullptr).first, full);
  EXPECT_EQ(read("0").first, bare);
  EXPECT_EQ(read("1").first, "Unknown Error");
}

// A -D given to SetPreprocessorSwitches changes what SyntaxPhase reads.
TEST(TidlObjPhases, PreprocessorSwitchesReachTheParse) {
  tidltest::TempDir dir;
  fs::path input = dir.Write("choice.idl", "#ifdef WITH_B\ninterface IB { };\n#else\ninterface IA { };\n#endif\n");
  for (bool define : {false, true}) {
    tidltest::TempDir out;
    Initialised module;
    module.Model().genInterfaceHeader = true;
    module.Model().quiet = true;
    GXPtr<IGXSwitches> switches;
    ASSERT_EQ(module->GetSwitches(switches.put()), GX_OK);
    char option[] = "-DWITH_B";
    if (define) {
      ASSERT_EQ(switches->SetPreprocessorSwitches(option), GX_OK);
    }
    fs::path before = fs::current_path();
    fs::current_path(out.path());
    std::string name = input.string();
    char ok = 0;
    EXPECT_EQ(module->SetFile(name.data(), &ok), GX_OK);
    EXPECT_EQ(module->SyntaxPhase(&ok), GX_OK);
    EXPECT_EQ(module->SemanticPhase(), GX_OK);
    char b[9][8];
    EXPECT_EQ(module->GenerationPhase(b[0], 8, b[1], 8, b[2], 8, b[3], 8, b[4], 8, b[5], 8, b[6], 8, b[7], 8, b[8], 8),
              GX_OK);
    for (auto& slot : b) EXPECT_STREQ(slot, "") << "no EJB file written";
    fs::current_path(before);
    EXPECT_EQ(fs::exists(out.path() / "IB.h"), define);
    EXPECT_EQ(fs::exists(out.path() / "IA.h"), !define);
  }
}

}  // namespace
}  // namespace tidlobjtest
