// Key paths and names of the configuration directory: splitting, checking and
// the case-insensitive comparison that every lookup uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gx::gds {

using KeyPath = std::vector<std::string>;

// Key names a path may hold. Every key of the system lies a dozen levels
// deep at most; the bound keeps a hostile file or call from nesting keys
// without end (the tree is walked recursively when it is written).
inline constexpr size_t kKeyDepthMax = 64;

// ASCII case folding only: names are compared the way the registry-like
// callers expect ("REQ" finds "Req"), bytes above 0x7F compare as they are.
bool EqualsNoCase(std::string_view a, std::string_view b);

// A key name: not empty, no backslash, no control character, no space at
// either end (the file form could not keep it).
bool IsValidKeyName(std::string_view name);

// A value name: not empty, no '=', no control character, no space at either
// end, not beginning with '[' or '#' (those start headers and comments).
bool IsValidValueName(std::string_view name);

// Splits a relative backslash path into key names. One leading and trailing
// backslash are tolerated; an empty or invalid name in between, or more than
// kKeyDepthMax names, fails. An empty path gives no names (the key itself).
bool SplitKeyPath(std::string_view path, KeyPath* out);

// "A\B\C".
std::string JoinKeyPath(const KeyPath& path);

KeyPath Concat(const KeyPath& base, const KeyPath& tail);

}  // namespace gx::gds
