// The source _<Name>.cpp of an extension coclass's generated base class:
// its includes, for the module object the registration of the extension
// and its id G_DlmId, the constructors and destructor, QueryInterface,
// AddRef and Release, the module object's Init (which finds or makes the
// extension-wide lock) and Uninit, then one forwarding body per method of
// every interface (extension_base_methods.h).
#pragma once

#include <ostream>
#include <string>

namespace tidl {

class C_Class;
class C_InterfaceSpec;
class GXString;

// Writes _<Name>.cpp in the current directory.
void GenSourceDLMBase(C_Class& type);

// The pieces the user class writers share: one include line per pooled
// out object of the entry's own method entries (the header of its
// cpp_class's introspection interface, else IGXObject's); the
// QueryInterface clauses of the coclass's entries' interfaces and their
// bases (once per path, none for IGXObject, IGXModule, IUnknown); the name
// under which a module object registers (its first entry that is none of
// the service interfaces; empty when none is).
void GenIntrospectIncludes(std::ostream& out, C_InterfaceSpec& spec);
void GenQueryInterfaceClauses(std::ostream& out, C_Class& type);
std::string RegisteredName(C_Class& type);
// Whether an entry of this name is one of the service interfaces
// (IGXModule, IGXObjectEvaluation, IGXCreateIntrospection and their Java
// forms), which no choice of an extension's main interface takes.
bool IsServiceSpecName(const GXString* name);
// The extension's id from the wrapper_uuid initializer text (its first
// group less its last digit: the first seven hexadecimal digits).
unsigned long ExtensionId(const std::string& initializer);

}  // namespace tidl
