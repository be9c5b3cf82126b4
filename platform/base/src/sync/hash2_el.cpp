// GXHash2El: a table entry keyed by its own copy of a byte string.
#include "gx/hash2.h"

GXHash2El::GXHash2El() = default;

GXHash2El::GXHash2El(const void* key, unsigned long length) { SetKey(key, length); }

GXHash2El::~GXHash2El() = default;

const unsigned char* GXHash2El::GetKey(unsigned long* length) const {
  if (length) *length = static_cast<unsigned long>(m_key.size());
  return reinterpret_cast<const unsigned char*>(m_key.data());
}

void GXHash2El::SetKey(const void* key, unsigned long length) {
  if (!key) length = 0;
  m_key.assign(static_cast<const char*>(key ? key : ""), length);
}
