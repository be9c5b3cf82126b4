// Whole branches of the configuration, read and written in one request:
// MGETPARAMS (260) serialises every value and sub-key below a key,
// MSETPARAMS (250) writes or deletes a list of values. Both name a server
// instance by its main engine; a key path is taken below that instance's
// key, or with the marks "#" below the version key and "$" below the
// product key.
//
// Both replies carry request id 0 and status 0 with a result of their own
// (the serialised branch, or a message text); a request too short to name
// an instance, or one that names an unknown instance, gets status 1 with an
// empty text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gx/gds.h"

namespace gx::tas {

class Request;

// Which key a path is taken below.
enum class ConfigBase : uint8_t { kInstance, kServer, kProduct };

// Bytes of a serialisation at most (every record counted), and the name
// and data buffers of the enumeration: an entry that does not fit them is
// left out.
inline constexpr size_t kMaxBranchBytes = 200000;
inline constexpr unsigned long kBranchNameBytes = 100;
inline constexpr unsigned long kBranchDataBytes = 200;
// Key levels serialised at most (the directory holds no deeper paths).
inline constexpr size_t kMaxBranchDepth = 64;

// The marks at the start of a path ("#", then "$"; "#" decides), skipped.
ConfigBase ReadMarks(const uint8_t** at, const uint8_t* end);

// One record of MSETPARAMS.
struct SetRecord {
  uint8_t tag = 0;  // 't' text, 'n' number, 'd' delete; others write nothing
  ConfigBase base = ConfigBase::kInstance;
  std::string path, name, value;
  bool terminated = false;  // its ";" follows the value's zero
  bool usable = true;       // false: a zero inside the path or the name
};

// The records from `body` on, until a ";" stands where a tag is expected
// or the bytes are used up; never reads past `length`. A record whose
// "!" or zero is missing ends the walk and counts in *cut.
std::vector<SetRecord> ParseSetRecords(const uint8_t* body, size_t length, size_t* cut);

// The value of an "n" record: an optional "-" and the leading digits ("12ab"
// is 12, "" is 0). False when the number does not fit 32 bits (signed or
// unsigned).
bool ParseRecordNumber(const std::string& text, uint32_t* value);

// Appends the records of `key` (its values, then each sub-key's record and
// serialisation) at *out, the key's position being `position` (16-bit
// indices, low byte first), while *room lasts. False when it ran out.
bool GetKeyInfo(IGXGDSKey* key, const std::vector<uint8_t>& position, std::vector<uint8_t>* out, size_t* room);

// The handlers: parse the request, do the work, reply.
void GXMGetParams(Request& request);
void GXMSetParams(Request& request);

}  // namespace gx::tas
