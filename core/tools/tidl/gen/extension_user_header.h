// The header <Name>.h of an extension coclass's user class, the class the
// extension's developer completes: its bases (the base coclass, the listed
// interfaces), constructor and destructor, IUnknown members, the module
// object's members and entry points or the pointer to the module object,
// the pooled object of a pooled_object coclass, and a declaration per
// method of every interface it implements (with an introspection variant
// for a method that hands out pooled objects). A <Name>.h that exists is
// kept: it is the developer's.
#pragma once

#include <ostream>
#include <string>

namespace tidl {

class C_Class;
class C_MethodSpec;

// Writes the include line of <Name>.h into the module's user header
// `moduleHeader`, then <Name>.h itself unless it exists.
void GenHeaderDLMStub(C_Class& type, std::ostream& moduleHeader);

// The parameter list of a method's introspection variant, appended: "void"
// without parameter entries; else each entry in base form, an entry with
// cpp_class and pooled_object_name typed by the introspection interface of
// its cpp_class in `owner`'s module (IGXObject when none).
void AppendIntrospectParameters(std::string& text, C_MethodSpec& method, C_Class& owner);

}  // namespace tidl
