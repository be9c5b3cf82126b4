// The per-method writers of the Orbix C++ proxy: a method's declaration in
// the proxy class, the declaration of a smart method's hook, and the body
// that converts the arguments, calls the CORBA delegate and converts the
// results back. `name` is the coclass's name; `tabs` the indentation of
// the declarations.
#pragma once

#include <ostream>
#include <string>

namespace tidl {

class C_MethodSpec;

void GenOrbixCppHeaderProxy(std::ostream& out, C_MethodSpec& method, const std::string& tabs);
void GenOrbixCppHeaderSmartProxy(std::ostream& out, C_MethodSpec& method, const std::string& name,
                                 const std::string& tabs);
void GenOrbixCppProxyBody(std::ostream& out, C_MethodSpec& method, const std::string& name);

}  // namespace tidl
