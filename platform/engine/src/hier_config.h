// Configuration lookups that let one engine differ from its instance: a key
// or value below this engine's own key (<instance>\ENG\<n>\<subPath>) wins
// over the same below the instance key (<instance>\<subPath>).
#pragma once

#include <cstdint>
#include <string>

#include "gx/gds.h"
#include "gx/ptr.h"

namespace gx::engine {

// The key at subPath below the engine's key when it exists, else below the
// instance key; empty when neither exists.
GXPtr<IGXGDSKey> OpenHierKey(const char* subPath);

// The text value `name` of a key, of any length. False when it is missing or
// not a text.
bool ReadKeyText(IGXGDSKey* key, const char* name, std::string* out);

// The text value at subPath below the engine's key, else below the instance
// key. False (and *out untouched) when neither holds it.
bool ReadHierText(const char* subPath, const char* name, std::string* out);

// What ReadHierNumber found.
enum class HierNumber {
  kMissing,     // neither key holds the value
  kFound,       // *out holds it
  kNotANumber,  // the value that wins is of another type; *out untouched
};

// The number value at subPath below the engine's key, else below the
// instance key.
HierNumber ReadHierNumber(const char* subPath, const char* name, uint32_t* out);

}  // namespace gx::engine
