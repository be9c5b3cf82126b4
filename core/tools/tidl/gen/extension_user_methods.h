// The stubs of an extension coclass's user class, one per method of every
// interface it implements: a placeholder whose assertion fails until the
// developer writes the method, a forward to the pooled object for the
// methods of IGXPoolObject on a pooled_object coclass, or, for
// CreateIntrospectObject, the dispatcher to the <Method>Introspection
// functions of the methods before it; and those functions.
#pragma once

namespace tidl {

struct ExtensionClass;
struct ExtensionFile;

// The stubs of every method of the coclass's interfaces, each interface's
// once, in the order of the entries (bases depth first, then the entry).
void GenSourceDLMStubMethods(ExtensionFile& file, const ExtensionClass& c);

}  // namespace tidl
