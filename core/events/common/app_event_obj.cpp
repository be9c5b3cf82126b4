/*
 * Keeps an event's name, attribute list and action list behind one mutex and converts them to one
 * run of bytes and back. Calls that need the lists outside the lock first take a snapshot with
 * Take, whose references keep both alive while another thread replaces them. Marshalling writes
 * from such a snapshot. Unmarshalling parses into separate parts with Read, and for an event
 * already in use swaps them in under the lock afterwards. Lists that are replaced or dropped are
 * released after the lock is let go.
 */
#include "app_event_obj.h"

#include <cstring>
#include <new>

#include "gx/bigendian.h"
#include "gx/iids.h"
#include "val_list_copy.h"

namespace {

constexpr unsigned long kWord = 4;
// QueryInterface codes of the event object: null out GXE_CF_POINTER, an
// interface it does not answer 0x8024000E.
constexpr GXCodeSet kEventCodes{GXE_CF_POINTER, 0x8024000E, GXE_NOTAVAILABLE};

}  // namespace

GXAppEventObj* GXAppEventObj::CreateEmpty() {
  GXAppEventObj* e = new (std::nothrow) GXAppEventObj();
  if (!e) return nullptr;
  IGXValList* attributes = GXCreateValList();
  if (!attributes) {
    e->Release();
    return nullptr;
  }
  // The held list keeps its own reference, so the one that came from GXCreateValList is given back
  // straight after.
  e->m_attributes = GXAEHeldList(attributes);
  attributes->Release();
  return e;
}

GXAppEventObj* GXAppEventObj::Create(const char* name) {
  if (!name) return nullptr;
  GXAppEventObj* e = CreateEmpty();
  if (!e) return nullptr;
  try {
    e->m_name = name;
    e->m_hasName = true;
  } catch (const std::bad_alloc&) {
    e->Release();
    return nullptr;
  }
  return e;
}

GXAppEventObj::~GXAppEventObj() {
  if (m_actions) m_actions->Release();
}

// Attributes, actions and name are read under a single lock, so they belong to the same moment.
// The name is copied here because m_name may change once the lock is gone. With too little room
// nothing is copied, but nameSize is still set, which lets the caller tell a short buffer from a
// missing name.
GXAppEventObj::Parts GXAppEventObj::Take(uint8_t* name, unsigned long room) {
  Parts p;
  std::lock_guard guard(m_mutex);
  p.attributes = m_attributes;
  if (m_actions) {
    m_actions->AddRef();
    p.actions = m_actions;
  }
  if (m_hasName) {
    p.nameSize = m_name.size() + 1;
    if (name && p.nameSize <= room) std::memcpy(name, m_name.c_str(), p.nameSize);
  }
  return p;
}

HRESULT GXAppEventObj::QueryInterface(const GUID& iid, void** out) {
  // Both base interfaces lead to IUnknown, so the answer goes through this one base, and a caller
  // asking for IUnknown gets the same pointer each time.
  IGXAppEventObj* event = this;
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, event},
                       {&IID_IGXObject, event},
                       {&IID_IGXAppEventObj, event},
                       {&IID_IGXMarshal, static_cast<IGXMarshal*>(this)}},
                      kEventCodes);
}

HRESULT GXAppEventObj::GetName(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GX_OK;
  std::lock_guard guard(m_mutex);
  if (!m_hasName) return GX_OK;
  // A long name is cut to leave room for the terminator: "hello" with size 4 gives "hel" and a
  // zero. An event without a name leaves the buffer untouched and still returns GX_OK.
  const size_t n = m_name.size() < size - 1 ? m_name.size() : size - 1;
  std::memcpy(buffer, m_name.data(), n);
  buffer[n] = '\0';
  return GX_OK;
}

HRESULT GXAppEventObj::GetAttributes(IGXValList** out) {
  if (!out) return GXE_NOTAVAILABLE;
  std::lock_guard guard(m_mutex);
  *out = GXPtr<IGXValList>(m_attributes.list).detach();
  return GX_OK;
}

HRESULT GXAppEventObj::SetAttributes(IGXValList* list) {
  GXAEHeldList old(list);  // after the swap: the old list, released outside the lock
  {
    std::lock_guard guard(m_mutex);
    std::swap(old, m_attributes);
  }
  return GX_OK;
}

HRESULT GXAppEventObj::AddAction(IGXValList* action) {
  if (!action) return GXE_NOTAVAILABLE;
  GXAEActionList* actions;
  {
    std::lock_guard guard(m_mutex);
    if (!m_actions) {
      m_actions = new (std::nothrow) GXAEActionList();
      if (!m_actions) return GXE_OUTOFMEMORY;
    }
    actions = m_actions;
    // This extra reference keeps the list alive through the call below, which runs unlocked, even
    // if DeleteActions drops the event's own reference meanwhile.
    actions->AddRef();
  }
  HRESULT r = actions->AddAction(action);
  actions->Release();
  return r;
}

HRESULT GXAppEventObj::EnumActions(IGXEnumObject** out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = nullptr;
  Parts p = Take();
  if (!p.actions) return GXE_NOTAVAILABLE;
  return p.actions->EnumActions(out);
}

HRESULT GXAppEventObj::DeleteActions() {
  GXAEActionList* actions;
  {
    std::lock_guard guard(m_mutex);
    // Only the pointer is taken under the lock; a later AddAction finds it null and starts a new
    // list.
    actions = std::exchange(m_actions, nullptr);
  }
  if (actions) actions->Release();
  return GX_OK;
}

HRESULT GXAppEventObj::Copy(GXAppEventObj** out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = nullptr;
  GXPtr<IGXAppEventObj> keep;  // releases the copy on a failure
  GXAppEventObj* copy = new (std::nothrow) GXAppEventObj();
  if (!copy) return GXE_OUTOFMEMORY;
  keep = GXPtr<IGXAppEventObj>::Adopt(copy);
  Parts p = Take();
  try {
    std::lock_guard guard(m_mutex);
    copy->m_name = m_name;
    copy->m_hasName = m_hasName;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  // A list the source lacks is simply left out of the copy and is not a failure, although such a
  // copy cannot be marshalled.
  if (p.attributes) {
    GXPtr<IGXValList> attributes;
    if (HRESULT r = GXAECloneValList(p.attributes.list.get(), attributes.put())) return r;
    copy->m_attributes = GXAEHeldList(attributes.get());
  }
  if (p.actions) {
    if (HRESULT r = p.actions->Copy(&copy->m_actions)) return r;
  }
  keep.detach();
  *out = copy;
  return GX_OK;
}

HRESULT GXAppEventObj::MarshalSize(unsigned long* size) {
  if (!size) return GXE_NOTAVAILABLE;
  Parts p = Take();
  if (!p.nameSize || !p.attributes || !p.actions) return GXE_NOTAVAILABLE;
  unsigned long attributes = 0, actions = 0;
  if (HRESULT r = p.attributes.MarshalSize(&attributes)) return r;
  if (attributes > UINT32_MAX) return GXE_NOTAVAILABLE;  // the length field has 32 bits
  if (HRESULT r = p.actions->MarshalSize(&actions)) return r;
  *size = p.nameSize + kWord + attributes + actions;
  return GX_OK;
}

HRESULT GXAppEventObj::Marshal(uint8_t* out, unsigned long size) {
  if (!out) return GXE_NOTAVAILABLE;
  Parts p = Take(out, size);
  if (!p.nameSize || !p.attributes || !p.actions) return GXE_NOTAVAILABLE;
  // With the name "abc" and 10 attribute bytes, the name fills offsets 0 to 3, the length 4 to 7,
  // the attributes 8 to 17, and the actions start at 18.
  unsigned long at = p.nameSize;
  if (size < at) return GXE_VAL_TOOSMALL;
  // Both size checks must come before the subtractions below, since an unsigned difference would
  // wrap to a huge room.
  if (size - at < kWord) return GXE_VAL_TOOSMALL;
  unsigned long attributes = 0;
  // The attributes are written first, past a gap of one word, because their length is known only
  // afterwards and is then put into the gap.
  if (HRESULT r = p.attributes.MarshalInto(out + at + kWord, size - at - kWord, &attributes)) return r;
  if (attributes > UINT32_MAX) return GXE_NOTAVAILABLE;  // the length field has 32 bits
  gx::be::put32(out + at, static_cast<uint32_t>(attributes));
  at += kWord + attributes;
  return p.actions->Marshal(out + at, size - at);
}

HRESULT GXAppEventObj::Read(const uint8_t* in, unsigned long size, std::string& name, GXAEHeldList& attributes,
                            GXAEActionList*& actions) {
  if (!in) return GXE_NOTAVAILABLE;
  // The search stops at the input's end or one byte past the longest name, whichever comes first,
  // so an empty input finds no terminator and is refused.
  const void* zero = std::memchr(in, 0, size < GXAE_NAME_MAX + 1 ? size : GXAE_NAME_MAX + 1);
  if (!zero) return GXE_NOTAVAILABLE;  // no terminator, or a name too long
  const unsigned long nameSize = static_cast<const uint8_t*>(zero) - in + 1;
  gx::be::Reader r(in + nameSize, size - nameSize);
  uint32_t length = 0;
  const uint8_t* attributeBytes = nullptr;
  if (!r.u32(length) || !r.bytes(attributeBytes, length)) return GXE_NOTAVAILABLE;
  // A later failure can leave attributes or actions already filled, so both callers discard the
  // parts when Read fails.
  if (HRESULT e = GXAEHeldList::Unmarshal(attributeBytes, length, attributes)) return e;
  if (HRESULT e = GXAEActionList::UnmarshalFrom(r.position(), r.remaining(), &actions)) return e;
  try {
    name.assign(reinterpret_cast<const char*>(in), nameSize - 1);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

HRESULT GXAppEventObj::Unmarshal(const uint8_t* in, unsigned long size) {
  Parts read;  // what is read; after the swap, what the event held
  std::string name;
  const HRESULT r = Read(in, size, name, read.attributes, read.actions);
  if (r) {
    // The move assignment swaps, so the temporary takes whatever was partly read and releases it
    // at the end of this statement.
    read = Parts();
    name.clear();
  }
  // Declared after the parts and the name, the guard is destroyed before them, so the event's
  // former contents are released with the mutex already free.
  std::lock_guard guard(m_mutex);
  m_name.swap(name);
  m_hasName = r == GX_OK;
  std::swap(m_attributes, read.attributes);
  std::swap(m_actions, read.actions);
  return r;
}

HRESULT GXAppEventObj::MarshalBuffer(IGXBuffer*, unsigned long) { return GXE_NOTAVAILABLE; }
HRESULT GXAppEventObj::UnmarshalBuffer(IGXBuffer*, unsigned long) { return GXE_NOTAVAILABLE; }

HRESULT GXAppEventObj::UnmarshalFrom(const uint8_t* in, unsigned long size, GXAppEventObj** out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = nullptr;
  GXAppEventObj* e = new (std::nothrow) GXAppEventObj();
  if (!e) return GXE_OUTOFMEMORY;
  // Nobody else holds the new event yet: it is filled without its lock.
  if (HRESULT r = Read(in, size, e->m_name, e->m_attributes, e->m_actions)) {
    e->Release();
    return r;
  }
  e->m_hasName = true;
  *out = e;
  return GX_OK;
}
