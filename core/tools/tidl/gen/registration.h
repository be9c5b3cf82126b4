// The registration file of -gxr (opened by the frame as <E>.gxr in the
// generation directory): for every extension module class (one that is or
// implements IGXModule), a four-line entry per class id it carries, the
// wrapper's (wrapper_uuid) first, then the class's (uuid): the extension
// and its load priority, the class id with the interface the class is
// reached through, the Java class file that stands for it, the module
// library; the lines by the unit's extension_language.
#pragma once

#include <ostream>

namespace tidl {

class C_Class;

// Nothing for any other coclass.
void GenGxr(C_Class& type, std::ostream& out);

}  // namespace tidl
