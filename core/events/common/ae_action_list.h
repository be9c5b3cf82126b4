// GXAEActionList: the ordered actions of an event, each a value list held
// with one reference, and their marshalled form:
//   count:u32 then per action size:u32 and that many bytes of the action's
//   value list in its own marshalled form (numbers big-endian).
// A size of 0 stands for an action with nothing to marshal and is skipped
// when read; a count of 0 is refused (no event without actions is sent).
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "gx/basic.h"
#include "gx/enum_object.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "val_list_copy.h"

class GXAEActionList final {
 public:
  GXAEActionList() = default;
  GXAEActionList(const GXAEActionList&) = delete;
  GXAEActionList& operator=(const GXAEActionList&) = delete;

  unsigned long AddRef() { return m_ref.IncrRefCount(); }
  unsigned long Release();

  // Appends the action (a reference is taken); null: GXE_NOTAVAILABLE.
  HRESULT AddAction(IGXValList* action);
  unsigned long GetCount();
  // A new enumeration of the actions in order; null out: GXE_NOTAVAILABLE.
  HRESULT EnumActions(IGXEnumObject** out);

  HRESULT MarshalSize(unsigned long* size);
  // Writes the marshalled form into out, which holds `size` bytes.
  HRESULT Marshal(uint8_t* out, unsigned long size);
  // Drops the actions held and reads the list from exactly `size` bytes;
  // GXE_NOTAVAILABLE for malformed input (the list is then left empty).
  HRESULT Unmarshal(const uint8_t* in, unsigned long size);

  // A new list unmarshalled from the bytes; on failure GXE_NOTAVAILABLE and
  // a null *out.
  static HRESULT UnmarshalFrom(const uint8_t* in, unsigned long size, GXAEActionList** out);
  // A new list holding a copy of every action, in order.
  HRESULT Copy(GXAEActionList** out);

 private:
  ~GXAEActionList() = default;
  // Reads the marshalled form into `out`; the result of Unmarshal.
  static HRESULT Read(const uint8_t* in, unsigned long size, std::vector<GXAEHeldList>& out);

  GXBasic m_ref;
  std::mutex m_mutex;  // serialises enumeration, counting and marshalling
  std::vector<GXAEHeldList> m_actions;
};
