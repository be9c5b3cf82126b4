// The source <Name>.cpp of an extension coclass's user class, the file the
// extension's developer completes: the constructor and destructor, for the
// module object its registration, application names and service entry
// points (Init, Uninit, GetThreadSession), a stub per method of every
// interface (extension_user_methods.h), QueryInterface, AddRef and Release.
// A <Name>.cpp that exists is kept: it is the developer's.
#pragma once

namespace tidl {

class C_Class;

// Writes <Name>.cpp in the current directory unless it exists.
void GenSourceDLMStub(C_Class& type);

}  // namespace tidl
