/*
 * Converts one value at a time between a Cell and a caller's buffer whose layout is chosen by a
 * numeric external type. On the way out, store_value settles nulls and null buffers, then hands
 * over to one store_ helper per family of types, and each helper reports through done. The
 * integer, float, number and rowid helpers share numeric, so they accept and refuse the same
 * source values. On the way in, read_value checks lengths before it touches the bytes. No state is
 * kept between calls.
 */
#include "value_convert.h"

#include "date_format.h"
#include "number_format.h"
#include "ora_codes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace gxoci {
namespace {

// Of these, 9 and 94 carry a length prefix, 5 ends in a zero byte and 96 is padded with blanks; 1
// and 8 are bare bytes.
bool is_char_type(int t) { return t == 1 || t == 5 || t == 8 || t == 9 || t == 94 || t == 96; }
bool is_raw_type(int t) { return t == 15 || t == 23 || t == 24 || t == 95; }

// Size of the length prefix of the types that carry one.
int prefix_size(int t) { return t == 9 || t == 15 ? 2 : t == 94 || t == 95 ? 4 : 0; }

// The prefix counts the data bytes only, not itself. memcpy is used because the caller's buffer
// need not be aligned for an integer. A prefix of 0 writes nothing, which lets store_raw call this
// for types without one.
void put_prefix(uint8_t* buf, int prefix, size_t n) {
  if (prefix == 2) {
    const uint16_t v = static_cast<uint16_t>(n);
    std::memcpy(buf, &v, 2);
  } else if (prefix == 4) {
    const uint32_t v = static_cast<uint32_t>(n);
    std::memcpy(buf, &v, 4);
  }
}

Stored done(uint16_t code, size_t length, int16_t indicator = 0) {
  Stored s;
  s.code = code;
  s.length = static_cast<uint16_t>(length > 65535 ? 65535 : length);
  s.indicator = indicator;
  return s;
}

int16_t truncated_indicator(size_t full) { return full > 32767 ? -2 : static_cast<int16_t>(full); }

const char kHex[] = "0123456789ABCDEF";

// Copies `n` bytes of `src` as hexadecimal digits when `hex`, else as they are,
// into at most `room` bytes; returns the full length the value has.
size_t copy_bytes(uint8_t* dst, size_t room, const char* src, size_t n, bool hex, size_t& copied) {
  if (!hex) {
    copied = n < room ? n : room;
    // The test matters for a null `dst`: store_value lets a null buffer through when its size is
    // not positive, and memcpy must not be given one.
    if (copied) std::memcpy(dst, src, copied);
    return n;
  }
  copied = 0;
  // Digits go out in whole pairs only. Three bytes into a room of 5 give 4 digits, the fifth place
  // stays untouched, and the returned 6 tells the caller that the value was cut.
  for (size_t k = 0; k < n && copied + 2 <= room; ++k) {
    // Without the cast a byte from 0x80 up could be a negative char and would index in front of
    // kHex.
    dst[copied++] = kHex[static_cast<uint8_t>(src[k]) >> 4];
    dst[copied++] = kHex[static_cast<uint8_t>(src[k]) & 15];
  }
  return 2 * n;
}

Stored store_chars(const Cell& v, int ftype, uint8_t* buf, int32_t bufl) {
  // Owns the digits of a number while `p` points at them, so it has to live until the copy is
  // done.
  std::string scratch;
  const char* p = v.p;
  size_t n = v.n;
  bool hex = false;
  if (v.kind == Cell::Int || v.kind == Cell::Real) {
    scratch = number_text(v);
    p = scratch.data();
    n = scratch.size();
  } else if (v.kind == Cell::Blob) {
    hex = true;
  }
  const size_t room = bufl > 0 ? static_cast<size_t>(bufl) : 0;
  const int prefix = prefix_size(ftype);
  size_t copied = 0;
  if (ftype == 5) {
    // Returns before `room - 1` below could wrap round to a huge size. The indicator still reports
    // the full length, which for a Blob is two digits a byte.
    if (room == 0) return done(kTruncated, 0, truncated_indicator(hex ? 2 * n : n));
    // One byte is held back for the terminator. "hello" into 4 bytes stores "hel" and a zero, with
    // length 3 and indicator 5; the terminator is not counted in the length.
    const size_t full = copy_bytes(buf, room - 1, p, n, hex, copied);
    buf[copied] = 0;
    return full > copied ? done(kTruncated, copied, truncated_indicator(full)) : done(kOk, copied);
  }
  if (prefix) {
    if (room < static_cast<size_t>(prefix)) return done(kTruncated, 0, truncated_indicator(hex ? 2 * n : n));
    const size_t full = copy_bytes(buf + prefix, room - prefix, p, n, hex, copied);
    // The prefix takes what was copied, not what the value holds, so a reader stays within the
    // buffer. Five characters as type 9 in 10 bytes give a prefix of 5 and a reported length of 7.
    put_prefix(buf, prefix, copied);
    return full > copied ? done(kTruncated, copied + prefix, truncated_indicator(full))
                         : done(kOk, copied + prefix);
  }
  const size_t full = copy_bytes(buf, room, p, n, hex, copied);
  if (full > copied) return done(kTruncated, copied, truncated_indicator(full));
  // A cut value has already returned, so padding is for values that fit: "ab" in 5 bytes gets
  // three blanks and length 5.
  if (ftype == 96 && copied < room) {  // blank-padded to the buffer
    std::memset(buf + copied, ' ', room - copied);
    copied = room;
  }
  return done(kOk, copied);
}

// Text is taken byte for byte and not decoded from hexadecimal; numbers are refused.
Stored store_raw(const Cell& v, int ftype, uint8_t* buf, int32_t bufl) {
  if (v.kind != Cell::Blob && v.kind != Cell::Text) return done(kInconsistentTypes, 0);
  const size_t room = bufl > 0 ? static_cast<size_t>(bufl) : 0;
  const int prefix = prefix_size(ftype);
  if (room < static_cast<size_t>(prefix)) return done(kTruncated, 0, truncated_indicator(v.n));
  size_t copied = 0;
  copy_bytes(buf + prefix, room - prefix, v.p, v.n, false, copied);
  put_prefix(buf, prefix, copied);
  return v.n > copied ? done(kTruncated, copied + prefix, truncated_indicator(v.n)) : done(kOk, copied + prefix);
}

// The value as a number: integer when it is one, else double.
int numeric(const Cell& v, bool& is_int, int64_t& i, double& d) {
  switch (v.kind) {
    case Cell::Int:
      is_int = true;
      i = v.i;
      d = static_cast<double>(v.i);
      return kOk;
    case Cell::Real:
      is_int = false;
      d = v.r;
      return kOk;
    case Cell::Text: {
      const char* p = v.p;
      const char* end = v.p + v.n;
      while (p < end && *p == ' ') ++p;
      while (end > p && end[-1] == ' ') --end;
      // Only blanks are trimmed, so a text that is empty or all blanks is an invalid number and
      // not zero.
      if (p == end) return kInvalidNumber;
      // from_chars accepts a leading minus but no plus, hence the skip.
      const char* digits = p + (*p == '+' ? 1 : 0);
      // The integer reading counts only if it uses up the whole text. "12.5" stops at the point
      // and "9223372036854775808" is out of range, so both go on to the double reading. `i` may
      // then hold a leftover such as 12, which is why callers must look at `is_int` first.
      auto ri = std::from_chars(digits, end, i);
      if (ri.ec == std::errc() && ri.ptr == end) {
        is_int = true;
        d = static_cast<double>(i);
        return kOk;
      }
      auto rd = std::from_chars(digits, end, d);
      // from_chars also reads words such as "inf" and "nan"; the finite test turns them down.
      if (rd.ec != std::errc() || rd.ptr != end || !std::isfinite(d)) return kInvalidNumber;
      is_int = false;
      return kOk;
    }
    default:
      return kInconsistentTypes;
  }
}

template <typename T>
bool fits(int64_t v) {
  return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
}

// The buffer size picks the integer width, and a value outside that width is refused with nothing
// written.
Stored store_integer(const Cell& v, uint8_t* buf, int32_t bufl) {
  bool is_int;
  int64_t i = 0;
  double d = 0;
  if (int code = numeric(v, is_int, i, d)) return done(static_cast<uint16_t>(code), 0);
  if (!is_int) {
    // Fractions are dropped towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    const double t = std::trunc(d);
    // The cast below is undefined outside the 64-bit range. The upper bound is exclusive because
    // 2^63 is an exact double but one more than the largest int64_t. Negating the whole test makes
    // NaN fail it too.
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return done(kIntegerOverflow, 0);
    i = static_cast<int64_t>(t);
  }
  switch (bufl) {
    case 1: {
      if (!fits<int8_t>(i)) return done(kIntegerOverflow, 0);
      const int8_t x = static_cast<int8_t>(i);
      std::memcpy(buf, &x, 1);
      return done(kOk, 1);
    }
    case 2: {
      if (!fits<int16_t>(i)) return done(kIntegerOverflow, 0);
      const int16_t x = static_cast<int16_t>(i);
      std::memcpy(buf, &x, 2);
      return done(kOk, 2);
    }
    case 4: {
      if (!fits<int32_t>(i)) return done(kIntegerOverflow, 0);
      const int32_t x = static_cast<int32_t>(i);
      std::memcpy(buf, &x, 4);
      return done(kOk, 4);
    }
    case 8:
      std::memcpy(buf, &i, 8);
      return done(kOk, 8);
    default:
      return done(kUnsupportedType, 0);
  }
}

Stored store_float(const Cell& v, uint8_t* buf, int32_t bufl) {
  bool is_int;
  int64_t i = 0;
  double d = 0;
  if (int code = numeric(v, is_int, i, d)) return done(static_cast<uint16_t>(code), 0);
  if (bufl == 8) {
    std::memcpy(buf, &d, 8);
    return done(kOk, 8);
  }
  if (bufl == 4) {
    // Digits beyond float precision are lost without a code: 16777217 is stored as 16777216.
    const float f = static_cast<float>(d);
    std::memcpy(buf, &f, 4);
    return done(kOk, 4);
  }
  return done(kUnsupportedType, 0);
}

Stored store_number(const Cell& v, uint8_t* buf, int32_t bufl) {
  bool is_int;
  int64_t i = 0;
  double d = 0;
  if (int code = numeric(v, is_int, i, d)) return done(static_cast<uint16_t>(code), 0);
  // Encoded aside first, because the length is known only afterwards and a number is stored whole
  // or not at all.
  uint8_t bytes[kNumberBytes];
  const size_t n = is_int ? encode_number(i, bytes) : encode_number(d, bytes);
  // Comparing as signed keeps a negative `bufl` from passing as a large size.
  if (bufl < static_cast<int32_t>(n)) return done(kTruncated, 0, static_cast<int16_t>(n));
  std::memcpy(buf, bytes, n);
  return done(kOk, n);
}

Stored store_date(const Cell& v, uint8_t* buf, int32_t bufl) {
  if (v.kind != Cell::Text) return done(kInconsistentTypes, 0);
  DateFields d;
  // The text is judged before the buffer size, so a bad date gives kBadDate even when the buffer
  // is too short.
  if (!parse_date_text(v.p, v.n, d)) return done(kBadDate, 0);
  if (bufl < 7) return done(kTruncated, 0, 7);
  date_to_bytes(d, buf);
  return done(kOk, 7);
}

// A ROWID (external type 11): the row's 64-bit rowid, little-endian, in the
// first 8 of its 16 bytes.
Stored store_rowid(const Cell& v, uint8_t* buf, int32_t bufl) {
  bool is_int;
  int64_t i = 0;
  double d = 0;
  if (int code = numeric(v, is_int, i, d)) return done(static_cast<uint16_t>(code), 0);
  if (!is_int || bufl < 8) return done(kInvalidRowid, 0);
  // Between 8 and kRowidBytes bytes are filled: a buffer of 12 gets 12, one of 40 gets 16. The
  // zeroing must come before the rowid is copied in.
  const size_t n = static_cast<size_t>(bufl) < kRowidBytes ? static_cast<size_t>(bufl) : kRowidBytes;
  std::memset(buf, 0, n);
  std::memcpy(buf, &i, 8);
  return done(kOk, n);
}

}  // namespace

// Must agree with the cases of store_value and read_value; a type added here alone would be
// accepted and then answered with kUnsupportedType.
bool known_external_type(int t) {
  return is_char_type(t) || is_raw_type(t) || t == 2 || t == 3 || t == 4 || t == 11 || t == 12;
}

// The cell must be Int or Real, since anything that is not Int is read through `v.r`. Doubles take
// the shortest text that reads back as the same value, so 0.1 gives "0.1".
std::string number_text(const Cell& v) {
  char buf[64];
  if (v.kind == Cell::Int) return std::string(buf, std::to_chars(buf, buf + sizeof buf, v.i).ptr);
  if (!std::isfinite(v.r)) return v.r != v.r ? "NaN" : v.r > 0 ? "~" : "-~";
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v.r).ptr);
}

Stored store_value(const Cell& v, int ftype, void* out, int32_t bufl) {
  // Comes before the checks of buffer and type, so a null leaves the buffer unwritten and gives
  // indicator -1 whatever the type.
  if (v.kind == Cell::Null) return done(kNullValue, 0, -1);
  auto* buf = static_cast<uint8_t*>(out);
  // A null buffer of size zero or less goes on, so the helpers must write nothing when they have
  // no room.
  if (!buf && bufl > 0) return done(kUnsupportedType, 0);
  if (is_char_type(ftype)) return store_chars(v, ftype, buf, bufl);
  if (is_raw_type(ftype)) return store_raw(v, ftype, buf, bufl);
  switch (ftype) {
    case 2: return store_number(v, buf, bufl);
    case 3: return store_integer(v, buf, bufl);
    case 4: return store_float(v, buf, bufl);
    case 11: return store_rowid(v, buf, bufl);
    case 12: return store_date(v, buf, bufl);
    default: return done(kUnsupportedType, 0);
  }
}

int read_value(int ftype, const void* in, int32_t len, Cell& out, std::string& scratch) {
  const auto* buf = static_cast<const uint8_t*>(in);
  const char* text = static_cast<const char*>(in);
  // A null pointer means a null value, even for a type the switch below does not know.
  if (!buf) {
    out = Cell::null();
    return kOk;
  }
  const size_t n = len > 0 ? static_cast<size_t>(len) : 0;
  const int prefix = prefix_size(ftype);
  if (prefix) {
    if (n < static_cast<size_t>(prefix)) return kInconsistentTypes;
    size_t inner = 0;
    if (prefix == 2) {
      uint16_t v;
      std::memcpy(&v, buf, 2);
      inner = v;
    } else {
      uint32_t v;
      std::memcpy(&v, buf, 4);
      inner = v;
    }
    // Compared by subtraction so that a huge prefix cannot overflow a sum. A type 9 buffer of 10
    // bytes may claim at most 8.
    if (inner > n - prefix) return kInconsistentTypes;
    out = is_raw_type(ftype) ? Cell::blob(buf + prefix, inner) : Cell::text(text + prefix, inner);
    return kOk;
  }
  switch (ftype) {
    case 1:
    case 8:
    case 96:
      out = Cell::text(text, n);
      return kOk;
    case 5: {
      // A negative length trusts the terminator; otherwise the search stops after `n` bytes, so a
      // full buffer needs none.
      const size_t k = len < 0 ? std::strlen(text) : strnlen(text, n);
      out = Cell::text(text, k);
      return kOk;
    }
    case 23:
    case 24:
      out = Cell::blob(buf, n);
      return kOk;
    case 3:
      // The signed cast keeps the sign: a byte 0xFF reads as -1, not 255.
      if (n == 1) out = Cell::integer(static_cast<int8_t>(buf[0]));
      else if (n == 2) { int16_t v; std::memcpy(&v, buf, 2); out = Cell::integer(v); }
      else if (n == 4) { int32_t v; std::memcpy(&v, buf, 4); out = Cell::integer(v); }
      else if (n == 8) { int64_t v; std::memcpy(&v, buf, 8); out = Cell::integer(v); }
      else return kUnsupportedType;
      return kOk;
    case 4:
      if (n == 4) { float v; std::memcpy(&v, buf, 4); out = Cell::real(v); }
      else if (n == 8) { double v; std::memcpy(&v, buf, 8); out = Cell::real(v); }
      else return kUnsupportedType;
      if (!std::isfinite(out.r)) return kInvalidNumber;
      return kOk;
    case 2: {
      double d;
      bool is_int;
      int64_t i;
      if (!decode_number(buf, n, d, is_int, i)) return kInvalidNumber;
      out = is_int ? Cell::integer(i) : Cell::real(d);
      return kOk;
    }
    case 11: {
      if (n < 8) return kInvalidRowid;
      int64_t v;
      std::memcpy(&v, buf, 8);
      out = Cell::integer(v);
      return kOk;
    }
    case 12: {
      DateFields d;
      if (n < 7 || !date_from_bytes(buf, d)) return kBadDate;
      // The cell points into `scratch`, so the caller must leave it unchanged for as long as the
      // cell is in use.
      write_date_text(d, scratch);
      out = Cell::text(scratch.data(), scratch.size());
      return kOk;
    }
    default:
      return kUnsupportedType;
  }
}

}  // namespace gxoci
