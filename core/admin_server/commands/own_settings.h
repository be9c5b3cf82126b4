// Module 31: this administration server's own settings as the module
// commands name them (parameter id, type tag, setting, stored value name
// under the Admin key). SETPARAMS changes them, in memory and, when asked,
// in the configuration; GETPARAMS reports them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gx::tas {

class GXEng;

inline constexpr uint16_t kOwnModule = 31;
// Type tags of parameter values.
enum ValueTag : uint8_t { kTagText = 10, kTagByte = 20, kTagShort = 30, kTagLong = 40 };
// The longest text value (the log directory).
inline constexpr size_t kMaxOwnText = 511;

struct OwnParam {
  uint16_t id;
  uint8_t tag;
  std::string text;
  uint32_t number = 0;
};

// Reads `count` entries (id, tag, value) of module 31's SETPARAMS data. A
// text runs to the next zero byte, which stays (it is the next entry's high
// id byte, or the last entry's end). 0 with every entry; otherwise the
// message id of the first bad one (MSG_TAS_SHORT_REQUEST for an entry that
// runs past the data, MSG_TAS_BAD_PARAMETER for an unknown id, a tag that
// is not the id's, a text over kMaxOwnText), the entries before it in
// *entries. Never reads past `length`.
unsigned long ReadOwnParams(const uint8_t* data, size_t length, uint16_t count, std::vector<OwnParam>* entries);

// Applies one entry: the running value and, with `store`, the Admin value;
// id 50 is the new-console flag of each of the engines.
void ApplyOwnParam(const OwnParam& param, bool store, GXEng* const* engines, uint16_t engineCount);

// GETPARAMS on module 31: for each id, its tag and value (numbers
// big-endian, a text with its zero), the running values (`current`) or the
// stored ones; id 50 from `engine`. False at an unknown id.
bool ReportOwnParams(const uint8_t* ids, uint16_t count, bool current, GXEng* engine, std::vector<uint8_t>* out);

}  // namespace gx::tas
