/*
 * Turns SNMP values into tag-length-value bytes and back. The writer appends to one growing byte
 * vector: simple values know their length beforehand, while a constructed value is opened with
 * Begin and gets its length from End. The reader walks a borrowed byte range: typed reads go
 * through Take, which checks the tag and lets Header and ReadTlvSize validate the length before
 * the position moves. A failed read returns false and leaves its reason in the reader on which it
 * was called. The OID helpers at the end convert dotted text and order names.
 */
#include "ber.h"

#include <cstdio>

namespace gxsmux {

// ---- writing ----

void BerWriter::Header(uint8_t tag, size_t length) {
  // Lengths below 128 take one byte; longer ones take a count byte with the top bit set, then the
  // length, highest byte first. A length of 300 becomes 82 01 2C.
  m_bytes.push_back(tag);
  if (length < 0x80) {
    m_bytes.push_back(static_cast<uint8_t>(length));
    return;
  }
  uint8_t digits[sizeof(size_t)];
  int n = 0;
  for (size_t v = length; v; v >>= 8) digits[n++] = static_cast<uint8_t>(v);
  m_bytes.push_back(static_cast<uint8_t>(0x80 | n));
  while (n) m_bytes.push_back(digits[--n]);
}

void BerWriter::Integer(int64_t value, uint8_t tag) {
  if (value >= -128 && value <= 127) {
    const uint8_t small[3] = {tag, 1, static_cast<uint8_t>(value)};
    m_bytes.insert(m_bytes.end(), small, small + 3);
    return;
  }
  uint8_t digits[8];
  int n = 8;
  // All eight bytes are laid out highest first, then the redundant front ones are skipped. For 128
  // the result is 00 80: the zero has to stay, since 80 alone would read back as -128.
  for (int i = 0; i < 8; ++i) digits[7 - i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  // Drop leading bytes that only repeat the sign of the next one.
  int first = 0;
  while (n > 1 && ((digits[first] == 0x00 && !(digits[first + 1] & 0x80)) ||
                   (digits[first] == 0xFF && (digits[first + 1] & 0x80)))) {
    ++first;
    --n;
  }
  Header(tag, n);
  m_bytes.insert(m_bytes.end(), digits + first, digits + 8);
}

// Widening to 64 bits first keeps large values positive, so 4294967295 is written as 00 FF FF FF
// FF, five content bytes.
void BerWriter::Unsigned(uint32_t value, uint8_t tag) { Integer(static_cast<int64_t>(value), tag); }

void BerWriter::Octets(std::string_view bytes, uint8_t tag) {
  Header(tag, bytes.size());
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void BerWriter::Null(uint8_t tag) { Header(tag, 0); }

void BerWriter::ObjectId(const Oid& oid) {
  // An OID always encodes its first two sub-identifiers together; a shorter
  // one counts as padded with zeros.
  uint8_t content[kMaxOidIds * 5 + 10];
  size_t n = 0;
  auto put = [&](uint64_t v) {
    // Seven bits per byte, collected lowest first and written highest first, with the top bit set
    // on all but the last. So 300 becomes 82 2C. The do-while gives zero its one byte.
    uint8_t groups[10];
    int k = 0;
    do {
      groups[k++] = static_cast<uint8_t>(v & 0x7F);
      v >>= 7;
    } while (v);
    while (k > 1) content[n++] = static_cast<uint8_t>(groups[--k] | 0x80);
    content[n++] = groups[0];
  };
  const uint64_t a = oid.size() > 0 ? oid[0] : 0;
  const uint64_t b = oid.size() > 1 ? oid[1] : 0;
  // 1.3 becomes 1 * 40 + 3 = 43, the single byte 2B.
  put(a * 40 + b);
  // The limit on i keeps the encoding within the fixed content buffer.
  for (size_t i = 2; i < oid.size() && i < kMaxOidIds; ++i) put(oid[i]);
  Header(MGMT_OID, n);
  m_bytes.insert(m_bytes.end(), content, content + n);
}

void BerWriter::Value(const mgmt_value& value) {
  switch (value.type) {
    case MGMT_INTEGER:
      Integer(value.number);
      break;
    case MGMT_OCTETS:
      Octets(value.text);
      break;
    case MGMT_OID:
      ObjectId(value.oid);
      break;
    case MGMT_IPADDRESS: {
      const uint32_t a = static_cast<uint32_t>(value.number);
      const char bytes[4] = {static_cast<char>(a >> 24), static_cast<char>(a >> 16), static_cast<char>(a >> 8),
                             static_cast<char>(a)};
      Octets(std::string_view(bytes, 4), MGMT_IPADDRESS);
      break;
    }
    case MGMT_COUNTER:
    case MGMT_GAUGE:
    case MGMT_TIMETICKS:
      Unsigned(static_cast<uint32_t>(value.number), value.type);
      break;
    case kTagOpaque:
    case kTagCounter64:
      // Kept as received, so that a request's variables can be answered back.
      Octets(value.text, value.type);
      break;
    case kTagNoSuchObject:
    case kTagNoSuchInstance:
    case kTagEndOfMibView:
      Null(value.type);
      break;
    default:
      // A type without an encoding here still yields a well-formed value, a NULL.
      Null();
      break;
  }
}

size_t BerWriter::Begin(uint8_t tag) {
  // One length byte is reserved, enough for content below 128 bytes. The mark is an offset, not a
  // pointer, because later writes may reallocate the vector.
  m_bytes.push_back(tag);
  m_bytes.push_back(0);
  return m_bytes.size();
}

void BerWriter::End(size_t mark) {
  // Nested values must be ended innermost first: a long inner length inserts bytes, and the outer
  // length has to count them. Outer marks lie before the insertion and stay valid. With 200 bytes
  // of content, the reserved byte becomes 81 and C8 is inserted after it.
  const size_t length = m_bytes.size() - mark;
  if (length < 0x80) {
    m_bytes[mark - 1] = static_cast<uint8_t>(length);
    return;
  }
  uint8_t digits[sizeof(size_t)];
  int n = 0;
  for (size_t v = length; v; v >>= 8) digits[n++] = static_cast<uint8_t>(v);
  m_bytes[mark - 1] = static_cast<uint8_t>(0x80 | n);
  uint8_t form[sizeof(size_t)];
  for (int i = 0; i < n; ++i) form[i] = digits[n - 1 - i];
  m_bytes.insert(m_bytes.begin() + static_cast<std::ptrdiff_t>(mark), form, form + n);
}

// ---- reading ----

HeaderState ReadTlvSize(const uint8_t* data, size_t size, size_t limit, size_t& total, const char*& why) {
  if (size < 2) return HeaderState::kNeedMore;
  if ((data[0] & 0x1F) == 0x1F) {
    why = "a multi-byte tag";
    return HeaderState::kBad;
  }
  size_t length = data[1];
  size_t header = 2;
  if (length & 0x80) {
    const size_t n = length & 0x7F;
    if (n == 0) {
      why = "an indefinite length";
      return HeaderState::kBad;
    }
    if (n > 4) {
      why = "a length of more than four bytes";
      return HeaderState::kBad;
    }
    // The count byte is known but its length bytes have not all arrived, so the caller gets no
    // total yet.
    if (size < 2 + n) return HeaderState::kNeedMore;
    length = 0;
    // For 82 01 2C, n is 2, length becomes 300 and header 4, giving a total of 304.
    for (size_t i = 0; i < n; ++i) length = (length << 8) | data[2 + i];
    header += n;
  }
  if (length > limit || header + length > limit) {
    why = kTooLong;
    return HeaderState::kBad;
  }
  total = header + length;
  return HeaderState::kReady;
}

bool BerReader::PeekTag(uint8_t& tag) const {
  if (m_p == m_end) return false;
  tag = *m_p;
  return true;
}

bool BerReader::Header(uint8_t& tag, size_t& length) {
  const size_t remaining = static_cast<size_t>(m_end - m_p);
  size_t total = 0;
  const char* why = "";
  // The remaining bytes serve as both size and limit, so a value that claims more than is left
  // fails here, and an incomplete header is an error, not a reason to wait.
  switch (ReadTlvSize(m_p, remaining, remaining, total, why)) {
    case HeaderState::kNeedMore:
      return Fail("a value cut short");
    case HeaderState::kBad:
      return Fail(why);
    case HeaderState::kReady:
      break;
  }
  tag = m_p[0];
  const size_t header = (m_p[1] & 0x80) ? 2 + (m_p[1] & 0x7F) : 2;
  length = total - header;
  m_p += header;
  return true;
}

bool BerReader::Take(uint8_t tag, const uint8_t*& content, size_t& length) {
  uint8_t got = 0;
  if (!PeekTag(got)) return Fail("a value missing");
  if (got != tag) return Fail("an unexpected tag");
  if (!Header(got, length)) return false;
  // The content pointer refers to the reader's own input without a copy, so that input must
  // outlive its use. On failure the position has not moved.
  content = m_p;
  m_p += length;
  return true;
}

bool BerReader::Enter(uint8_t tag, BerReader& inner) {
  if (m_depth + 1 > kMaxDepth) return Fail("values nested deeper than 8 levels");
  const uint8_t* content = nullptr;
  size_t length = 0;
  if (!Take(tag, content, length)) return false;
  // This reader already stands behind the whole value. Unread content or an error in the inner
  // reader does not show here; the caller must ask the inner one.
  inner = BerReader(content, length, m_depth + 1);
  return true;
}

bool BerReader::Integer(int64_t& value, uint8_t tag) {
  const uint8_t* c = nullptr;
  size_t n = 0;
  if (!Take(tag, c, n)) return false;
  if (n == 0) return Fail("an empty integer");
  if (n > 8) return Fail("an integer of more than 8 bytes");
  // Starting from all ones extends the sign of a negative number: FF 7F gives -129. Starting from
  // zero would give 65407.
  uint64_t v = (c[0] & 0x80) ? ~uint64_t{0} : 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | c[i];
  value = static_cast<int64_t>(v);
  return true;
}

bool BerReader::Octets(std::string& bytes, uint8_t tag) {
  const uint8_t* c = nullptr;
  size_t n = 0;
  if (!Take(tag, c, n)) return false;
  bytes.assign(reinterpret_cast<const char*>(c), n);
  return true;
}

bool BerReader::Null() {
  const uint8_t* c = nullptr;
  size_t n = 0;
  if (!Take(MGMT_NULL, c, n)) return false;
  return n == 0 || Fail("a NULL with content");
}

bool BerReader::ObjectId(Oid& oid) {
  const uint8_t* c = nullptr;
  size_t n = 0;
  if (!Take(MGMT_OID, c, n)) return false;
  if (n == 0) return Fail("an empty OID");
  oid.clear();
  // Each encoded value takes at least one byte and the first yields two sub-identifiers, so n + 1
  // is enough.
  oid.reserve(n + 1);
  size_t i = 0;
  bool first = true;
  while (i < n) {
    uint64_t v = 0;
    int groups = 0;
    for (;;) {
      if (i == n) return Fail("an OID cut short");
      const uint8_t b = c[i++];
      // Five groups carry 35 bits, enough for any 32-bit sub-identifier and for the combined first
      // value. The later range checks reject what exceeds 32 bits.
      if (++groups > 5) return Fail("a sub-identifier of more than 5 bytes");
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    if (first) {
      // The first value holds two sub-identifiers: X * 40 + Y, X at most 2.
      const uint64_t x = v < 80 ? v / 40 : 2;
      // 43 gives 1.3, while 120 gives 2.40, because from 80 on the first sub-identifier is 2 and
      // the rest belongs to the second.
      const uint64_t y = v - x * 40;
      if (y > 0xFFFFFFFFu) return Fail("a sub-identifier above 2^32-1");
      oid.push_back(static_cast<uint32_t>(x));
      oid.push_back(static_cast<uint32_t>(y));
      first = false;
    } else {
      if (v > 0xFFFFFFFFu) return Fail("a sub-identifier above 2^32-1");
      if (oid.size() == kMaxOidIds) return Fail("an OID of more than 128 sub-identifiers");
      oid.push_back(static_cast<uint32_t>(v));
    }
  }
  return true;
}

bool BerReader::Value(mgmt_value& value) {
  uint8_t tag = 0;
  if (!PeekTag(tag)) return Fail("a value missing");
  // Resetting first clears text, number and OID left from an earlier read into the same object.
  value = mgmt_value{};
  value.type = tag;
  const uint8_t* c = nullptr;
  size_t n = 0;
  switch (tag) {
    case MGMT_INTEGER:
      return Integer(value.number);
    case MGMT_OCTETS:
    case kTagOpaque:
    case kTagCounter64:
      return Octets(value.text, tag);
    case MGMT_NULL:
      return Null();
    case MGMT_OID:
      return ObjectId(value.oid);
    case MGMT_IPADDRESS:
      if (!Take(tag, c, n)) return false;
      if (n != 4) return Fail("an IpAddress not of 4 bytes");
      value.number = (int64_t{c[0]} << 24) | (int64_t{c[1]} << 16) | (int64_t{c[2]} << 8) | c[3];
      return true;
    case MGMT_COUNTER:
    case MGMT_GAUGE:
    case MGMT_TIMETICKS: {
      if (!Take(tag, c, n)) return false;
      // Unsigned 32-bit: up to four bytes, or five with a leading zero. Read
      // as unsigned even without the zero, as many agents write them.
      if (n == 0) return Fail("an empty number");
      if (n > 5 || (n == 5 && c[0] != 0)) return Fail("an unsigned number above 2^32-1");
      uint64_t v = 0;
      // FF FF FF FF gives 4294967295 here; Integer would read the same bytes as -1.
      for (size_t i = 0; i < n; ++i) v = (v << 8) | c[i];
      value.number = static_cast<int64_t>(v);
      return true;
    }
    case kTagNoSuchObject:
    case kTagNoSuchInstance:
    case kTagEndOfMibView:
      if (!Take(tag, c, n)) return false;
      return n == 0 || Fail("an exception value with content");
    default:
      return Fail("an unknown tag");
  }
}

// ---- OID helpers ----

bool ParseOid(std::string_view text, Oid& oid) {
  oid.clear();
  if (!text.empty() && text.front() == '.') text.remove_prefix(1);
  if (text.empty()) return false;
  size_t i = 0;
  // The test includes the end of the text so that a trailing dot, as in "1.3.", enters the loop
  // once more and fails for want of digits.
  while (i <= text.size()) {
    uint64_t v = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      v = v * 10 + static_cast<uint64_t>(text[i] - '0');
      // Testing after each digit keeps v from overflowing on a long run of digits.
      if (v > 0xFFFFFFFFu) return false;
      ++i;
      ++digits;
    }
    if (digits == 0 || oid.size() == kMaxOidIds) return false;
    oid.push_back(static_cast<uint32_t>(v));
    if (i == text.size()) break;
    if (text[i] != '.') return false;
    ++i;
  }
  if (oid.size() < 2 || oid[0] > 2 || (oid[0] < 2 && oid[1] > 39)) return false;
  return true;
}

std::string OidText(const uint32_t* ids, size_t count) {
  std::string text;
  char part[16];
  for (size_t i = 0; i < count; ++i) {
    // A dot, at most ten digits and the terminator fit in part. The text starts with a dot, as in
    // ".1.3.6", which ParseOid accepts; no sub-identifiers give an empty text.
    std::snprintf(part, sizeof part, ".%u", ids[i]);
    text += part;
  }
  return text;
}

int CompareOid(const uint32_t* a, size_t an, const uint32_t* b, size_t bn) {
  const size_t n = an < bn ? an : bn;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  // When the shared part is equal, the shorter OID comes first: 1.3.6 sorts before 1.3.6.1.
  // Sub-identifiers compare as numbers, so 1.3.9 sorts before 1.3.10.
  return an == bn ? 0 : (an < bn ? -1 : 1);
}

}  // namespace gxsmux
