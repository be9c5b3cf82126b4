// The checks on the names generated files take from the model.
#pragma once

#include <ostream>
#include <string>

namespace tidl {

class C_YaccToken;
class GXString;

// A model name a file is named after must be a plain identifier (no quote,
// no '/', no "..", nothing else either): otherwise message 0x80390037 fails
// `element`.
void CheckFileName(C_YaccToken& element, const GXString& name);
// A package that becomes directories: each "."-separated component must
// pass CheckFileName (an empty one, as in "a..b", fails too). Answers the
// package as a path, '/' between the components ("" for an empty package).
std::string PackagePath(C_YaccToken& element, const GXString& package);
// `path` with `prefix` ("_", "gen.") before its last component, the
// components split by `separator` (com.acme.bank: com.acme._bank; bank:
// _bank; "": the prefix alone).
std::string BeforeLast(const std::string& path, char separator, const char* prefix);

}  // namespace tidl
