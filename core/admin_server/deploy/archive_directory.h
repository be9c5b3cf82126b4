// The directory of a zip archive (a jar), read before anything of it is
// extracted: how many entries it has, their compressed and expanded bytes
// as the directory states them. An archive whose directory cannot be read
// whole, that spans disks or needs 64-bit fields, is refused: its totals
// cannot be trusted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace gx::tas::deploy {

struct ArchiveTotals {
  uint64_t entries = 0;
  uint64_t compressed = 0;
  uint64_t expanded = 0;
};

// Reads `n` bytes at `offset` of the archive into `out`; false when it cannot.
using ArchiveReader = std::function<bool(uint64_t offset, size_t n, uint8_t* out)>;

// The totals of the archive of `size` bytes; false, with the reason in
// *problem, when its directory is malformed, unsupported, holds more than
// `maxEntries` entries.
bool ReadArchiveDirectory(const ArchiveReader& read, uint64_t size, uint64_t maxEntries, ArchiveTotals* totals,
                          std::string* problem);

// The same for the archive file at `path`.
bool ReadArchiveFileDirectory(const std::string& path, uint64_t maxEntries, ArchiveTotals* totals,
                              std::string* problem);

}  // namespace gx::tas::deploy
