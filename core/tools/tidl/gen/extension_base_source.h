// The source _<Name>.cpp of an extension coclass's generated base class:
// its includes, for the module object the registration of the extension
// and its id G_DlmId, the constructors and destructor, QueryInterface,
// AddRef and Release, the module object's Init (which finds or makes the
// extension-wide lock) and Uninit, then one forwarding body per method of
// every interface (extension_base_methods.h).
#pragma once

namespace tidl {

class C_Class;

// Writes _<Name>.cpp in the current directory.
void GenSourceDLMBase(C_Class& type);

}  // namespace tidl
