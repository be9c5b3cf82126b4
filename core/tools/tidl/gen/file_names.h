// The checks on the names generated files take from the model.
#pragma once

#include <ostream>

namespace tidl {

class C_YaccToken;
class GXString;

// A model name a file is named after must be a plain identifier (no quote,
// no '/', no "..", nothing else either): otherwise message 0x80390037 fails
// `element`.
void CheckFileName(C_YaccToken& element, const GXString& name);

}  // namespace tidl
