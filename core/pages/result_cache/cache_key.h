// The bytes under which a result is stored and found. A key is one space,
// then per criterion, in criteria-list order: the input's name (no
// terminator), its type as a 32-bit big-endian number, and its value: the
// 8-byte value field for numbers (bytes the type does not use are zero, so
// equal numbers always give equal keys), the characters for texts.
#pragma once

#include <string>

#include "gx/value.h"

// The key's first byte; an empty criteria list keys every result by it alone.
inline constexpr char GX_CACHEKEY_START = ' ';

// Appends one value's key bytes (type word and value) to `key`. False, with
// `key` unchanged, for a value that has no key bytes: anything but the number
// types 2, 3, 4, 5, 10, 11, 16, 17, 18, 19 and a non-null text (30, 31).
// Refusing them keeps objects and byte blocks out of the cache instead of
// keying them by a pointer.
bool getValHashKey(const tagGXVAL& value, std::string& key);

// Appends a criterion's part of a key: the name, then getValHashKey.
bool AppendCriterionKey(const std::string& name, const tagGXVAL& value, std::string& key);
