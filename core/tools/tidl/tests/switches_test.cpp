// Options as ParseSwitch reads them: which flags, level and preprocessor
// text each sets, and what it prints when it is invalid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/session.h"
#include "driver/switches.h"
#include "gen/generation.h"

namespace {

using tidl::GlobalSwitches;

// Feeds option strings to ParseSwitch and compares the resulting GlobalSwitches with expected
// values. The checks walk the whole of SwitchFlags(), so a flag set by mistake fails just as one
// left unset does. A second test draws its options from that same table, and the last two check
// which generators have writers and how the flags pack into 32-bit words. Each parsing case starts
// from fresh switches in its own SessionScope, with stdout captured around the parse.
struct SwitchCase {
  std::vector<const char*> args;
  std::vector<bool GlobalSwitches::*> set;  // the flags that end up set (besides mapParameters)
  // Kept apart from `set` because this flag starts out true; only the -Up- row expects it to be
  // turned off.
  bool mapParameters = true;
  // 3 is the level that stays when no -W option is given.
  uint32_t level = 3;
  std::string preprocessorSwitches;
  // Compared exactly, so an empty string means the parse must print nothing.
  std::string printed;
};

// The option is echoed as typed, case included. The -sfoo row spells its message out because that
// one is worded differently.
std::string Invalid(const std::string& arg) { return "tidl: invalid option " + arg + " ignored\n"; }

TEST(ParseSwitch, EachOptionSetsItsFlagAndReportsInvalidOnes) {
  using S = GlobalSwitches;
  // Matching differs by family. The -g options ignore case and, as -gcaX shows, trailing text, but
  // an incomplete name such as -gek is rejected although -gekl exists. The -TET option must match
  // whole and in a single case, so -Tet and -TETX both fail. -Wfoo is accepted and gives level 0,
  // not the default 3. Preprocessor options are gathered in order, each followed by a space:
  // "-DX=1 -Iinc ".
  const std::vector<SwitchCase> cases = {
      {{"-GIH"}, {&S::genInterfaceHeader}, true, 3, "", ""},  // this build has the writer
      {{"-gih"}, {&S::genInterfaceHeader}, true, 3, "", ""},
      {{"-GiH"}, {&S::genInterfaceHeader}, true, 3, "", ""},
      {{"-gcaX"}, {&S::genCppAccessors}, true, 3, "", ""},  // text after the option is ignored
      {{"-gc"}, {}, true, 3, "", Invalid("-gc")},
      {{"-g"}, {}, true, 3, "", Invalid("-g")},
      {{"-gek"}, {}, true, 3, "", Invalid("-gek")},
      {{"-geh"}, {}, true, 3, "", Invalid("-geh")},
      {{"-gex"}, {}, true, 3, "", Invalid("-gex")},
      {{"-gekl", "-gehf", "-GEHI", "-gji"},
       {&S::genEJBQCPSkel, &S::genEJBHomeFac, &S::genEJBHomeImpl, &S::genJavaInterface}, true, 3, "", ""},
      {{"-gjs"}, {&S::genJavaDLMStub}, true, 3, "", ""},
      {{"-gsm"}, {&S::genSunMakefiles}, true, 3, "", ""},
      {{"-gd"}, {&S::genD}, true, 3, "", ""},
      {{"-Up"}, {}, true, 3, "", ""},
      {{"-Up+"}, {}, true, 3, "", ""},
      {{"-Up-"}, {}, false, 3, "", ""},
      {{"-Ux"}, {}, true, 3, "", Invalid("-Ux")},
      {{"-sfoo"}, {}, true, 3, "", "Error: invalid option -sfoo\n"},
      {{"-SI"}, {&S::expandImports}, true, 3, "", ""},
      {{"-TET"}, {&S::tetMode}, true, 3, "", ""},
      {{"-tet"}, {&S::tetMode}, true, 3, "", ""},
      {{"-TETX"}, {}, true, 3, "", Invalid("-TETX")},
      {{"-Tet"}, {}, true, 3, "", Invalid("-Tet")},
      {{"-DX=1", "-Iinc"}, {&S::hasPreprocessorSwitches}, true, 3, "-DX=1 -Iinc ", ""},
      {{"-QUIET"}, {&S::quiet}, true, 3, "", ""},
      {{"-W0"}, {}, true, 0, "", ""},
      {{"-W4"}, {}, true, 4, "", ""},
      {{"-Wfoo"}, {}, true, 0, "", ""},
      {{"-gtd"}, {}, true, 3, "", Invalid("-gtd")},
      {{"-gkd"}, {&S::genTIDL}, true, 3, "", ""},
      {{"-gnm"}, {&S::genNTMakefiles}, true, 3, "", ""},
      {{"-x"}, {}, true, 3, "", Invalid("-x")},
      {{"-"}, {}, true, 3, "", Invalid("-")},
  };
  for (const SwitchCase& c : cases) {
    // A row with several options is reported under its first one.
    std::string label = c.args[0];
    tidl::SessionScope scope;
    // One object takes all the options of a row, so their flags add up: the -gekl row ends with
    // four set.
    GlobalSwitches s;
    testing::internal::CaptureStdout();
    for (const char* arg : c.args) tidl::ParseSwitch(s, arg);
    // Fetching the text also ends the capture, so failure messages from the checks below reach the
    // real stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << label;
    for (const tidl::SwitchFlag& f : tidl::SwitchFlags()) {
      // Every flag is expected off unless the row lists it; mapParameters alone takes its
      // expectation from its own field.
      bool expected = f.member == &S::mapParameters ? c.mapParameters : false;
      for (auto m : c.set) expected = expected || m == f.member;
      EXPECT_EQ(s.*f.member, expected) << label << ": " << f.name;
    }
    EXPECT_EQ(s.level, c.level) << label;
    EXPECT_EQ(s.preprocessorSwitches.str(), c.preprocessorSwitches) << label;
  }
}

TEST(ParseSwitch, EveryTableOptionSetsExactlyItsOwnFlag) {
  for (const tidl::SwitchFlag& f : tidl::SwitchFlags()) {
    // A table entry may have no option, and building a std::string from a null pointer is
    // undefined, so null becomes an empty string that the prefix test then skips.
    std::string option = f.option ? f.option : "";
    if (!option.starts_with("-g")) continue;
    tidl::SessionScope scope;
    GlobalSwitches s;
    testing::internal::CaptureStdout();
    tidl::ParseSwitch(s, option.c_str());
    // The text is dropped, but the call is still needed: googletest allows one stdout capture at a
    // time, and the next round starts another.
    testing::internal::GetCapturedStdout();
    for (const tidl::SwitchFlag& g : tidl::SwitchFlags()) {
      // mapParameters is on by default, so it is expected beside the option's own flag.
      bool expected = g.member == f.member || g.member == &GlobalSwitches::mapParameters;
      EXPECT_EQ(s.*g.member, expected) << option << " / " << g.name;
    }
  }
}

// A generator is provided when some table has its writer and none names it
// without one: -gkd writes interfaces, coclasses, typedefs and constants;
// -gjw has its writers in every table (coclasses, structs, enums,
// constants); a coclass-only generator counts too. -gmd, -gci and -gss
// have a writer in every table that names them. The project file and the
// READMEs and makefiles are the frames' own.
TEST(GlobalSwitches, AGeneratorIsProvidedWhenEveryTableHasItsWriter) {
  using S = GlobalSwitches;
  // Each row pairs a generator's flag with its option, which serves only as the label of a
  // failure.
  const struct {
    bool S::*generator;
    const char* name;
    bool provided;
  } cases[] = {
      {&S::genInterfaceHeader, "-gih", true}, {&S::genModuleHeader, "-gmh", true},
      {&S::genModuleSource, "-gms", true},    {&S::genMIDL, "-gmd", true},
      {&S::genTIDL, "-gkd", true},            {&S::genJavaWrapper, "-gjw", true},
      {&S::genCppDLMBase, "-gcw", true},      {&S::genGxp, "-gxp", true},
      {&S::genGxm, "-gxm", true},             {&S::genReadme, "-grm", true},
      {&S::genNTMakefiles, "-gnm", true},     {&S::genSunMakefiles, "-gsm", true},
      {&S::genCorbaIDL, "-gci", true},        {&S::genSkeleton, "-gss", true},
      {&S::genCppDLMStub, "-gcs", true},      {&S::genCppAccessors, "-gca", true},
      {&S::genOrbixCppProxy, "-gcx", true},   {&S::genOrbixCppGlue, "-gcg", true},
      {&S::genOrbixJavaProxy, "-gjx", true},  {&S::genEJBStub, "-geb", true},
      {&S::genEJBHomeFac, "-gehf", true},     {&S::genEJBRef, "-ger", true},
      {&S::genEJBHomeImpl, "-gehi", true},    {&S::genEJBQCPStub, "-gekb", true},
      {&S::genEJBQCPSkel, "-gekl", true},
  };
  for (const auto& c : cases) EXPECT_EQ(tidl::HasWriter(c.generator), c.provided) << c.name;
}

// Flag n sits in word n / 32 at bit 31 - n % 32, counting from the top. For mapParameters, flag
// 38, that is word 1 and bit 31 - 6 = 25.
TEST(GlobalSwitches, FlagBitsFollowTheTableAndResetKeepsMapParameters) {
  GlobalSwitches s;
  EXPECT_EQ(s.FlagWord(0), 0u);
  EXPECT_EQ(s.FlagWord(1), 1u << 25);  // mapParameters, flag 38
  s.genInterfaceHeader = s.quiet = s.tetMode = s.genTIDL = s.genMIDL = true;
  // By the same rule these bits are flags 7, 12, 28, 16 and 0; the terms need not follow the order
  // of the assignments above.
  EXPECT_EQ(s.FlagWord(0), (1u << 24) | (1u << 19) | (1u << 3) | (1u << 15) | (1u << 31));
  s.genEJBHomeImpl = true;  // flag 32
  // Flag 32 is the first of the second word and so takes its top bit, beside mapParameters at bit
  // 25.
  EXPECT_EQ(s.FlagWord(1), (1u << 31) | (1u << 25));
  s.level = 7;
  s.preprocessorSwitches = "-DA ";
  // The reset clears the generator and mode flags in both words but leaves mapParameters set, and
  // it does not touch the level or the preprocessor text.
  s.ResetSwitchFlags();
  EXPECT_EQ(s.FlagWord(0), 0u);
  EXPECT_EQ(s.FlagWord(1), 1u << 25);
  EXPECT_EQ(s.level, 7u);
  EXPECT_EQ(s.preprocessorSwitches.str(), "-DA ");
  // Flags 0 to 38 make 39, so mapParameters is the last. A flag added to the table changes this
  // count, and one inserted earlier also moves the bits expected above.
  EXPECT_EQ(tidl::SwitchFlags().size(), 39u);
}

}  // namespace
