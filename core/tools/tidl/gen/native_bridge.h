// The native bridge of -gjw: for each coclass native_<B>.cpp (B its Java
// base name), right after its Java wrapper, one exported body per native
// the wrapper declares (<package with _>_<B>_<java name>native): it takes
// the interface behind the Java handle, converts the arguments, makes the
// one call, returns a Java value, a new wrapper or a holder object, and
// releases what it took. The Java bridges are built from these bodies.
#pragma once

#include <ostream>
#include <string>

#include "gen/repeat_guard.h"

namespace tidl {

class C_Attribute;
class C_Class;
class C_InterfaceSpec;
class C_MethodSpec;

// What the coclass's bridge cannot carry, found before any of its files is
// opened: a coclass without a package (0x80390050), a value without a form
// in the bridge (0x80390051). Nothing for no_native_c_gen.
void CheckNativeBridge(C_Class& type);

// The coclass's bridge file (nothing for no_native_c_gen); `guards.bridges`
// is emptied before and after the walk.
void GenNativeC(C_Class& type, CoclassJavaGuards& guards);

// One method entry's body (native_bridge_bodies.cpp); nothing when its name
// was written before, it is hidden or written with four semicolons.
void GenNativeCMethod(std::ostream& out, C_MethodSpec& spec, C_Class& coclass, RepeatGuard& bridges);
// The bodies of an attribute's natives (get<X>, set<X>).
void GenNativeCAttribute(std::ostream& out, C_Attribute& attribute, C_InterfaceSpec& spec, C_Class& coclass,
                         RepeatGuard& bridges);

// Why a method's value cannot go through the bridge, or empty when it can.
std::string NativeBridgeRefusal(C_MethodSpec& spec);

}  // namespace tidl
