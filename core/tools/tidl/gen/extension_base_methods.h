// The forwarding bodies of an extension coclass's generated base class,
// one per method of every interface it implements: the lock of the
// method's level, the interface fetched through the toolkit's proxy, in
// objects unwrapped and out objects wrapped (optionally from an object
// pool), the call of the user's implementation (or of the introspection
// factory), the releases, the unlock, one return.
#pragma once

namespace tidl {

struct ExtensionClass;
struct ExtensionFile;

// The bodies of every method of the coclass's interfaces, each
// interface's once, in the order of the entries (bases depth first, then
// the entry).
void GenSourceDLMBaseMethods(ExtensionFile& file, const ExtensionClass& c);

}  // namespace tidl
