// What a C++ header declares ahead of an interface, and the checks on the
// names generated files take from the model.
#pragma once

#include <ostream>
#include <vector>

namespace tidl {

class C_Interface;
class C_TypeSpec;
class C_YaccToken;
class GXString;

// The interface's forward list: its base interfaces (those not marked
// no_gen), then, method by method, the return type and the parameter types
// that are not built-in scalars; a type used twice is listed twice. Each
// name is resolved in the current unit's table; one that names no type, or
// a base that names no interface, fails the element.
std::vector<C_TypeSpec*> InterfaceForwards(C_Interface& type);

// The C++ forward declaration of one listed type (nothing for a type marked
// java_gen_only, no_gen or no_cpp_gen).
void GenCppForward(std::ostream& out, C_TypeSpec& type);

// A model name a file is named after must be a plain identifier (no quote,
// no '/', no "..", nothing else either): otherwise message 0x80390037 fails
// `element`.
void CheckFileName(C_YaccToken& element, const GXString& name);

}  // namespace tidl
