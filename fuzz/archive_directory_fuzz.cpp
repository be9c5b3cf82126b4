// The archive directory reader over any bytes as a whole file: it ends,
// reads only inside the file, and the totals it gives stay within what the
// entry count and the 32-bit fields allow.
#include <cstdint>
#include <cstring>
#include <string>

#include "archive_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gx::tas::deploy;
  auto read = [&](uint64_t offset, size_t n, uint8_t* out) {
    if (offset > size || n > size - offset) __builtin_trap();
    std::memcpy(out, data + offset, n);
    return true;
  };
  ArchiveTotals totals;
  std::string problem;
  const uint64_t maxEntries = 1000;
  if (ReadArchiveDirectory(read, size, maxEntries, &totals, &problem)) {
    if (totals.entries > maxEntries || totals.expanded > totals.entries * 0xFFFFFFFFull) __builtin_trap();
  } else if (problem.empty()) {
    __builtin_trap();
  }
  return 0;
}
