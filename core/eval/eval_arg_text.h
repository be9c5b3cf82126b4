// The text an evaluated argument carries: a buffer object's bytes or a text
// value's characters.
#pragma once

#include <optional>
#include <string>

#include "gx/value.h"

namespace gx::eval {

// Empty when the argument is neither a buffer object nor a text value.
std::optional<std::string> ArgText(const tagGXVAL& arg);

}  // namespace gx::eval
