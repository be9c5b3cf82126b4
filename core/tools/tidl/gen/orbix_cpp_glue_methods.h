// The per-method writers of the Orbix C++ glue: a method's declaration in
// the glue class (the CORBA operation it overrides) and its definition,
// which converts the CORBA arguments, calls the method on the delegate's
// interface and converts the results back. `name` is the coclass's name;
// `tabs` the indentation of the declarations.
#pragma once

#include <ostream>
#include <string>

namespace tidl {

class C_MethodSpec;

void GenOrbixCppHeaderGlue(std::ostream& out, C_MethodSpec& method, const std::string& tabs);
void GenOrbixCppGlueBody(std::ostream& out, C_MethodSpec& method, const std::string& name);

}  // namespace tidl
