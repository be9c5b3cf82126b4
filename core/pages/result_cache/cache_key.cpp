// Key bytes of one value.
#include "cache_key.h"

#include <cstring>

#include "gx/bigendian.h"

namespace {

// The 8-byte value field as only the type's own bytes fill it.
bool NumberField(const tagGXVAL& value, GXVALUE& field) {
  // All bytes of the field go into the key, so those a narrow type leaves unset must be zero;
  // leftovers would give two equal numbers different keys.
  std::memset(&field, 0, sizeof field);
  switch (value.vt & GXVT_TYPEMASK) {
    case GXVT_I2: case GXVT_BOOL: case GXVT_UI2: field.uiVal = value.uiVal; return true;
    case GXVT_I4: case GXVT_ERROR: case GXVT_UI4: field.ulVal = value.ulVal; return true;
    case GXVT_R4: field.fltVal = value.fltVal; return true;
    case GXVT_R8: field.dblVal = value.dblVal; return true;
    case GXVT_I1: case GXVT_UI1: field.bVal = value.bVal; return true;
    default: return false;
  }
}

bool IsText(const tagGXVAL& value) {
  const uint16_t type = value.vt & GXVT_TYPEMASK;
  return (type == GXVT_STR || type == GXVT_STR2) && value.pstrVal != nullptr;
}

// The type word keeps equal numbers of different types apart: 5 as GXVT_I2 and 5 as GXVT_I4 make
// different keys.
void AppendTypeWord(const tagGXVAL& value, std::string& key) {
  uint8_t word[4];
  gx::be::put32(word, value.vt & GXVT_TYPEMASK);
  key.append(reinterpret_cast<const char*>(word), sizeof word);
}

}  // namespace

bool getValHashKey(const tagGXVAL& value, std::string& key) {
  GXVALUE field;
  if (NumberField(value, field)) {
    AppendTypeWord(value, key);
    key.append(reinterpret_cast<const char*>(&field), sizeof field);
    return true;
  }
  // Tested before anything is appended, so a refused value leaves `key` as it was.
  if (!IsText(value)) return false;
  AppendTypeWord(value, key);
  key.append(value.pstrVal);
  return true;
}

bool AppendCriterionKey(const std::string& name, const tagGXVAL& value, std::string& key) {
  // The name goes in before the value is known to have key bytes. If " " has grown to " id" and
  // the value is refused, the key is cut back to 1 byte.
  const size_t before = key.size();
  key.append(name);
  if (getValHashKey(value, key)) return true;
  key.resize(before);
  return false;
}
