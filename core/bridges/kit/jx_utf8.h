// UTF-8 from and to UTF-16, for texts that cross between Java and a server
// whose operating character set is UTF-8: done here, straight between the
// Java string's units and the native bytes, instead of through the general
// conversion. Both are strict as that conversion is (an overlong form, an
// encoded surrogate, a value past U+10FFFF, a cut sequence or an unpaired
// surrogate is refused), so a refused text can take the general way and
// come out as it did.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gx::jb {

// The UTF-8 of `count` units into `out`, which has room for 3 * count bytes
// (a pair of surrogates takes 4 bytes for its two units): the bytes written,
// or -1 for an unpaired surrogate.
inline long EncodeUtf8(const uint16_t* units, size_t count, char* out) {
  auto* o = reinterpret_cast<unsigned char*>(out);
  const unsigned char* start = o;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = units[i];
    if (c < 0x80) {
      *o++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
      *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
      *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (c > 0xDBFF || i + 1 == count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return -1;
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
      *o++ = static_cast<unsigned char>(0xF0 | (c >> 18));
      *o++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
      *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
      *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
  }
  return static_cast<long>(o - start);
}

// The UTF-16 of `length` bytes into `out`, which has room for `length`
// units: the units written, or -1 for a text that is no UTF-8.
inline long DecodeUtf8(const char* text, size_t length, uint16_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  uint16_t* o = out;
  while (p < end) {
    const uint32_t b = *p++;
    if (b < 0x80) {
      *o++ = static_cast<uint16_t>(b);
      continue;
    }
    size_t more;
    uint32_t c, least;
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, c = b & 0x07, least = 0x10000;
    } else {
      return -1;  // a continuation byte first, C0, C1 or F5 and above
    }
    if (static_cast<size_t>(end - p) < more) return -1;
    for (size_t k = 0; k < more; ++k) {
      if ((p[k] & 0xC0) != 0x80) return -1;
      c = (c << 6) | (p[k] & 0x3F);
    }
    p += more;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    if (c >= 0x10000) {
      c -= 0x10000;
      *o++ = static_cast<uint16_t>(0xD800 + (c >> 10));
      *o++ = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
    } else {
      *o++ = static_cast<uint16_t>(c);
    }
  }
  return static_cast<long>(o - out);
}

}  // namespace gx::jb
