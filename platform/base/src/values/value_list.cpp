// GXValList: named values (IGXValList) and their marshalled form (IGXMarshal).
#include "value_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <typeinfo>

#include "gx/iids.h"
#include "marshal_codec.h"

namespace gx::values {
namespace {

// Names are kept to what the marshalled form can carry.
bool NameTooLong(const NameKey& key) { return key.name.size() > GX_VALNAME_MAX; }

// Values whose copy calls into an object, or moves more bytes than a lock
// should be held for.
constexpr size_t kHeavyBlockBytes = 4096;
bool IsHeavy(const tagGXVAL& v) {
  if (v.vt & GXVT_BYREF) return false;
  const uint16_t type = TypeOf(v);
  return (type == GXVT_UNKNOWN && v.punkVal) || (type == GXVT_BLOB && GXVALBlobLength(v) > kHeavyBlockBytes);
}

}  // namespace

HRESULT GXValList::QueryInterface(const GUID& iid, void** out) {
  IGXValList* list = this;
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, list},
                       {&IID_IGXObject, list},
                       {&IID_IGXValList, list},
                       {&IID_IGXMarshal, static_cast<IGXMarshal*>(this)}});
}

void GXValList::DiscardOwned(OwnedValue& value) {
  if (IsHeavy(value.get())) {
    while (m_pins.load(std::memory_order_acquire) != 0) std::this_thread::yield();
  }
  value = OwnedValue();
}

void GXValList::Discard(ValueTable& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (IsHeavy(values.at(i).value.get())) {
      while (m_pins.load(std::memory_order_acquire) != 0) std::this_thread::yield();
      break;
    }
  }
  values.Clear();
}

const tagGXVAL* GXValList::FindLocked(const NameKey& key) const {
  size_t i = m_table.Find(key);
  return i == ValueTable::npos ? nullptr : &m_table.at(i).value.get();
}

HRESULT GXValList::ResetPosition() {
  std::lock_guard guard(m_lock);
  m_position = 0;
  return GX_OK;
}

HRESULT GXValList::GetNextKey(char* name, unsigned long size) {
  if (!name) return GXE_POINTER;
  std::lock_guard guard(m_lock);
  if (m_position >= m_table.size()) return GXE_VAL_NOTFOUND;
  const std::string& next = m_table.at(m_position).name;
  if (next.size() >= size) return GXE_VAL_TOOSMALL;
  std::memcpy(name, next.c_str(), next.size() + 1);
  ++m_position;
  return GX_OK;
}

unsigned long GXValList::GetCount() {
  std::lock_guard guard(m_lock);
  return m_table.size();
}

HRESULT GXValList::GetVal(const char* name, tagGXVAL* out) {
  if (!name || !out) return GXE_POINTER;
  NameKey key = MakeKey(name);
  std::unique_lock guard(m_lock);
  const tagGXVAL* stored = FindLocked(key);
  if (!stored) return GXE_VAL_NOTFOUND;
  if (!IsHeavy(*stored)) return CopyValue(*stored, *out);
  const tagGXVAL found = *stored;  // stays alive while the list is pinned
  m_pins.fetch_add(1, std::memory_order_relaxed);
  guard.unlock();
  const HRESULT r = CopyValue(found, *out);
  m_pins.fetch_sub(1, std::memory_order_release);
  return r;
}

HRESULT GXValList::GetValByRef(const char* name, tagGXVAL* out) {
  if (!name || !out) return GXE_POINTER;
  NameKey key = MakeKey(name);
  std::lock_guard guard(m_lock);
  const tagGXVAL* stored = FindLocked(key);
  if (!stored) return GXE_VAL_NOTFOUND;
  *out = *stored;
  return GX_OK;
}

HRESULT GXValList::Store(const NameKey& key, OwnedValue& value) {
  try {
    std::lock_guard guard(m_lock);
    size_t i = m_table.Find(key);
    if (i != ValueTable::npos) {
      m_table.Swap(i, value);  // the caller frees the old value after the lock is released
    } else {
      m_table.Insert(key, std::move(value));
    }
    return GX_OK;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
}

// A small copy is made under the lock: a replaced text that has room takes
// the new one in place, and only a new name costs an entry. A heavy value is
// copied before the lock is taken.
HRESULT GXValList::SetVal(const char* name, const tagGXVAL* value) {
  if (!name || !value) return GXE_POINTER;
  NameKey key = MakeKey(name);
  if (NameTooLong(key)) return GXE_VAL_INVALID;
  if (IsHeavy(*value)) {
    OwnedValue copy;
    if (HRESULT r = CopyValue(*value, copy.get())) return r;
    HRESULT r = Store(key, copy);  // copy now holds the value replaced, if any
    Discard(copy);
    return r;
  }
  OwnedValue old;  // freed after the lock is released
  HRESULT r;
  try {
    std::lock_guard guard(m_lock);
    size_t i = m_table.Find(key);
    if (i != ValueTable::npos) {
      r = m_table.Assign(i, *value, old);
    } else {
      OwnedValue copy;
      r = CopyValue(*value, copy.get());
      if (r == GX_OK) m_table.Insert(key, std::move(copy));
    }
  } catch (const std::bad_alloc&) {
    r = GXE_OUTOFMEMORY;
  }
  Discard(old);
  return r;
}

HRESULT GXValList::SetValByRef(const char* name, tagGXVAL* value) {
  if (!name || !value) return GXE_POINTER;
  NameKey key = MakeKey(name);
  if (NameTooLong(key)) return GXE_VAL_INVALID;
  tagGXVAL original = *value;
  OwnedValue taken;
  if (HRESULT r = TakeValue(*value, taken.get())) return r;
  HRESULT r = Store(key, taken);  // on success taken holds the value replaced
  if (r) {
    // Hand the value back as it came; a copy made of borrowed text is freed.
    if (!(original.vt & GXVT_BYREF)) taken.get() = tagGXVAL{};
    *value = original;
  }
  Discard(taken);
  return r;
}

HRESULT GXValList::SetTexts(const GXNamedText* texts, size_t count) {
  if (count && !texts) return GXE_POINTER;
  HRESULT first = GX_OK;
  for (size_t done = 0; done < count; done += kTextChunk) {
    HRESULT r = SetTextChunk(texts + done, std::min(kTextChunk, count - done));
    if (r != GX_OK && first == GX_OK) first = r;
  }
  return first;
}

// Names and texts are copied before the lock is taken; under it each goes
// in as Exchange puts it, and what they replaced is freed after it.
HRESULT GXValList::SetTextChunk(const GXNamedText* texts, size_t count) {
  struct Prepared {
    std::string name;
    size_t hash;
    OwnedValue value;
    size_t textCapacity;  // bytes of the text's copy, its zero included
  };
  // Only the items made are constructed and destroyed.
  struct Items {
    alignas(Prepared) unsigned char bytes[kTextChunk * sizeof(Prepared)];
    size_t made = 0;
    Prepared& operator[](size_t i) { return reinterpret_cast<Prepared*>(bytes)[i]; }
    Prepared& Make() { return *new (bytes + made++ * sizeof(Prepared)) Prepared(); }
    ~Items() {
      for (size_t i = 0; i < made; ++i) (*this)[i].~Prepared();
    }
  } items;
  HRESULT first = GX_OK;
  auto fail = [&first](HRESULT r) {
    if (first == GX_OK) first = r;
  };
  try {
    for (size_t i = 0; i < count; ++i) {
      const GXNamedText& t = texts[i];
      if ((!t.name && t.nameLength) || (!t.text && t.textLength)) {
        fail(GXE_POINTER);
        continue;
      }
      std::string_view name(t.name, t.nameLength);
      name = name.substr(0, name.find('\0'));
      if (name.size() > GX_VALNAME_MAX) {
        fail(GXE_VAL_INVALID);
        continue;
      }
      std::string_view text(t.text, t.textLength);
      text = text.substr(0, text.find('\0'));
      Prepared& item = items.Make();
      item.name.assign(name);
      item.hash = HashName(name);
      char* copy = new char[text.size() + 1];
      if (!text.empty()) std::memcpy(copy, text.data(), text.size());
      copy[text.size()] = '\0';
      tagGXVAL v{};
      v.vt = GXVT_STR;
      v.pstrVal = copy;
      item.value = OwnedValue(v);
      item.textCapacity = text.size() + 1;
    }
    std::lock_guard guard(m_lock);
    m_table.Reserve(items.made);  // all or nothing: after it no Exchange fails
    for (size_t i = 0; i < items.made; ++i)
      m_table.ExchangeReserved(std::move(items[i].name), items[i].hash, items[i].value, items[i].textCapacity);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;  // nothing stored; the copies made are freed with items
  }
  for (size_t i = 0; i < items.made; ++i) Discard(items[i].value);  // what was replaced
  return first;
}

HRESULT GXValList::RemoveVal(const char* name) {
  if (!name) return GXE_POINTER;
  NameKey key = MakeKey(name);
  OwnedValue removed;  // freed after the lock is released
  {
    std::lock_guard guard(m_lock);
    size_t index;
    if (!m_table.Remove(key, removed, index)) return GXE_VAL_NOTFOUND;
    if (index < m_position) --m_position;  // the enumeration neither skips nor repeats
  }
  Discard(removed);
  return GX_OK;
}

HRESULT GXValList::MarshalSize(unsigned long* size) {
  if (!size) return GXE_POINTER;
  uint64_t needed;
  std::lock_guard guard(m_lock);
  if (HRESULT r = MarshalledSize(m_table, needed)) return r;
  *size = needed;
  return GX_OK;
}

HRESULT GXValList::Marshal(uint8_t* out, unsigned long size) {
  uint64_t needed;
  std::lock_guard guard(m_lock);
  if (HRESULT r = MarshalledSize(m_table, needed)) return r;
  if (needed == 0) return GX_OK;
  if (needed > size) return GXE_VAL_TOOSMALL;
  if (!out) return GXE_POINTER;
  WriteMarshalled(m_table, out, needed);
  return GX_OK;
}

HRESULT GXValList::MarshalInto(uint8_t* out, unsigned long room, unsigned long* written) {
  uint64_t needed;
  std::lock_guard guard(m_lock);
  if (HRESULT r = MarshalledSize(m_table, needed)) return r;
  if (needed > room) return GXE_VAL_TOOSMALL;
  if (needed != 0 && !out) return GXE_POINTER;
  if (needed != 0) WriteMarshalled(m_table, out, needed);
  *written = needed;
  return GX_OK;
}

HRESULT GXValList::Unmarshal(const uint8_t* in, unsigned long size) {
  if (size == 0) return GX_OK;
  if (!in) return GXE_POINTER;
  ValueTable parsed;  // after the merge: the values it replaced, freed after the lock is released
  if (HRESULT r = ParseMarshalled(in, size, parsed)) return r;
  HRESULT r = GX_OK;
  try {
    std::lock_guard guard(m_lock);
    if (m_table.size() == 0) {
      m_table.swap(parsed);
    } else {
      m_table.MergeFrom(parsed);  // all or nothing: it fails only before changing anything
    }
  } catch (const std::bad_alloc&) {
    r = GXE_OUTOFMEMORY;
  }
  Discard(parsed);
  return r;
}

// The buffer is asked for its size and address before the list's lock is
// taken, so a buffer object never runs under it.
HRESULT GXValList::MarshalBuffer(IGXBuffer* buffer, unsigned long offset) {
  if (!buffer) return GXE_POINTER;
  unsigned long size = buffer->GetSize();
  uint8_t* bytes = buffer->GetAddress();
  if (offset > size) return GXE_VAL_TOOSMALL;
  return Marshal(bytes ? bytes + offset : nullptr, size - offset);
}

HRESULT GXValList::UnmarshalBuffer(IGXBuffer* buffer, unsigned long offset) {
  if (!buffer) return GXE_POINTER;
  unsigned long size = buffer->GetSize();
  const uint8_t* bytes = buffer->GetAddress();
  if (offset > size) return GXE_VAL_INVALID;
  return Unmarshal(bytes ? bytes + offset : nullptr, size - offset);
}

}  // namespace gx::values

IGXValList* GXCreateValList() {
  return new (std::nothrow) gx::values::GXValList();
}

HRESULT GXMarshalValList(IGXValList* list, uint8_t* out, unsigned long room, unsigned long* written) {
  if (!list || !written) return GXE_POINTER;
  // The library's own list, told by its exact type (GXValList is final).
  if (typeid(*list) == typeid(gx::values::GXValList))
    return static_cast<gx::values::GXValList*>(list)->MarshalInto(out, room, written);
  IGXMarshal* m = nullptr;  // another list: through its IGXMarshal, when it has one
  if (list->QueryInterface(IID_IGXMarshal, reinterpret_cast<void**>(&m)) != GX_OK || !m) return GXE_NOINTERFACE;
  unsigned long size = 0;
  HRESULT r = m->MarshalSize(&size);
  if (r == GX_OK) r = size > room ? GXE_VAL_TOOSMALL : m->Marshal(out, size);
  m->Release();
  if (r == GX_OK) *written = size;
  return r;
}
