// GXAppEventObj: an application event (name, attributes, ordered actions)
// and its marshalled form, in which events travel between engines:
//   name with its terminating zero, n + 1 bytes
//   attribute length L:u32, then L bytes of the attribute list's own form
//   the action list (ae_action_list.h) to the end
// Numbers are big-endian. An event without a name, attributes or actions
// cannot be marshalled.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "ae_action_list.h"
#include "gx/appevents.h"
#include "gx/basic.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "val_list_copy.h"

class GXAppEventObj final : public IGXAppEventObj, public IGXMarshal {
 public:
  // An event with no name, an empty attribute list and no actions, to be
  // unmarshalled into; null when memory runs out.
  static GXAppEventObj* CreateEmpty();
  // An event of that name with an empty attribute list and no actions.
  static GXAppEventObj* Create(const char* name);
  // A new event unmarshalled from the bytes; on failure the result of
  // Unmarshal and a null *out.
  static HRESULT UnmarshalFrom(const uint8_t* in, unsigned long size, GXAppEventObj** out);

  // A copy: the same name, a clone of the attributes and of every action.
  HRESULT Copy(GXAppEventObj** out);
  // The name, or null for an event made empty.
  const char* Name() const { return m_hasName ? m_name.c_str() : nullptr; }

  // IUnknown: IGXObject, IGXAppEventObj and IGXMarshal.
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  // IGXAppEventObj
  HRESULT GetName(char* buffer, unsigned long size) override;
  HRESULT GetAttributes(IGXValList** out) override;
  HRESULT SetAttributes(IGXValList* list) override;
  HRESULT AddAction(IGXValList* action) override;
  HRESULT EnumActions(IGXEnumObject** out) override;
  HRESULT DeleteActions() override;

  // IGXMarshal. Unmarshal drops what the event holds first; malformed input
  // gives GXE_NOTAVAILABLE and leaves the event with no name, attributes or
  // actions.
  HRESULT MarshalSize(unsigned long* size) override;
  HRESULT Marshal(uint8_t* out, unsigned long size) override;
  HRESULT Unmarshal(const uint8_t* in, unsigned long size) override;
  HRESULT MarshalBuffer(IGXBuffer* buffer, unsigned long offset) override;    // not supported
  HRESULT UnmarshalBuffer(IGXBuffer* buffer, unsigned long offset) override;  // not supported

 private:
  GXAppEventObj() = default;
  ~GXAppEventObj();

  // What the event holds, taken under the lock so that a call that swaps
  // one of them never frees it under another call's feet.
  struct Parts {
    GXAEHeldList attributes;
    GXAEActionList* actions = nullptr;  // one reference of the caller's
    unsigned long nameSize = 0;         // with the terminator; 0: no name
    Parts() = default;
    Parts(Parts&& o) noexcept
        : attributes(std::move(o.attributes)), actions(std::exchange(o.actions, nullptr)), nameSize(o.nameSize) {}
    Parts& operator=(Parts&& o) noexcept {
      std::swap(attributes, o.attributes);
      std::swap(actions, o.actions);
      nameSize = o.nameSize;
      return *this;
    }
    ~Parts() { if (actions) actions->Release(); }
  };
  // Also copies the name with its terminator into `name` when it fits in `room`.
  Parts Take(uint8_t* name = nullptr, unsigned long room = 0);
  // Reads the marshalled form into the parts given; the result of Unmarshal.
  static HRESULT Read(const uint8_t* in, unsigned long size, std::string& name, GXAEHeldList& attributes,
                      GXAEActionList*& actions);

  GXBasic m_ref;
  std::string m_name;
  bool m_hasName = false;
  std::mutex m_mutex;  // guards the two pointers below, never held across a call into them
  GXAEHeldList m_attributes;
  GXAEActionList* m_actions = nullptr;  // owned; created by the first AddAction
};
