// GXSwitches: the compiler's switches of one parser object, as the next
// SetFile and phases read them.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "com/parser.h"
#include "driver/switches.h"

namespace tidlobj {
namespace {

// The flag behind each switch id; id 9 is the warning level.
constexpr bool tidl::GlobalSwitches::*kSwitchFlags[] = {
    &tidl::GlobalSwitches::genEJBStub,       &tidl::GlobalSwitches::genEJBQCPStub,
    &tidl::GlobalSwitches::genEJBRef,        &tidl::GlobalSwitches::genEJBHomeImpl,
    &tidl::GlobalSwitches::genEJBHomeFac,    &tidl::GlobalSwitches::genEJBQCPSkel,
    &tidl::GlobalSwitches::creatingToStdout, &tidl::GlobalSwitches::compileJava,
    &tidl::GlobalSwitches::quiet,            nullptr,
    &tidl::GlobalSwitches::genEJBRMICorbaBridge,
};

// A preprocessor option the module passes on: -D or -I (either case) and
// something after it.
bool IsPreprocessorOption(const std::string& word) {
  if (word.size() < 3 || word[0] != '-') return false;
  char letter = word[1];
  return letter == 'D' || letter == 'd' || letter == 'I' || letter == 'i';
}

class GXSwitches final : public GXWrapper<tidl::GlobalSwitches, IGXSwitches, IID_IGXSwitches> {
 public:
  using GXWrapper::GXWrapper;

  HRESULT GetSwitch(unsigned long, char*) override { return NotImplemented(m_error, "GXSwitches::GetSwitch"); }

  HRESULT SetSwitch(unsigned long id, char value) override {
    return Run([&]() -> HRESULT {
      if (id >= std::size(kSwitchFlags)) {
        std::cout << "UNSUPPORTED SWITCH: " << id << std::endl;
        return m_error.Refuse();
      }
      if (id == GX_SWITCH_WARNINGS) {
        if (value == 0) model()->level = 0;
      } else {
        model()->*kSwitchFlags[id] = (value & 1) != 0;
      }
      return GX_OK;
    });
  }

  HRESULT ResetSwitchFlags() override {
    return Run([&]() -> HRESULT {
      model()->ResetSwitchFlags();
      return GX_OK;
    });
  }

  HRESULT GetPreprocessorSwitches(unsigned long*) override {
    return NotImplemented(m_error, "GXSwitches::GetPreprocessorSwitches");
  }

  // The text is cut at blanks; each word becomes one preprocessor argument,
  // as the command line's -D and -I options do. A word that is no such
  // option refuses the whole text, so a client cannot hand the preprocessor
  // other options.
  HRESULT SetPreprocessorSwitches(char* switches) override {
    return Run([&]() -> HRESULT {
      if (!switches) return m_error.Refuse();
      tidl::GlobalSwitches& s = *model();
      std::istringstream in{std::string(switches)};
      std::vector<std::string> words;
      for (std::string word; in >> word;) words.push_back(word);
      if (words.empty()) {
        s.hasPreprocessorSwitches = false;
        s.preprocessorSwitches = tidl::GXString();
        s.preprocessorItems.clear();
        return GX_OK;
      }
      for (const std::string& word : words) {
        if (!IsPreprocessorOption(word)) {
          m_error.SetErrMsg("not a -D or -I option: " + word);
          return m_error.Refuse();
        }
      }
      for (const std::string& word : words) tidl::ParseSwitch(s, word.c_str());
      return GX_OK;
    });
  }

  HRESULT SetClassPath(char* path) override { return SetText(&tidl::GlobalSwitches::classPath, path); }
  HRESULT SetCP(char* path) override { return SetText(&tidl::GlobalSwitches::cp, path); }
  HRESULT SetDir(char* dir) override { return SetText(&tidl::GlobalSwitches::dir, dir); }

 private:
  HRESULT SetText(tidl::GXString tidl::GlobalSwitches::*field, const char* text) {
    return Run([&]() -> HRESULT {
      model()->*field = tidl::GXString(text);
      return GX_OK;
    });
  }
};

}  // namespace

IGXSwitches* Get_IGXSwitches(tidl::GlobalSwitches* switches, StatePtr state, IGXModule* module) {
  return new (std::nothrow) GXSwitches(switches, std::move(state), module);
}

}  // namespace tidlobj
