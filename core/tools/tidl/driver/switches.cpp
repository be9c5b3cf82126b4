/*
 * Turns command-line options into members of a GlobalSwitches and can pack the on/off flags into
 * 32-bit words. SwitchFlags lists the flags, and its order fixes their bit positions. For -g
 * options a tree of letter tables leads FindGenerator, letter by letter, to a pointer to the flag
 * member, which SetGenerator then sets. IsRecognisedOption and SelectsMissingGenerator put the
 * same questions to an argument without changing a switch, so the driver can tell options from
 * input files and stop early. The two-argument ParseSwitch works on the switches it is given, the
 * argc/argv one on the active session's, which must exist by then.
 */
#include "driver/switches.h"

#include <cstdlib>
#include <iostream>

#include "diag/messages.h"
#include "diag/ytoken.h"
#include "driver/session.h"
#include "gen/generation.h"

namespace tidl {

// The position of an entry is its bit number in FlagWord, so inserting, removing or reordering
// rows changes the words; a new flag that must not disturb them goes at the end. The table is
// built on the first call and shared by later ones. The option texts are not used for parsing
// here: ParseSwitch and the letter tables have to be kept in step by hand.
const std::vector<SwitchFlag>& SwitchFlags() {
  static const std::vector<SwitchFlag> table = {
      {"genMIDL", "-gmd", &GlobalSwitches::genMIDL, SwitchKind::Generator},
      {"genCorbaIDL", "-gci", &GlobalSwitches::genCorbaIDL, SwitchKind::Generator},
      {"genOrbixCppGlue", "-gcg", &GlobalSwitches::genOrbixCppGlue, SwitchKind::Generator},
      {"genOrbixCppProxy", "-gcx", &GlobalSwitches::genOrbixCppProxy, SwitchKind::Generator},
      {"genOrbixJavaProxy", "-gjx", &GlobalSwitches::genOrbixJavaProxy, SwitchKind::Generator},
      {"genJavaWrapper", "-gjw", &GlobalSwitches::genJavaWrapper, SwitchKind::Generator},
      {"genJavaInterface", "-gji", &GlobalSwitches::genJavaInterface, SwitchKind::Generator},
      {"genInterfaceHeader", "-gih", &GlobalSwitches::genInterfaceHeader, SwitchKind::Generator},
      {"genModuleHeader", "-gmh", &GlobalSwitches::genModuleHeader, SwitchKind::Generator},
      {"genModuleSource", "-gms", &GlobalSwitches::genModuleSource, SwitchKind::Generator},
      {"genSkeleton", "-gss", &GlobalSwitches::genSkeleton, SwitchKind::Generator},
      {"genD", "-gd", &GlobalSwitches::genD, SwitchKind::Other},
      {"quiet", "-Q", &GlobalSwitches::quiet, SwitchKind::Other},
      {"hasPreprocessorSwitches", "-D/-I", &GlobalSwitches::hasPreprocessorSwitches, SwitchKind::Other},
      {"genCppDLMStub", "-gcs", &GlobalSwitches::genCppDLMStub, SwitchKind::Generator},
      {"genCppDLMBase", "-gcw", &GlobalSwitches::genCppDLMBase, SwitchKind::Generator},
      {"genTIDL", "-gkd", &GlobalSwitches::genTIDL, SwitchKind::Generator},
      {"genGxr", "-gxr", &GlobalSwitches::genGxr, SwitchKind::Generator},
      {"genGxp", "-gxp", &GlobalSwitches::genGxp, SwitchKind::Generator},
      {"genJavaDLMStub", "-gjs", &GlobalSwitches::genJavaDLMStub, SwitchKind::Generator},
      {"genJavaDLMBase", "-gjd", &GlobalSwitches::genJavaDLMBase, SwitchKind::Generator},
      {"expandImports", "-si", &GlobalSwitches::expandImports, SwitchKind::Other},
      {"genNTMakefiles", "-gnm", &GlobalSwitches::genNTMakefiles, SwitchKind::Generator},
      {"genCppAccessors", "-gca", &GlobalSwitches::genCppAccessors, SwitchKind::Generator},
      {"genJavaAccessors", "-gja", &GlobalSwitches::genJavaAccessors, SwitchKind::Generator},
      {"genSunMakefiles", "-gsm", &GlobalSwitches::genSunMakefiles, SwitchKind::Generator},
      {"genGxm", "-gxm", &GlobalSwitches::genGxm, SwitchKind::Generator},
      {"genReadme", "-grm", &GlobalSwitches::genReadme, SwitchKind::Generator},
      {"tetMode", "-TET", &GlobalSwitches::tetMode, SwitchKind::Other},
      {"genEJBStub", "-geb", &GlobalSwitches::genEJBStub, SwitchKind::Generator},
      {"genEJBQCPStub", "-gekb", &GlobalSwitches::genEJBQCPStub, SwitchKind::Generator},
      {"genEJBRef", "-ger", &GlobalSwitches::genEJBRef, SwitchKind::Generator},
      {"genEJBHomeImpl", "-gehi", &GlobalSwitches::genEJBHomeImpl, SwitchKind::Generator},
      {"genEJBHomeFac", "-gehf", &GlobalSwitches::genEJBHomeFac, SwitchKind::Generator},
      {"genEJBQCPSkel", "-gekl", &GlobalSwitches::genEJBQCPSkel, SwitchKind::Generator},
      {"creatingToStdout", nullptr, &GlobalSwitches::creatingToStdout, SwitchKind::Other},
      {"compileJava", nullptr, &GlobalSwitches::compileJava, SwitchKind::Other},
      {"genEJBRMICorbaBridge", nullptr, &GlobalSwitches::genEJBRMICorbaBridge, SwitchKind::Other},
      {"mapParameters", "-Up-", &GlobalSwitches::mapParameters, SwitchKind::Other},
  };
  return table;
}

// The answer comes from the generation code, so a row of kind Generator in the table can still
// have no writer behind it.
bool GeneratorProvided(bool GlobalSwitches::*generator) { return HasWriter(generator); }

void GlobalSwitches::ResetSwitchFlags() {
  for (const SwitchFlag& f : SwitchFlags()) {
    // mapParameters keeps whatever value it has, so an earlier -Up- survives the reset. Members
    // outside the table, such as level and the preprocessor texts, are not touched either.
    if (f.member != &GlobalSwitches::mapParameters) this->*f.member = false;
  }
}

// Bits are filled from the top down, 32 flags to a word. A word number past the table's end, or a
// negative one, gives 0.
uint32_t GlobalSwitches::FlagWord(int word) const {
  uint32_t bits = 0;
  const auto& flags = SwitchFlags();
  for (size_t n = 0; n < flags.size(); ++n) {
    // Entry 0 (genMIDL) is 0x80000000 of word 0, and entry 12 (quiet) is 1 << 19. Entry 32
    // (genEJBHomeImpl) starts word 1, again at 0x80000000.
    if (static_cast<int>(n / 32) == word && this->*flags[n].member) bits |= 1u << (31 - n % 32);
  }
  return bits;
}

namespace {

// Folds ASCII letters only, whatever the locale. The terminating zero comes back unchanged, so it
// matches no option letter.
char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// One level of the -g table: the letter at this position selects a flag or
// the next level.
struct GenChoice {
  // Must be upper case: FindGenerator folds the input, not the table, so a lower-case entry would
  // never match.
  char letter;
  bool GlobalSwitches::*member;     // null: look at the next letter in `next`
  // Followed without a null check when `member` is null, so an entry needs at least one of the two
  // pointers.
  const std::vector<GenChoice>* next;
};

using S = GlobalSwitches;
// The name's suffix spells the letters that lead to a level. Deeper levels come first because the
// level above takes their address.
const std::vector<GenChoice> kGenEK = {{'B', &S::genEJBQCPStub, nullptr}, {'L', &S::genEJBQCPSkel, nullptr}};
const std::vector<GenChoice> kGenEH = {{'I', &S::genEJBHomeImpl, nullptr}, {'F', &S::genEJBHomeFac, nullptr}};
const std::vector<GenChoice> kGenC = {{'A', &S::genCppAccessors, nullptr},  {'G', &S::genOrbixCppGlue, nullptr},
                                      {'I', &S::genCorbaIDL, nullptr},      {'S', &S::genCppDLMStub, nullptr},
                                      {'W', &S::genCppDLMBase, nullptr},    {'X', &S::genOrbixCppProxy, nullptr}};
const std::vector<GenChoice> kGenE = {{'B', &S::genEJBStub, nullptr}, {'R', &S::genEJBRef, nullptr},
                                      {'K', nullptr, &kGenEK},        {'H', nullptr, &kGenEH}};
const std::vector<GenChoice> kGenI = {{'H', &S::genInterfaceHeader, nullptr}};
const std::vector<GenChoice> kGenJ = {{'A', &S::genJavaAccessors, nullptr}, {'D', &S::genJavaDLMBase, nullptr},
                                      {'I', &S::genJavaInterface, nullptr}, {'S', &S::genJavaDLMStub, nullptr},
                                      {'W', &S::genJavaWrapper, nullptr},   {'X', &S::genOrbixJavaProxy, nullptr}};
const std::vector<GenChoice> kGenK = {{'D', &S::genTIDL, nullptr}};
const std::vector<GenChoice> kGenM = {{'D', &S::genMIDL, nullptr}, {'H', &S::genModuleHeader, nullptr},
                                      {'S', &S::genModuleSource, nullptr}};
const std::vector<GenChoice> kGenN = {{'M', &S::genNTMakefiles, nullptr}};
const std::vector<GenChoice> kGenR = {{'M', &S::genReadme, nullptr}};
const std::vector<GenChoice> kGenS = {{'M', &S::genSunMakefiles, nullptr}, {'S', &S::genSkeleton, nullptr}};
const std::vector<GenChoice> kGenX = {{'M', &S::genGxm, nullptr}, {'P', &S::genGxp, nullptr},
                                      {'R', &S::genGxr, nullptr}};
const std::vector<GenChoice> kGen = {{'C', nullptr, &kGenC}, {'D', &S::genD, nullptr}, {'E', nullptr, &kGenE},
                                     {'I', nullptr, &kGenI}, {'J', nullptr, &kGenJ},   {'K', nullptr, &kGenK},
                                     {'M', nullptr, &kGenM}, {'N', nullptr, &kGenN},   {'R', nullptr, &kGenR},
                                     {'S', nullptr, &kGenS}, {'X', nullptr, &kGenX}};

// The flag that the letters from `text` on select, or null. The table is at
// most three levels deep.
bool S::*FindGenerator(const char* text) {
  // For "-gekb" the text is "ekb": E leads to kGenE, K to kGenEK, and B yields genEJBQCPStub.
  const std::vector<GenChoice>* level = &kGen;
  for (; *text; ++text) {
    const GenChoice* hit = nullptr;
    for (const GenChoice& c : *level) {
      if (c.letter == Up(*text)) hit = &c;
    }
    if (!hit) return nullptr;
    // The first flag reached ends the search and the remaining letters are ignored: "-gihx"
    // selects the same flag as "-gih".
    if (hit->member) return hit->member;
    level = hit->next;
  }
  // The text ran out between levels, as with "-gc" or a bare "-g", which select nothing.
  return nullptr;
}

void ReportInvalid(const char* arg) {
  GXLogMsgEL(nullptr, g_pMsgDB(), TIDL_MSG_INVALID_OPTION, TIDL_SEV_INFO, 0, {arg});
}

// The flag is set even when no writer exists; the warning only tells the user. genD is exempt
// because it is not a generator. tidlMain refuses such options beforehand through
// SelectsMissingGenerator, so the warning serves callers that skip that check.
void SetGenerator(GlobalSwitches& switches, bool S::*member, const char* arg) {
  switches.*member = true;
  if (member != &S::genD && !GeneratorProvided(member)) {
    GXLogMsgEL(nullptr, g_pMsgDB(), TIDL_MSG_GENERATOR_MISSING, TIDL_SEV_WARNING, 0, {arg});
  }
}

}  // namespace

// The leading character is skipped without being looked at; deciding that the argument is an
// option is the caller's job. Cases that return have dealt with the argument, while those that
// break end in ReportInvalid.
void ParseSwitch(GlobalSwitches& switches, const char* arg) {
  TIDL_ASSERT(arg != nullptr);
  std::string_view rest(arg[0] ? arg + 1 : arg);
  // Compared as a whole word, in all upper or all lower case only: "-Tet" goes on to the switch
  // and is reported as invalid.
  if (rest == "TET" || rest == "tet") {
    switches.tetMode = true;
    return;
  }
  const char* a = arg;
  switch (Up(a[1])) {
    case 'D':
    case 'I':
      switches.preprocessorSwitches.concat(arg).concat(' ');
      switches.hasPreprocessorSwitches = true;
      // The item is normalised to a dash and an upper-case letter: "/dFOO=1" is stored as
      // "-DFOO=1", while the joined text above keeps the user's spelling. A bare "-D" adds no
      // item, though it still sets the flag.
      if (a[2]) switches.preprocessorItems.push_back(std::string("-") + Up(a[1]) + (a + 2));
      return;
    case 'Q':
      switches.quiet = true;
      return;
    case 'S':
      if (Up(a[2]) == 'I') {
        switches.expandImports = true;
      } else {
        std::cout << "Error: invalid option " << arg << std::endl;
      }
      return;
    case 'U':
      if (Up(a[2]) != 'P') break;
      // Only the trailing minus has an effect; "-Up" alone is accepted and leaves the flag as it
      // is.
      if (a[3] == '-') switches.mapParameters = false;
      return;
    case 'W':
      // Reading stops at the first character that is not part of a number: "-W3x" gives 3, "-W"
      // and "-Wall" give 0.
      switches.level = static_cast<uint32_t>(std::strtol(a + 2, nullptr, 10));
      return;
    case 'G':
      if (bool S::*member = FindGenerator(a + 2)) {
        SetGenerator(switches, member, arg);
        return;
      }
      break;
    default:
      break;
  }
  ReportInvalid(arg);
}

// Mirrors the cases of ParseSwitch and must change with them; otherwise the driver would take a
// slash-form option for an input file, or the reverse. Like ParseSwitch, it does not check the
// leading character.
bool IsRecognisedOption(const char* arg) {
  if (!arg || !arg[0]) return false;
  std::string_view rest(arg + 1);
  if (rest == "TET" || rest == "tet") return true;
  switch (Up(arg[1])) {
    case 'D':
    case 'I':
    case 'Q':
    case 'W':
      return true;
    case 'S':
      return Up(arg[2]) == 'I';
    case 'U':
      return Up(arg[2]) == 'P';
    case 'G':
      return FindGenerator(arg + 2) != nullptr;
    default:
      return false;
  }
}

bool SelectsMissingGenerator(const char* arg) {
  // The prefix test also turns away an empty string before its second character is read.
  if (!arg || (arg[0] != '-' && arg[0] != '/') || Up(arg[1]) != 'G') return false;
  bool S::*member = FindGenerator(arg + 2);
  // Unknown letters answer false here, which leaves them for ParseSwitch to report. The rest is
  // the condition under which SetGenerator warns.
  return member && member != &S::genD && !GeneratorProvided(member);
}

// Handles exactly one argument and moves neither reference; the caller's loop advances. A failed
// check throws InternalError, which tidlMain turns into exit status 1.
void ParseSwitch(int& argc, char**& argv) {
  TIDL_ASSERT(argv != nullptr && argc > 0);
  ParseSwitch(*theSwitches(), *argv);
}

}  // namespace tidl
