// The Java wrappers of -gjw: for each coclass <B>.java (B its Java base
// name), a class that extends its base coclass's class, implements the
// coclass's Java interfaces, loads the module's native bridge library
// (jb<module>) and declares one native per method name with a public
// wrapper beside it; with -gji also a final class per struct (its members
// as fields, two constructors) and per enum (its members as int constants
// and a range check).
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "gen/repeat_guard.h"

namespace tidl {

class C_Class;
class C_Enum;
class C_InterfaceSpec;
class C_MethodSpec;
class C_Struct;
class C_TypeSpec;

// The coclass's class (nothing for no_java_gen, no_java_wrapper_gen).
// `guards` are emptied before and after the walk over the entries.
void GenJavaWrapper(C_Class& type, CoclassJavaGuards& guards);
void GenJavaWrapper(C_Struct& type);
void GenJavaWrapper(C_Enum& type);

// The file of one element: the decorations that keep it out, its name (the
// Java base name, checked), the notice, the banner, the package and import
// lines, then `body`.
void GenJavaWrapperFile(C_TypeSpec& element, const std::function<void(std::ostream&)>& body);
// Whether no_java_gen or no_java_wrapper_gen keeps the element's class out:
// on the element, or on the typedef that names it.
bool KeptOutOfJava(C_TypeSpec& element);

// The wrapper method of one method entry, at the class body's indentation
// (java_wrapper_methods.cpp); nothing when the name was written before, the
// entry is hidden or the method was written with four semicolons.
void GenJavaWrapperMethod(std::ostream& out, C_MethodSpec& spec, C_Class& coclass, RepeatGuard& wrappers);

// The sections of an entry: the sections of its bases first (depth first,
// in order, with a stack of its own: the input decides the depth), then its
// own. An entry whose base is IUnknown has no section of its own: the walk
// of that entry ends there, the sections of the bases before IUnknown stay.
void EachSectionOf(C_InterfaceSpec& root, const std::function<void(C_InterfaceSpec&)>& section);

// The entry whose interface a translated error names (throws_exceptions(X)):
// X among the coclass's entries, else among its base coclasses' (in that
// order); null without X. An X no coclass of the chain lists is error
// 0x8039004F.
C_InterfaceSpec* ErrorInterfaceSpec(C_Class& type);

// Whether the coclass translates the errors of `spec`'s method (the wrapper
// catches the service error, the bridge raises it): throws_exceptions on
// the coclass, for every entry but the one it names.
bool TranslatesErrors(C_MethodSpec& spec, C_Class& coclass);

// The signature of `method`'s native and wrapper: the mapped result and
// parameters when the mapping gave a result, else the declared ones.
JavaSignature JavaSignatureOf(class C_Method& method);

}  // namespace tidl
