// GXHashEl: a table entry holding its own copy of its key.
#include "gx/hash.h"

GXHashEl::GXHashEl(const GXHashKey& key) : m_kind(key.kind()) {
  switch (m_kind) {
    case GX_HASHKEY_TEXT:
      // A null text leaves m_text empty, so getKey later yields "" rather than a null text.
      if (key.text()) m_text = key.text();
      break;
    case GX_HASHKEY_NUMBER:
      m_number = key.number();
      break;
    default:
      m_guid = *key.guid();
      break;
  }
}

GXHashEl::~GXHashEl() = default;

// A text or GUID key points into this entry rather than owning a copy, so it must not outlive the
// entry.
GXHashKey GXHashEl::getKey() const {
  switch (m_kind) {
    case GX_HASHKEY_TEXT:
      return GXHashKey(m_text.c_str());
    case GX_HASHKEY_NUMBER:
      return GXHashKey(m_number);
    default:
      return GXHashKey(m_guid);
  }
}

int GXHashEl::compareKeys(const GXHashKey& key) const { return getKey().compare(key); }
