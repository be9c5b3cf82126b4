// The state tree (libstatetree, "IID_IGXModuleState2"): named, hierarchical
// state of applications, each state a handle on one node of the
// synchroniser's tree (gx/dsync.h), its contents the node's value list.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "gx/dsync.h"
#include "gx/enum_object.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"

// {5C888365-F32F-136F-E5C8-0800208055C0}: libstatetree.
inline constexpr GUID CLSID_GXModuleState2_Basic =
    GX_GUID(0x5C888365, 0xF32F, 0x136F, 0xE5, 0xC8, 0x08, 0x00, 0x20, 0x80, 0x55, 0xC0);

inline constexpr char GX_MODULESTATE2_NAME[] = "IID_IGXModuleState2";

// State flags (GetStateTree and the child-creating calls).
enum : unsigned long {
  GXSTATE_LOCAL = 1,               // kept by this engine only; wins over CLUSTER
  GXSTATE_CLUSTER = 2,
  GXSTATE_DISTRIB = 4,             // the location when neither of the two is set
  GXSTATE_PERSISTENT = 8,
  GXSTATE_TIMEOUT_ABSOLUTE = 16,   // the time-out is an absolute expiry time
  GXSTATE_TIMEOUT_CREATE = 32,     // expires the time-out after its creation
};

// The string value of a node's data naming the application event its
// callback triggers; callers never see it in the contents they read.
inline constexpr char GX_STATE_CB_AE_KEY[] = "GX_STATE_CB_AE_KEY";

// Codes and message ids of "gxstate" (facility 0x25).
constexpr HRESULT GXE_STATE_NODSYNC = 0x80250001;     // no synchroniser module
constexpr HRESULT GXE_STATE_NOROOT = 0x80250002;      // the synchroniser has no root node
constexpr HRESULT GXE_STATE_NOTREE = 0x80250003;      // a tree neither found nor created
constexpr HRESULT GXE_STATE_NOCHILD = 0x80250005;     // a child not created
constexpr HRESULT GXE_STATE_NOTRIGGER = 0x80250006;   // the application event not triggered
constexpr HRESULT GXE_STATE_NOEVENTKEY = 0x80250007;  // a callback without GX_STATE_CB_AE_KEY

// Names and event names are at most this many characters (a longer one is
// refused with GXE_POINTER, never cut short).
constexpr size_t GXSTATE_NAME_MAX = 99;

// Copies at most length - 1 characters of `text` and a terminator (the
// state's and session's names). A null buffer or length 0: GXE_POINTER.
inline HRESULT GXCopyNameOut(const std::string& text, char* buffer, unsigned long length) {
  if (!buffer || length == 0) return GXE_POINTER;
  const size_t copied = text.size() < length - 1 ? text.size() : length - 1;
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return 0;
}

// The text value `key` of `list` when it fits the 100-byte buffers names
// are read into (at most GXSTATE_NAME_MAX characters); false otherwise.
inline bool GXHiddenName(IGXValList* list, const char* key, std::string* out) {
  const char* text = nullptr;
  if (!list || GXGetValListString(list, key, &text) != 0 || !text || std::strlen(text) > GXSTATE_NAME_MAX)
    return false;
  *out = text;
  return true;
}

// A handle's look-up of its application event, once: the hidden `key` of
// `list` into *event, and *lookedUp set.
inline void GXLookUpHidden(IGXValList* list, const char* key, std::optional<std::string>* event, bool* lookedUp) {
  if (*lookedUp) return;
  std::string text;
  if (GXHiddenName(list, key, &text))
    *event = text;
  else
    event->reset();
  *lookedUp = true;
}

// A handle's read of its contents: `read` (taken over; null: a new empty
// list) without the hidden `key`, whose value the first look-up keeps.
// Null when no list could be made.
inline IGXValList* GXContentsWithoutKey(IGXValList* read, const char* key, std::optional<std::string>* event,
                                        bool* lookedUp) {
  if (!read) return GXCreateValList();
  GXLookUpHidden(read, key, event, lookedUp);
  read->RemoveVal(key);
  return read;
}

// Calls `call` with the IGXLock that `object` answers (a handle forwards
// its lock calls so); the look-up's failure is returned unchanged, an empty
// answer gives 0.
template <class Call>
HRESULT GXForwardLock(IGXObject* object, Call call) {
  IGXLock* lock = nullptr;
  HRESULT hr = object->QueryInterface(IID_IGXLock, reinterpret_cast<void**>(&lock));
  if (hr != 0 || !lock) return hr;
  hr = call(lock);
  lock->Release();
  return hr;
}

// The synchroniser options of state flags: one location, then persistence
// and the two time-out kinds; other bits are dropped.
constexpr uint16_t GXStateFlagsToOptions(unsigned long flags) {
  uint16_t options = (flags & GXSTATE_LOCAL)     ? GXDSYNC_OPT_LOCAL
                     : (flags & GXSTATE_CLUSTER) ? GXDSYNC_OPT_CLUSTER
                                                 : GXDSYNC_OPT_DISTRIB;
  if (flags & GXSTATE_PERSISTENT) options |= GXDSYNC_OPT_PERSISTENT;
  if (flags & GXSTATE_TIMEOUT_ABSOLUTE) options |= GXDSYNC_OPT_TIMEOUT_ABSOLUTE;
  if (flags & GXSTATE_TIMEOUT_CREATE) options |= GXDSYNC_OPT_TIMEOUT_CREATE;
  return options;
}

// The state flags of synchroniser options.
constexpr unsigned long GXStateOptionsToFlags(unsigned long options) {
  unsigned long flags = (options & GXDSYNC_OPT_LOCAL)     ? GXSTATE_LOCAL
                        : (options & GXDSYNC_OPT_CLUSTER) ? GXSTATE_CLUSTER
                                                          : GXSTATE_DISTRIB;
  if (options & GXDSYNC_OPT_PERSISTENT) flags |= GXSTATE_PERSISTENT;
  if (options & GXDSYNC_OPT_TIMEOUT_ABSOLUTE) flags |= GXSTATE_TIMEOUT_ABSOLUTE;
  if (options & GXDSYNC_OPT_TIMEOUT_CREATE) flags |= GXSTATE_TIMEOUT_CREATE;
  return flags;
}

// A handle on one state node. Each handle caches the last contents read or
// set; one thread uses a handle at a time. It also answers IGXLock, which
// forwards to the node's lock.
struct IGXState2 : IGXObject {
  // The node's values without the hidden key; the handle keeps the same
  // list, and SaveState writes what the caller changed in it.
  virtual HRESULT GetStateContents(IGXValList** out) = 0;
  // Caches the list (null empties the cache); nothing is written.
  virtual HRESULT SetStateContents(IGXValList* list) = 0;
  // Replaces the node's data with the cached list (nothing cached: nothing written).
  virtual HRESULT SaveState(unsigned long unused) = 0;
  virtual HRESULT GetStateChild(const char* name, IGXState2** out) = 0;
  virtual HRESULT CreateStateChild(const char* name, unsigned long timeout, unsigned long flags,
                                   IGXState2** out) = 0;
  // Removes the child of that name, or this state's own node (null name).
  virtual HRESULT DeleteStateChild(const char* name) = 0;
  // Not provided: GXE_NOTAVAILABLE.
  virtual HRESULT EnumStateChildren(IGXEnumObject** out) = 0;
  virtual HRESULT GetStateTimeout(unsigned long* out) = 0;
  virtual HRESULT GetStateFlags(unsigned long* out) = 0;
  // At most length - 1 characters of the name and a terminator.
  virtual HRESULT GetStateName(char* buffer, unsigned long length) = 0;
  virtual HRESULT GetStateChildCount(unsigned long flags, unsigned long* out) = 0;
  // A child whose callback (cbWhenFlag: GXDSYNC_CB_WHEN_*) triggers the
  // application event `eventName`.
  virtual HRESULT CreateStateChildWithCB(const char* name, unsigned long timeout, unsigned long flags,
                                         char* eventName, unsigned long cbWhenFlag, IGXState2** out) = 0;
  // A child with its first data and the callback service of that context name.
  virtual HRESULT CreateStateChildWithCBService(const char* name, unsigned long timeout, unsigned long flags,
                                                IGXValList* data, char* service, unsigned long cbWhenFlag,
                                                IGXState2** out) = 0;

 protected:
  ~IGXState2() = default;
};

struct IGXModuleState2 : IGXModule {
  // The top-level state `name`, made with `flags` when it does not exist.
  virtual HRESULT GetStateTree(const char* name, unsigned long flags, IGXState2** out) = 0;

 protected:
  ~IGXModuleState2() = default;
};
