// What counts as a locale name. Locale names become directory names in file
// searches, so only plain names pass.
#pragma once

#include <string_view>

namespace gx::nls {

// Letters, digits and "_", ".", "@", "-", starting with a letter or digit:
// "de_DE", "sr_RS.UTF-8@latin", "C". Never "", "..", or anything with "/".
bool IsPlainLocaleName(std::string_view name);

}  // namespace gx::nls
