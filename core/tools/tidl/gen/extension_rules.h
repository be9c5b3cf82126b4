// The decisions the C++ extension writers share: whether an in object
// parameter may arrive wrapped in an extension proxy, a coclass's
// introspection interface and first interface, a method entry's texts for
// the introspection dispatcher, and the walks over inherited interfaces
// and interface entries (bases first, once per path, the start last).
#pragma once

#include <functional>
#include <string>

namespace tidl {

class C_NameSpace;
class C_Parameter;
class C_Class;
class C_Interface;
class C_InterfaceSpec;
class C_Method;
class C_MethodSpec;
class GXString;

// True for a method declared to return void (no pointer): its bodies call
// it without keeping a result and return nothing.
bool IsVoidResult(C_Method& method);

// True for an in parameter of a non-scalar type that an interface entry of
// some coclass of `scope` (a module) names.
bool IsPotentiallyWrapped(C_NameSpace* scope, C_Parameter* parameter);
// The entry marked pooled_introspection of the first coclass of `scope` (a
// module) named `name` that has one; null when none has.
GXString* GetIntrospect(C_NameSpace* scope, GXString* name);
// That entry itself.
C_InterfaceSpec* GetIntrospectSpec(C_NameSpace* scope, GXString* name);
// IGXObject, IGXModule or IUnknown: the interfaces a generated class
// answers itself, which get no section, body or QueryInterface clause.
bool IsBaseInterfaceName(const GXString* name);
// FindClassThatImplements("IGXModule") of `scope`: its first coclass that
// is a module object; null when none is (or no scope).
C_Class* FindModuleObject(C_NameSpace* scope);
// Some coclass of `scope` (a module) takes the module lock (lock level 1).
bool AnyTakesModuleLock(C_NameSpace* scope);
// The first interface entry of the coclass, else of its nearest base
// coclass that has one; null when none has.
C_InterfaceSpec* GetFirstInterface(C_Class* type);
// Whether the method entry has a pooled out object (cpp_class with
// pooled_object_name), which calls for an introspection variant. Fills, when
// given, the dispatcher's argument text (a line per parameter, read from
// ParamStack) and the signature text ("<type>*." per object, "<type>." per
// other parameter).
bool CheckHasPooling(C_MethodSpec& method, std::string* signature, std::string* arguments);

// `visit` on every interface reached from `type` through its bases, each
// after its own bases, along every path (a diamond D: B, C; B, C: A gives
// A B A C D), `type` last. More than kMaxWalkVisits visits is an error
// (0x80390036) on `type`.
void WalkInterfaceInheritance(C_Interface* type, const std::function<void(C_Interface&)>& visit);
// The same over an interface entry's supers.
void WalkInterfaceSpecInheritance(C_InterfaceSpec* spec, const std::function<void(C_InterfaceSpec&)>& visit);

inline constexpr long kMaxWalkVisits = 100000;

}  // namespace tidl
