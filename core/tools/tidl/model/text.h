// The model's owned texts: a name, a value or a cached language name is a
// GXString the element owns, null when absent; copies of elements copy them.
#pragma once

#include <memory>

#include "base/gx_string.h"

namespace tidl {

using OwnedText = std::unique_ptr<GXString>;

// A new string with the same text, null for null.
inline OwnedText CopyText(const GXString* text) { return text ? std::make_unique<GXString>(*text) : nullptr; }
inline OwnedText CopyText(const OwnedText& text) { return CopyText(text.get()); }

}  // namespace tidl
