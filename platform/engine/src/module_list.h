// The modules an engine loads, in start-up order. They are configured below
// the key "MODULES" of the engine (<instance>\ENG\<n>\MODULES) or, when the
// engine has none, of the instance (<instance>\MODULES): one text value per
// module, named by its position (a decimal number) and holding its braced
// class id:
//
//   [SOFTWARE\Brevanta\Application Server\4.0\CCS0\MODULES]
//   1 = "{6904C100-5062-11CF-96F4-0020AFED9A65}"
//   2 = "{CE021A00-8B5D-11CF-970C-0020AFED9A65}"
//
// Modules start in ascending numeric order of the names (10 after 9), so a
// module can be put between two others without renumbering them all.
// A class id listed twice starts once, at its first place (module_loader.h).
#pragma once

#include <string>
#include <vector>

#include "gx/types.h"

namespace gx::engine {

inline constexpr char kModulesKey[] = "MODULES";

// A value that is not a module entry, with what is wrong with it.
struct ModuleListProblem {
  std::string name;
  std::string value;
  std::string reason;
};

// The class ids in start-up order; unreadable entries are left out and
// reported in *problems. Empty when no MODULES key exists.
std::vector<GUID> ReadModuleList(std::vector<ModuleListProblem>* problems);

}  // namespace gx::engine
