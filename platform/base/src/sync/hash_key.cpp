// Hashing and comparison of the three key kinds of GXHashTable.
#include <cstring>

#include "gx/hash.h"

namespace {

// Spreads all 64 bits of a number key over the hash, so that keys made from
// pointers or from packed address/port pairs do not crowd a few buckets.
std::size_t MixNumber(unsigned long x) {
  std::size_t h = x;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

int Order(unsigned long a, unsigned long b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

std::size_t GXHashKey::hash() const {
  switch (m_kind) {
    case GX_HASHKEY_TEXT:
      return m_text ? gx::detail::HashBytes(m_text, std::strlen(m_text)) : 0;
    case GX_HASHKEY_NUMBER:
      return MixNumber(m_number);
    default:
      return gx::detail::HashBytes(m_guid, sizeof(GUID));
  }
}

int GXHashKey::compare(const GXHashKey& other) const {
  if (m_kind != other.m_kind) return Order(m_kind, other.m_kind);
  switch (m_kind) {
    case GX_HASHKEY_TEXT:
      if (!m_text || !other.m_text) return Order(m_text != nullptr, other.m_text != nullptr);
      return std::strcmp(m_text, other.m_text);
    case GX_HASHKEY_NUMBER:
      return Order(m_number, other.m_number);
    default:
      return std::memcmp(m_guid, other.m_guid, sizeof(GUID));
  }
}
