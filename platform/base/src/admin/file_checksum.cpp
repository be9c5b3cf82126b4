/*
 * Computes zlib CRC-32 checksums of files and of bytes in memory, either as they are or with each
 * CR LF pair reduced to LF. The file functions share one block-wise reader, and the text form in
 * memory filters into a copy before using the plain one. Both text forms drop the same bytes, so a
 * file and its content in memory give the same number.
 */
#include "gx/file_checksum.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <vector>

namespace {

// Feeds the CRC from a file in blocks; with `text`, a CR directly before an
// LF is left out (also across a block's end).
uint32_t FileCrc(const char* path, bool text) {
  // A null path, a failed open and a failed read all give 0, which is also the checksum of an
  // empty file.
  if (!path) return 0;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  unsigned char block[65536];
  std::vector<unsigned char> out;
  bool heldCr = false;
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0) {
      ::close(fd);
      return 0;
    }
    if (n == 0) break;
    if (!text) {
      crc = crc32(crc, block, static_cast<uInt>(n));
      continue;
    }
    out.clear();
    for (ssize_t i = 0; i < n; ++i) {
      const unsigned char c = block[i];
      // A CR is held until the next byte is known. For a, CR, CR, LF, b the first CR is released
      // by the second, which the LF then drops, leaving a, CR, LF, b.
      if (heldCr && c != '\n') out.push_back('\r');
      heldCr = c == '\r';
      if (!heldCr) out.push_back(c);
    }
    crc = crc32(crc, out.data(), static_cast<uInt>(out.size()));
  }
  // A CR that ends the file has no LF after it, so it still counts.
  if (heldCr) {
    const unsigned char cr = '\r';
    crc = crc32(crc, &cr, 1);
  }
  ::close(fd);
  return static_cast<uint32_t>(crc);
}

}  // namespace

uint32_t GXCalcChecksum(const char* path) { return FileCrc(path, false); }
uint32_t GXCalcChecksumText(const char* path) { return FileCrc(path, true); }

uint32_t GXChecksumBytes(const uint8_t* data, size_t length) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (length > 0) {
    // zlib takes the length as uInt, which may be narrower than size_t, so long data goes in
    // pieces of at most 1 GiB.
    const uInt n = length > (1u << 30) ? (1u << 30) : static_cast<uInt>(length);
    crc = crc32(crc, data, n);
    data += n;
    length -= n;
  }
  return static_cast<uint32_t>(crc);
}

uint32_t GXChecksumTextBytes(const uint8_t* data, size_t length) {
  std::vector<uint8_t> out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i)
    if (!(data[i] == '\r' && i + 1 < length && data[i + 1] == '\n')) out.push_back(data[i]);
  return GXChecksumBytes(out.data(), out.size());
}
