// Values of the configuration directory as the event modules read them.
#pragma once

#include <cstdint>
#include <string>

#include "gx/gds.h"

namespace gx::ae {

// One value as the directory holds it.
struct StoredValue {
  bool present = false;
  unsigned long type = 0;
  uint32_t number = 0;  // type 4
  std::string text;     // type 1
};

// Reads a value of any size (read again at the size the key reports when the
// first buffer is too small). Absent: 0 and present false; other failures
// of the key are returned.
HRESULT GXAEGdsKey(IGXGDSKey* key, const char* name, StoredValue* out);

}  // namespace gx::ae
