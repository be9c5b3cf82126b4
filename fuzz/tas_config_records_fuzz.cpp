// The record lists of the administration server's configuration commands:
// the first byte picks the MSETPARAMS records (each "n" value read as a
// number too) or module 31's SETPARAMS entries (a 16-bit entry count
// first); the rest is the list. Nothing is applied.
#include <cstdint>
#include <vector>

#include "config_params.h"
#include "own_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  if (data[0] % 2 == 0) {
    size_t cut = 0;
    const std::vector<gx::tas::SetRecord> records = gx::tas::ParseSetRecords(body, length, &cut);
    size_t bytes = 0;
    for (const gx::tas::SetRecord& record : records) {
      uint32_t number = 0;
      if (record.tag == 'n') gx::tas::ParseRecordNumber(record.value, &number);
      bytes += record.path.size() + record.name.size() + record.value.size();
    }
    // Each record takes at least its tag, two "!" and a zero.
    if (bytes + 4 * records.size() > length || cut > 1) __builtin_trap();
  } else if (length >= 2) {
    std::vector<gx::tas::OwnParam> entries;
    const uint16_t count = static_cast<uint16_t>(body[0] << 8 | body[1]);
    gx::tas::ReadOwnParams(body + 2, length - 2, count, &entries);
    for (const gx::tas::OwnParam& entry : entries)
      if (entry.text.size() > gx::tas::kMaxOwnText || entries.size() > count) __builtin_trap();
  }
  return 0;
}
