// The C++ skeleton of -gss: skel.<base>.cpp holds, for each generated
// interface, the IUnknown definitions of a class named after it and the
// declarations of its enums, attribute accessors and methods, a starting
// point for an implementation. The unit's frame opens and closes the file.
#pragma once

#include <ostream>

namespace tidl {

class C_Interface;

void GenSkeleton(C_Interface& type, std::ostream& out);

}  // namespace tidl
