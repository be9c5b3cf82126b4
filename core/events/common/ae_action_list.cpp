/*
 * Keeps an event's actions in order and converts them to and from one block of bytes. MarshalSize
 * and Marshal walk the list in the same way, so the first gives the buffer size for the second as
 * long as the list does not change between the two calls, since each takes the lock separately.
 * Read is the one parser behind both Unmarshal and UnmarshalFrom; it fills only the vector it is
 * given, so it needs no lock.
 */
#include "ae_action_list.h"

#include <new>

#include "gx/bigendian.h"

namespace {

constexpr unsigned long kWord = 4;

// Failures of the marshalled form keep GXE_OUTOFMEMORY apart; everything
// else the input did wrong is GXE_NOTAVAILABLE.
HRESULT ReadFailure(HRESULT r) { return r == GXE_OUTOFMEMORY ? r : GXE_NOTAVAILABLE; }

}  // namespace

unsigned long GXAEActionList::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXAEActionList::AddAction(IGXValList* action) {
  if (!action) return GXE_NOTAVAILABLE;
  try {
    std::lock_guard guard(m_mutex);
    m_actions.emplace_back(action);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

unsigned long GXAEActionList::GetCount() {
  std::lock_guard guard(m_mutex);
  return m_actions.size();
}

HRESULT GXAEActionList::EnumActions(IGXEnumObject** out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = nullptr;
  std::lock_guard guard(m_mutex);
  std::vector<IGXObject*> objects;
  try {
    objects.reserve(m_actions.size());
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  // Borrowed pointers: the lock is held until the enumeration has been made, so no action can
  // leave the list meanwhile.
  for (const GXAEHeldList& a : m_actions) objects.push_back(a.list.get());
  *out = GXCreateEnumObject(objects.data(), objects.size());
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXAEActionList::MarshalSize(unsigned long* size) {
  if (!size) return GXE_NOTAVAILABLE;
  std::lock_guard guard(m_mutex);
  // Actions of 10 and 20 bytes need 4 + (4 + 10) + (4 + 20) = 42 bytes.
  unsigned long total = kWord;
  for (const GXAEHeldList& a : m_actions) {
    unsigned long s = 0;
    if (HRESULT r = a.MarshalSize(&s)) return r;
    if (s > UINT32_MAX) return GXE_NOTAVAILABLE;  // the size field has 32 bits
    total += kWord + s;
  }
  *size = total;
  return GX_OK;
}

HRESULT GXAEActionList::Marshal(uint8_t* out, unsigned long size) {
  if (!out) return GXE_NOTAVAILABLE;
  std::lock_guard guard(m_mutex);
  if (size < kWord) return GXE_VAL_TOOSMALL;
  gx::be::put32(out, static_cast<uint32_t>(m_actions.size()));
  unsigned long at = kWord;
  for (const GXAEHeldList& a : m_actions) {
    if (size - at < kWord) return GXE_VAL_TOOSMALL;
    unsigned long s = 0;
    // The action's bytes are written first, 4 past at, because their length is known only
    // afterwards; the size field is then filled in before them. A failure here leaves out partly
    // written.
    if (HRESULT r = a.MarshalInto(out + at + kWord, size - at - kWord, &s)) return r;
    if (s > UINT32_MAX) return GXE_NOTAVAILABLE;  // the size field has 32 bits
    gx::be::put32(out + at, static_cast<uint32_t>(s));
    at += kWord + s;
  }
  return GX_OK;
}

HRESULT GXAEActionList::Read(const uint8_t* in, unsigned long size, std::vector<GXAEHeldList>& out) {
  if (!in) return GXE_NOTAVAILABLE;
  gx::be::Reader r(in, size);
  uint32_t count = 0;
  // Each action takes at least its 4-byte size field, so this bounds the reserve below by the
  // input's length: 12 bytes leave 8 after the count, and a count of 3 is refused.
  if (!r.u32(count) || count == 0 || count > r.remaining() / kWord) return GXE_NOTAVAILABLE;
  try {
    out.reserve(count);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t s = 0;
    const uint8_t* bytes = nullptr;
    if (!r.u32(s) || !r.bytes(bytes, s)) return GXE_NOTAVAILABLE;
    if (s == 0) continue;  // an action with nothing in it
    GXAEHeldList action;
    if (HRESULT e = GXAEHeldList::Unmarshal(bytes, s, action)) return ReadFailure(e);
    out.push_back(std::move(action));
  }
  if (r.remaining() != 0) return GXE_NOTAVAILABLE;  // bytes after the last action
  return GX_OK;
}

HRESULT GXAEActionList::Unmarshal(const uint8_t* in, unsigned long size) {
  std::vector<GXAEHeldList> read;  // after the swap: the actions held before, dropped after the lock
  const HRESULT r = Read(in, size, read);
  // Read may have appended some actions before it failed; clearing them makes the swap leave an
  // empty list.
  if (r) read.clear();
  std::lock_guard guard(m_mutex);
  m_actions.swap(read);
  return r;
}

HRESULT GXAEActionList::UnmarshalFrom(const uint8_t* in, unsigned long size, GXAEActionList** out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = nullptr;
  GXAEActionList* list = new (std::nothrow) GXAEActionList();
  if (!list) return GXE_OUTOFMEMORY;
  // Nobody else holds the new list yet: it is filled without its lock.
  if (HRESULT r = Read(in, size, list->m_actions)) {
    list->Release();
    return r;
  }
  *out = list;
  return GX_OK;
}

HRESULT GXAEActionList::Copy(GXAEActionList** out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = nullptr;
  GXAEActionList* copy = new (std::nothrow) GXAEActionList();
  if (!copy) return GXE_OUTOFMEMORY;
  std::lock_guard guard(m_mutex);
  try {
    copy->m_actions.reserve(m_actions.size());
    for (const GXAEHeldList& a : m_actions) {
      // The new entry takes its own reference, so the one in clone ends with each round. The
      // copies are made with the source locked, so together they show one state of it.
      GXPtr<IGXValList> clone;
      if (HRESULT r = GXAECloneValList(a.list.get(), clone.put())) {
        copy->Release();
        return r;
      }
      copy->m_actions.emplace_back(clone.get());
    }
  } catch (const std::bad_alloc&) {
    copy->Release();
    return GXE_OUTOFMEMORY;
  }
  *out = copy;
  return GX_OK;
}
