// BER encoding and decoding of the SNMP types (RFC 1155, RFC 1157) for the
// SMUX kit. The reader is bounded: every length is definite and lies within
// what remains, constructed values nest at most kMaxDepth levels, an OID has
// at most kMaxOidIds sub-identifiers; it never reads past its bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "smux_kit.h"

namespace gxsmux {

using Oid = std::vector<uint32_t>;

constexpr size_t kMaxPdu = 65536;   // a whole PDU, header included
constexpr int kMaxDepth = 8;        // constructed levels, the PDU itself the first
constexpr size_t kMaxOidIds = 128;  // sub-identifiers of an OID

// BER tags used here beyond the SMI types of smux_kit.h.
enum : uint8_t {
  kTagSequence = 0x30,
  kTagOpaque = 0x44,      // only as a value
  kTagCounter64 = 0x46,   // only as a value
  kTagNoSuchObject = 0x80,
  kTagNoSuchInstance = 0x81,
  kTagEndOfMibView = 0x82,
};

class BerWriter {
 public:
  BerWriter() { m_bytes.reserve(256); }  // a typical PDU without a reallocation

  void Integer(int64_t value, uint8_t tag = MGMT_INTEGER);
  void Unsigned(uint32_t value, uint8_t tag);
  void Octets(std::string_view bytes, uint8_t tag = MGMT_OCTETS);
  void Null(uint8_t tag = MGMT_NULL);
  void ObjectId(const Oid& oid);
  void Value(const mgmt_value& value);
  // A constructed value: Begin gives a mark, End writes its length.
  size_t Begin(uint8_t tag);
  void End(size_t mark);

  std::vector<uint8_t>& Bytes() { return m_bytes; }

 private:
  void Header(uint8_t tag, size_t length);
  std::vector<uint8_t> m_bytes;
};

class BerReader {
 public:
  BerReader(const uint8_t* data, size_t size, int depth = 1) : m_p(data), m_end(data + size), m_depth(depth) {}

  bool AtEnd() const { return m_p == m_end; }
  // The next tag without taking it; false at the end.
  bool PeekTag(uint8_t& tag) const;
  // A constructed value with this tag: `inner` reads its content, one level deeper.
  bool Enter(uint8_t tag, BerReader& inner);
  bool Integer(int64_t& value, uint8_t tag = MGMT_INTEGER);
  bool Octets(std::string& bytes, uint8_t tag = MGMT_OCTETS);
  bool Null();
  bool ObjectId(Oid& oid);
  // An SMI value of any type a varbind may carry.
  bool Value(mgmt_value& value);

  // Why the last read failed.
  const char* Error() const { return m_error; }

 private:
  bool Header(uint8_t& tag, size_t& length);
  bool Take(uint8_t tag, const uint8_t*& content, size_t& length);
  bool Fail(const char* why) {
    m_error = why;
    return false;
  }

  const uint8_t* m_p;
  const uint8_t* m_end;
  int m_depth;
  const char* m_error = "";
};

// Reads a tag and a definite length at the start of `data`. kReady with the
// whole TLV's size when its header is complete and valid; kNeedMore when the
// header is not complete yet; kBad (with the reason) for an indefinite
// length, a length form beyond four bytes, a multi-byte tag or a TLV larger
// than `limit`.
enum class HeaderState { kNeedMore, kReady, kBad };
inline constexpr const char* kTooLong = "a length beyond the bytes that hold it";
HeaderState ReadTlvSize(const uint8_t* data, size_t size, size_t limit, size_t& total, const char*& why);

// Dotted text ("1.3.6.1", a leading dot allowed) to an OID; false when it is
// not one (fewer than two sub-identifiers, more than kMaxOidIds, a first
// sub-identifier above 2 or a second above 39 under 0 and 1).
bool ParseOid(std::string_view text, Oid& oid);
std::string OidText(const uint32_t* ids, size_t count);
inline std::string OidText(const Oid& oid) { return OidText(oid.data(), oid.size()); }

// OID order (lexicographic by sub-identifier) and prefix test.
int CompareOid(const uint32_t* a, size_t an, const uint32_t* b, size_t bn);
inline bool IsPrefix(const Oid& prefix, const Oid& oid) {
  return prefix.size() <= oid.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

}  // namespace gxsmux
