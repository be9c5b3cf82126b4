/*
 * Keeps one message database in memory and answers lookups by full 32-bit id or by 16-bit number.
 * The constructor fills both maps and no method changes them later, so the text pointers handed
 * out stay good until the object is deleted. The count starts at 1 for the creator, and the
 * Release that brings it to 0 deletes the object.
 */
#include "msgdb_object.h"

#include <cctype>

#include "gx/iids.h"
#include "gx/object.h"

namespace gx {

MsgDBObject::MsgDBObject(std::string name, std::map<uint32_t, std::string> messages, bool cached)
    : m_cached(cached), m_name(std::move(name)) {
  for (char c : m_name) m_prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (auto& [id, text] : messages) {
    m_byNumber.emplace(static_cast<uint16_t>(id & 0xFFFF), id);  // the map is ordered: lowest id wins
    m_messages.emplace(id, std::move(text));
  }
}

HRESULT MsgDBObject::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXMsgDB, this}});
}

unsigned long MsgDBObject::AddRef() { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

unsigned long MsgDBObject::Release() {
  unsigned long n = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (n == 0) {
    // The count is already 0 here, so a TryAddRef racing with this call fails and cannot revive
    // the object.
    if (m_cached) MsgDBCacheForget(this);
    delete this;
  }
  return n;
}

bool MsgDBObject::TryAddRef() {
  unsigned long n = m_refs.load(std::memory_order_relaxed);
  while (n != 0)
    if (m_refs.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
  return false;
}

HRESULT MsgDBObject::GetMessageText(unsigned long id, const char** text) {
  if (!text) return GXE_POINTER;
  *text = nullptr;
  if (id > 0xFFFFFFFFul) return GXE_NOTAVAILABLE;
  uint32_t key = static_cast<uint32_t>(id);
  // With 0x00010005 and 0x00020005 loaded, 5 finds 0x00010005. A stored id of 0x00000005 would
  // find itself, being the lowest with that number.
  if (id <= 0xFFFF) {
    auto number = m_byNumber.find(static_cast<uint16_t>(id));
    if (number == m_byNumber.end()) return GXE_NOTAVAILABLE;
    key = number->second;
  }
  auto it = m_messages.find(key);
  if (it == m_messages.end()) return GXE_NOTAVAILABLE;
  *text = it->second.c_str();
  return GX_OK;
}

HRESULT MsgDBObject::GetPrefix(const char** prefix) {
  if (!prefix) return GXE_POINTER;
  *prefix = m_prefix.c_str();
  return GX_OK;
}

}  // namespace gx
