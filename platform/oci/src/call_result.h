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
  kCallObind, kCallOgetpi, kCallOsetpi, kCallOflng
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
