// Big-endian field helpers for wires, administration buffers and stored
// files. Every multi-byte field is written and read byte by byte, so fields may
// stand at odd addresses and the host's byte order never leaks out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace gx::be {

inline void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline void put64(uint8_t* p, uint64_t v) {
  put32(p, static_cast<uint32_t>(v >> 32));
  put32(p + 4, static_cast<uint32_t>(v));
}
inline uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t get32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline uint64_t get64(const uint8_t* p) {
  return (static_cast<uint64_t>(get32(p)) << 32) | get32(p + 4);
}

// A bounded reader: every read checks the remaining length first and a failed
// read poisons the reader, so hostile input can never make it read past the end.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_p(data), m_end(data + size) {}
  bool ok() const { return m_ok; }
  size_t remaining() const { return m_ok ? static_cast<size_t>(m_end - m_p) : 0; }
  const uint8_t* position() const { return m_p; }

  bool u8(uint8_t& v) { if (!need(1)) return false; v = *m_p++; return true; }
  bool u16(uint16_t& v) { if (!need(2)) return false; v = get16(m_p); m_p += 2; return true; }
  bool u32(uint32_t& v) { if (!need(4)) return false; v = get32(m_p); m_p += 4; return true; }
  bool u64(uint64_t& v) { if (!need(8)) return false; v = get64(m_p); m_p += 8; return true; }
  // Points at the next n bytes and skips them.
  bool bytes(const uint8_t*& out, size_t n) { if (!need(n)) return false; out = m_p; m_p += n; return true; }
  // A zero-terminated text: points at it, its length without the zero, and
  // skips both; false (the reader poisoned) when no zero comes before the end.
  bool text(const char*& out, size_t& length) {
    const void* zero = m_ok && m_p < m_end ? std::memchr(m_p, 0, static_cast<size_t>(m_end - m_p)) : nullptr;
    if (!zero) { m_ok = false; return false; }
    out = reinterpret_cast<const char*>(m_p);
    length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - m_p);
    m_p += length + 1;
    return true;
  }
  bool text(std::string& out) {
    const char* at = nullptr;
    size_t length = 0;
    if (!text(at, length)) return false;
    out.assign(at, length);
    return true;
  }

 private:
  bool need(size_t n) {
    if (!m_ok || static_cast<size_t>(m_end - m_p) < n) { m_ok = false; return false; }
    return true;
  }
  const uint8_t* m_p;
  const uint8_t* m_end;
  bool m_ok = true;
};

// An appending writer over a caller's buffer of known size.
class Writer {
 public:
  Writer(uint8_t* data, size_t size) : m_p(data), m_end(data + size) {}
  bool ok() const { return m_ok; }
  size_t written(const uint8_t* start) const { return static_cast<size_t>(m_p - start); }

  bool u8(uint8_t v) { if (!need(1)) return false; *m_p++ = v; return true; }
  bool u16(uint16_t v) { if (!need(2)) return false; put16(m_p, v); m_p += 2; return true; }
  bool u32(uint32_t v) { if (!need(4)) return false; put32(m_p, v); m_p += 4; return true; }
  bool u64(uint64_t v) { if (!need(8)) return false; put64(m_p, v); m_p += 8; return true; }
  bool bytes(const void* src, size_t n) {
    if (!need(n)) return false;
    if (n) std::memcpy(m_p, src, n);
    m_p += n;
    return true;
  }

 private:
  bool need(size_t n) {
    if (!m_ok || static_cast<size_t>(m_end - m_p) < n) { m_ok = false; return false; }
    return true;
  }
  uint8_t* m_p;
  uint8_t* m_end;
  bool m_ok = true;
};

}  // namespace gx::be
