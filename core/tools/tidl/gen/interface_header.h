// The C++ interface header of -gih: Name.h for each generated interface, a
// struct of pure virtual COM-style operations that compiles against the
// Windows headers or the server's gxplat.h.
#pragma once

#include <ostream>

namespace tidl {

class C_Interface;
class C_TypeDecl;
class C_ParameterList;

// Writes Name.h for `type` in the current directory.
void GenInterfaceHeader(C_Interface& type);

// The pieces, also used by other C++ writers: a type use with one
// " __RPC_FAR*" per indirection level, and a parameter list without its
// parentheses ("void" when empty).
void GenInterfaceHeaderType(std::ostream& out, C_TypeDecl& type);
void GenInterfaceHeaderParameters(std::ostream& out, C_ParameterList& parameters);

}  // namespace tidl
