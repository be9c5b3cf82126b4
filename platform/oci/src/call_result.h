// How every call leaves its return code in the data area it was given.
#pragma once

#include "oci7.h"

#include <cstdint>
#include <string>

namespace gxoci {

// Numbers of the calls, left in the `call` field of a data area.
enum CallNumber : uint8_t {
  kCallOlog = 1, kCallOlogof, kCallOcon, kCallOcof, kCallOcom, kCallOrol, kCallOopen, kCallOclose,
  kCallOparse, kCallOexec, kCallOexfet, kCallOfen, kCallOfetch, kCallOcan, kCallOdescr, kCallOdefin,
  kCallObind, kCallOgetpi, kCallOsetpi, kCallOflng, kCallOexn, kCallOnbset, kCallOnbclr, kCallSqlld2
};

// What a call leaves in the cursor data area besides its code.
struct Outcome {
  uint16_t code = 0;
  uint32_t rows = 0;
  bool rows_set = false;
  int64_t rowid = 0;
  bool rowid_set = false;
  uint16_t parse_offset = 0;
  bool truncated = false;
  uint16_t sql_kind = 0;
  uint32_t backend_code = 0;
};

inline int32_t answer(cda_def* area, int code, uint8_t call) {
  area->rc = static_cast<uint16_t>(code);
  area->v2_rc = static_cast<int16_t>(-code);
  area->call = call;
  return code ? -code : 0;
}

// The text of a failure that has no login to keep it (a failed logon).
void note_thread_failure(int code, std::string text);
bool thread_failure(int code, std::string& text);

}  // namespace gxoci
