// The Orbix Java proxy of -gjx: for each coclass orbix_proxy_<B>.java (B
// its Java base name), a Java class that keeps the Orbix reference of the
// coclass's CORBA interface as its delegate, implements the coclass's Java
// interfaces and IDelegate (a smart coclass also IOCLProxy and
// IOCLProxyData) and forwards every method, converting between the
// system's Java types and the Orbix ones.
#pragma once

#include <ostream>

namespace tidl {

class C_Class;
class C_MethodSpec;

// Writes the file of `type` (nothing for no_corba_proxy_java_gen).
void GenOrbixJavaProxy(C_Class& type);

// One method of the class: the Java signature and the forwarding body, at
// the shared indentation.
void GenOrbixJavaProxyMethod(std::ostream& out, C_MethodSpec& method);

}  // namespace tidl
