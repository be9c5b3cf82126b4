// The switches of a run: which outputs to generate, how loud to be, the
// preprocessor switches and the warning level. Options change them in
// command-line order, so an option affects the input files after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/gx_string.h"

namespace tidl {

class GlobalSwitches {
 public:
  // The flags in their fixed order: flag n of the first 32 is bit 31 - n of
  // FlagWord(0) (-gmd bit 31, -gih bit 24, -Q bit 19, -gkd bit 15, -TET bit 3);
  // flags 32 to 38 are bits 31 to 25 of FlagWord(1).
  bool genMIDL = false;
  bool genCorbaIDL = false;
  bool genOrbixCppGlue = false;
  bool genOrbixCppProxy = false;
  bool genOrbixJavaProxy = false;
  bool genJavaWrapper = false;
  bool genJavaInterface = false;
  bool genInterfaceHeader = false;
  bool genModuleHeader = false;
  bool genModuleSource = false;
  bool genSkeleton = false;
  bool genD = false;
  bool quiet = false;
  bool hasPreprocessorSwitches = false;
  bool genCppDLMStub = false;
  bool genCppDLMBase = false;
  bool genTIDL = false;
  bool genGxr = false;
  bool genGxp = false;
  bool genJavaDLMStub = false;
  bool genJavaDLMBase = false;
  bool expandImports = false;
  bool genNTMakefiles = false;
  bool genCppAccessors = false;
  bool genJavaAccessors = false;
  bool genSunMakefiles = false;
  bool genGxm = false;
  bool genReadme = false;
  bool tetMode = false;
  bool genEJBStub = false;
  bool genEJBQCPStub = false;
  bool genEJBRef = false;
  bool genEJBHomeImpl = false;
  bool genEJBHomeFac = false;
  bool genEJBQCPSkel = false;
  bool creatingToStdout = false;
  bool compileJava = false;
  bool genEJBRMICorbaBridge = false;
  bool mapParameters = true;

  // Warning level: 0 silent, 1 to 3 warnings, above 3 errors.
  uint32_t level = 3;
  // Every -D and -I option text, each followed by one blank.
  GXString preprocessorSwitches;
  // The same options as preprocessor arguments, one each: "-D..." or
  // "-I..." whatever letter case or lead character was written, so an option
  // can never turn into another preprocessor option; empty ones are left out.
  std::vector<std::string> preprocessorItems;
  // Class paths and output directory for javac (no command-line option).
  GXString classPath;
  GXString cp;
  GXString dir;

  // Clears every flag except mapParameters; level and texts stay.
  void ResetSwitchFlags();
  uint32_t FlagWord(int word) const;
};

enum class SwitchKind { Generator, Other };

// One row of the flag table.
struct SwitchFlag {
  const char* name;
  const char* option;  // null: no command-line option
  bool GlobalSwitches::*member;
  SwitchKind kind;
};
// All flags in their fixed order.
const std::vector<SwitchFlag>& SwitchFlags();
// Whether this build holds the generator behind a generator flag.
bool GeneratorProvided(bool GlobalSwitches::*member);

// Applies the option `arg` (its first character is the '-' or '/' that made
// it an option) to `switches`. Letters are compared without regard to case
// and text after a recognised option is ignored. An invalid option is
// reported (message 0x80390008, or "Error: invalid option <arg>" for the -s
// forms) and changes nothing.
void ParseSwitch(GlobalSwitches& switches, const char* arg);
// The same for the current argument of the command line, applied to the
// session's switches; it neither consumes nor changes the arguments.
void ParseSwitch(int& argc, char**& argv);
// Whether ParseSwitch takes `arg` (its lead character aside) as a valid
// option.
bool IsRecognisedOption(const char* arg);
// Whether the option selects a generator whose writer this build lacks.
bool SelectsMissingGenerator(const char* arg);

}  // namespace tidl
