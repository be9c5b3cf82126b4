// A readable text of the whole model below a translation unit, one element
// a line, indented by depth: what the parser built, for tests and debugging.
#pragma once

#include <string>

namespace tidl {

class C_TranslationUnit;

std::string DumpModel(C_TranslationUnit* unit);

}  // namespace tidl
