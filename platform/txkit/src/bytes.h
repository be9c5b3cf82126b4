// Byte helpers of the kit's stored formats: big-endian numbers, a bounded
// reader, CRC-32C.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace txkit {

inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
inline uint64_t Get64(const uint8_t* p) { return uint64_t{Get32(p)} << 32 | Get32(p + 4); }

// Appends big-endian numbers and counted texts to a string.
struct Writer {
  std::string out;
  void U8(uint8_t v) { out.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    uint8_t b[2];
    Put16(b, v);
    out.append(reinterpret_cast<char*>(b), 2);
  }
  void U32(uint32_t v) {
    uint8_t b[4];
    Put32(b, v);
    out.append(reinterpret_cast<char*>(b), 4);
  }
  void U64(uint64_t v) {
    uint8_t b[8];
    Put64(b, v);
    out.append(reinterpret_cast<char*>(b), 8);
  }
  void Text(const std::string& s) {  // at most 65535 bytes
    U16(static_cast<uint16_t>(s.size()));
    out += s;
  }
};

// Reads what Writer wrote; every read past the end sets `bad` and gives 0.
struct Reader {
  const uint8_t* p;
  size_t left;
  bool bad = false;
  Reader(const void* data, size_t size) : p(static_cast<const uint8_t*>(data)), left(size) {}
  bool Take(size_t n) {
    if (bad || n > left) {
      bad = true;
      return false;
    }
    return true;
  }
  uint8_t U8() {
    if (!Take(1)) return 0;
    --left;
    return *p++;
  }
  uint16_t U16() {
    if (!Take(2)) return 0;
    uint16_t v = Get16(p);
    p += 2, left -= 2;
    return v;
  }
  uint32_t U32() {
    if (!Take(4)) return 0;
    uint32_t v = Get32(p);
    p += 4, left -= 4;
    return v;
  }
  uint64_t U64() {
    if (!Take(8)) return 0;
    uint64_t v = Get64(p);
    p += 8, left -= 8;
    return v;
  }
  // A counted text of at most `max` bytes.
  std::string Text(size_t max) {
    size_t n = U16();
    if (n > max || !Take(n)) {
      bad = true;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n, left -= n;
    return s;
  }
};

// CRC-32C (Castagnoli), continued from `crc` (0 to start).
uint32_t Crc32c(const void* data, size_t size, uint32_t crc = 0);

}  // namespace txkit
