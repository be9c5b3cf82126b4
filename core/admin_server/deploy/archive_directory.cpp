#include "archive_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace gx::tas::deploy {
namespace {

constexpr uint32_t kEndMark = 0x06054b50;
constexpr uint32_t kEntryMark = 0x02014b50;
constexpr size_t kEndBytes = 22;
constexpr size_t kEntryBytes = 46;
constexpr size_t kMaxComment = 0xFFFF;
// The directory is read in pieces of at most this size.
constexpr size_t kPiece = 1 << 16;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool Fail(std::string* problem, const char* text) {
  if (problem) *problem = text;
  return false;
}

// Reads the directory's bytes from `offset` on, piece by piece.
class DirectoryCursor {
 public:
  DirectoryCursor(const ArchiveReader& read, uint64_t offset, uint64_t end) : m_read(read), m_at(offset), m_end(end) {}
  // The next `n` bytes; null when the directory ends before them or they cannot be read.
  const uint8_t* Take(size_t n) {
    if (n > m_end - m_at) return nullptr;
    if (m_have - m_used < n) {
      std::vector<uint8_t> rest(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_used),
                                m_bytes.begin() + static_cast<std::ptrdiff_t>(m_have));
      const uint64_t next = m_at + rest.size();
      const size_t more = static_cast<size_t>(std::min<uint64_t>(std::max(n, kPiece), m_end - m_at) - rest.size());
      rest.resize(rest.size() + more);
      if (more && !m_read(next, more, rest.data() + (rest.size() - more))) return nullptr;
      m_bytes.swap(rest);
      m_used = 0;
      m_have = m_bytes.size();
    }
    const uint8_t* at = m_bytes.data() + m_used;
    m_used += n;
    m_at += n;
    return at;
  }

 private:
  const ArchiveReader& m_read;
  uint64_t m_at, m_end;
  std::vector<uint8_t> m_bytes;
  size_t m_used = 0, m_have = 0;
};

}  // namespace

bool ReadArchiveDirectory(const ArchiveReader& read, uint64_t size, uint64_t maxEntries, ArchiveTotals* totals,
                          std::string* problem) {
  *totals = {};
  if (size < kEndBytes) return Fail(problem, "it is no zip archive: too short");
  // The end record: the last one in the file's final 64 KiB and 22 bytes.
  const size_t tail = static_cast<size_t>(std::min<uint64_t>(size, kEndBytes + kMaxComment));
  std::vector<uint8_t> last(tail);
  if (!read(size - tail, tail, last.data())) return Fail(problem, "it cannot be read");
  size_t end = tail - kEndBytes + 1;
  bool found = false;
  while (end-- > 0)
    if (Le32(last.data() + end) == kEndMark && end + kEndBytes + Le16(last.data() + end + 20) == tail) {
      found = true;
      break;
    }
  if (!found) return Fail(problem, "it is no zip archive: its directory's end is missing");
  const uint8_t* e = last.data() + end;
  const uint16_t disk = Le16(e + 4), directoryDisk = Le16(e + 6), onDisk = Le16(e + 8), count = Le16(e + 10);
  const uint32_t directorySize = Le32(e + 12), directoryAt = Le32(e + 16);
  if (disk != 0 || directoryDisk != 0 || onDisk != count) return Fail(problem, "it spans several disks");
  if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryAt == 0xFFFFFFFF)
    return Fail(problem, "it needs 64-bit directory fields");
  const uint64_t endAt = size - tail + end;
  if (uint64_t{directoryAt} + directorySize > endAt) return Fail(problem, "its directory lies outside the file");
  if (count > maxEntries) return Fail(problem, "it holds more entries than allowed");
  DirectoryCursor cursor(read, directoryAt, uint64_t{directoryAt} + directorySize);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* h = cursor.Take(kEntryBytes);
    if (!h || Le32(h) != kEntryMark) return Fail(problem, "its directory is malformed");
    const uint32_t compressed = Le32(h + 20), expanded = Le32(h + 24);
    const uint16_t nameBytes = Le16(h + 28), extraBytes = Le16(h + 30), commentBytes = Le16(h + 32);
    if (compressed == 0xFFFFFFFF || expanded == 0xFFFFFFFF) return Fail(problem, "it needs 64-bit directory fields");
    if (!cursor.Take(size_t{nameBytes} + extraBytes + commentBytes)) return Fail(problem, "its directory is malformed");
    totals->entries += 1;
    totals->compressed += compressed;
    totals->expanded += expanded;
  }
  return true;
}

bool ReadArchiveFileDirectory(const std::string& path, uint64_t maxEntries, ArchiveTotals* totals,
                              std::string* problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return Fail(problem, "it cannot be read");
  }
  auto read = [fd](uint64_t offset, size_t n, uint8_t* out) {
    for (size_t got = 0; got < n;) {
      const ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(offset + got));
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    return true;
  };
  const bool ok = ReadArchiveDirectory(read, static_cast<uint64_t>(st.st_size), maxEntries, totals, problem);
  ::close(fd);
  return ok;
}

}  // namespace gx::tas::deploy
