// Global transaction ids of the PostgreSQL switch: only "gx", hexadecimal
// digits and ':' ever reach SQL, so a gid is quoted without escaping.
#include <cstring>

#include "pg_xa.h"

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// Uppercase digits are refused, matching what pgxa_format_gid writes. A NUL also gives -1, which
// is what stops the readers at the end of a short string.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads hex digits up to ':' or the end into bytes; the count, or -1.
long ReadHex(const char*& p, char* out, long room) {
  long n = 0;
  while (*p && *p != ':') {
    int hi = HexValue(p[0]);
    // The second digit is read only after a valid first one, so an odd digit count fails at the
    // ':' or NUL without stepping past it.
    int lo = hi < 0 ? -1 : HexValue(p[1]);
    if (lo < 0 || n >= room) return -1;
    out[n++] = static_cast<char>(hi << 4 | lo);
    p += 2;
  }
  return n;
}

}  // namespace

extern "C" int pgxa_format_gid(const XID* xid, char* out, size_t size) {
  if (!xid || xid->formatID == -1 || xid->gtrid_length < 1 || xid->gtrid_length > MAXGTRIDSIZE ||
      xid->bqual_length < 0 || xid->bqual_length > MAXBQUALSIZE)
    return -1;
  const long bytes = xid->gtrid_length + xid->bqual_length;
  // Prefix, format id, two separators and two digits per byte: 13 + 2 * 93 = 199, so both parts
  // together hold at most 93 bytes.
  const size_t length = 3 + 8 + 1 + 2 * static_cast<size_t>(xid->gtrid_length) + 1 +
                        2 * static_cast<size_t>(xid->bqual_length);
  if (length > PGXA_GID_MAX || length >= size) return -1;
  char* p = out;
  std::memcpy(p, "gx:", 3);
  p += 3;
  const unsigned long format = static_cast<unsigned long>(xid->formatID) & 0xFFFFFFFFul;
  for (int shift = 28; shift >= 0; shift -= 4) *p++ = kDigits[(format >> shift) & 0xF];
  *p++ = ':';
  for (long i = 0; i < bytes; ++i) {
    if (i == xid->gtrid_length) *p++ = ':';
    const unsigned char b = static_cast<unsigned char>(xid->data[i]);
    *p++ = kDigits[b >> 4];
    *p++ = kDigits[b & 0xF];
  }
  // The loop writes this separator only on reaching a qualifier byte. Format id 1 with the single
  // byte 0xab and no qualifier gives "gx:00000001:ab:".
  if (xid->bqual_length == 0) *p++ = ':';
  *p = 0;
  return static_cast<int>(p - out);
}

extern "C" int pgxa_parse_gid(const char* gid, XID* out) {
  if (!gid || !out || std::strncmp(gid, "gx:", 3) != 0 || std::strlen(gid) > PGXA_GID_MAX) return 0;
  const char* p = gid + 3;
  unsigned long format = 0;
  for (int i = 0; i < 8; ++i) {
    int v = HexValue(*p++);
    if (v < 0) return 0;
    format = format << 4 | static_cast<unsigned long>(v);
  }
  if (*p++ != ':') return 0;
  // Filled locally so that `out` stays untouched when parsing fails.
  XID xid{};
  // Going through a 32-bit int restores the sign: fffffffe becomes -2 even where long has 64 bits.
  xid.formatID = static_cast<long>(static_cast<int>(static_cast<unsigned>(format)));
  xid.gtrid_length = ReadHex(p, xid.data, MAXGTRIDSIZE);
  if (xid.gtrid_length < 1 || *p++ != ':') return 0;
  xid.bqual_length = ReadHex(p, xid.data + xid.gtrid_length, MAXBQUALSIZE);
  if (xid.bqual_length < 0 || *p) return 0;
  *out = xid;
  return 1;
}
