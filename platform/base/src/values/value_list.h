// GXValList: the base library's value list, answering IGXValList and
// IGXMarshal. One lock (list_lock.h) guards a list, held for a lookup and
// small copies only. No foreign object runs under it: a replaced or removed value (which
// may release an object) is freed after it is released, and the heavy
// values (objects, large byte blocks) are copied in and out without it:
// a reader pins the list while it copies a heavy value it found, and a
// writer frees a heavy value it replaced only once no reader is pinned.
// Incoming marshalled bytes are parsed before the lock is taken.
#pragma once

#include <atomic>
#include <mutex>

#include "gx/basic.h"
#include "gx/object.h"
#include "gx/recycled.h"
#include "gx/value.h"
#include "list_lock.h"
#include "value_table.h"

// Internal to libgxbase: hidden, so calls between its files bind directly.
#pragma GCC visibility push(hidden)

namespace gx::values {

class GXValList final : public IGXValList, public IGXMarshal, public GXRecycled<GXValList> {
 public:
  GXValList() = default;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  // IGXValList
  HRESULT ResetPosition() override;
  HRESULT GetNextKey(char* name, unsigned long size) override;
  unsigned long GetCount() override;
  HRESULT GetVal(const char* name, tagGXVAL* out) override;
  HRESULT GetValByRef(const char* name, tagGXVAL* out) override;
  HRESULT SetVal(const char* name, const tagGXVAL* value) override;
  HRESULT SetValByRef(const char* name, tagGXVAL* value) override;
  HRESULT RemoveVal(const char* name) override;
  // GXSetValListStrings: the texts are copied and indexed before the lock is
  // taken, and merged under it in one go.
  HRESULT SetTexts(const GXNamedText* texts, size_t count);

  // IGXMarshal: the form is described in marshal_codec.cpp. Unmarshal merges:
  // values read replace same-named ones in place and new names follow the
  // existing ones; a refused input leaves the list unchanged.
  HRESULT MarshalSize(unsigned long* size) override;
  HRESULT Marshal(uint8_t* out, unsigned long size) override;
  HRESULT Unmarshal(const uint8_t* in, unsigned long size) override;
  HRESULT MarshalBuffer(IGXBuffer* buffer, unsigned long offset) override;
  HRESULT UnmarshalBuffer(IGXBuffer* buffer, unsigned long offset) override;
  // GXMarshalValList: the form written in one pass, its length reported.
  HRESULT MarshalInto(uint8_t* out, unsigned long room, unsigned long* written);

 private:
  ~GXValList() = default;

  // Stores the value under the name and hands back in value what it
  // replaced, so that the caller frees that outside the lock; on failure
  // value is left as it was.
  HRESULT Store(const NameKey& key, OwnedValue& value);
  const tagGXVAL* FindLocked(const NameKey& key) const;
  // Frees a value taken out of the list, after every reader copying a heavy
  // value it found has done so.
  void Discard(OwnedValue& value) {
    if (OwnsPayload(value.get())) DiscardOwned(value);  // most replaced values own nothing
  }
  void DiscardOwned(OwnedValue& value);
  void Discard(ValueTable& values);
  static constexpr size_t kTextChunk = 32;  // texts copied ahead of one locking
  HRESULT SetTextChunk(const GXNamedText* texts, size_t count);

  GXBasic m_ref;
  ListLock m_lock;
  std::atomic<unsigned> m_pins{0};  // readers copying a heavy value outside the lock
  ValueTable m_table;
  size_t m_position = 0;  // next entry GetNextKey gives
};

}  // namespace gx::values

#pragma GCC visibility pop
