// Conversions between values and the external types of binds and defines.
#pragma once

#include "cell.h"

#include <cstdint>
#include <string>

namespace gxoci {

bool known_external_type(int ftype);

constexpr size_t kRowidBytes = 16;  // external type 11

// What storing one value into a caller's buffer gave.
struct Stored {
  uint16_t code = 0;  // 0; 1405 null; 1406 truncated; or the code of a failed conversion
  uint16_t length = 0;  // bytes placed (capped at 65535)
  int16_t indicator = 0;  // -1 null; the value's full length when truncated (-2 when above 32767)
};

// Writes `value` as external type `ftype` into `buf` of `bufl` bytes; never
// writes more than `bufl` bytes.
Stored store_value(const Cell& value, int ftype, void* buf, int32_t bufl);

// Reads a bound buffer of external type `ftype` and length `len`. Text and
// bytes point into `buf` or into `scratch`. Returns 0 or a code.
int read_value(int ftype, const void* buf, int32_t len, Cell& out, std::string& scratch);

// The text a number takes when fetched into a character type.
std::string number_text(const Cell& value);

}  // namespace gxoci
