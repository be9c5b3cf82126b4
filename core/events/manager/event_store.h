// Event definitions in the configuration directory, below EVENTS2:
//   EVENTS2\<event>     Enable, ActionMode, Time, ActionCount
//   EVENTS2\<event>\<i> Sequence (from 1), NewReq, ServletReq, MailFile,
//                       SenderAddr, MailHost, ToList (the MailTo entry)
#pragma once

#include <string>

#include "event_el.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/msgdb.h"

namespace gx::ae2 {

// One value as the directory holds it.
struct StoredValue {
  bool present = false;
  unsigned long type = 0;
  uint32_t number = 0;  // type 4
  std::string text;     // type 1
};

// Reads a value of any size (read again at the size the key reports when the
// first buffer is too small). Absent: 0 and present false; other failures
// of the key are returned.
HRESULT GXAEGdsKey(IGXGDSKey* key, const char* name, StoredValue* out);

struct StoreLog {
  IGXEventLog* log;
  IGXMsgDB* msgDB;
};

// Loads the stored event: 0 and *out, or the id that was logged (the event
// is then not loaded).
HRESULT GXAELoadEvent(IGXGDSKey* events, const char* name, const StoreLog& log, EventRef* out);

// Writes a checked definition below EVENTS2\<name>: GXE_AE2_KEYCREATE when
// the event's key cannot be made, else the first failed write.
HRESULT GXAEStoreEvent(IGXGDSKey* events, const EventEl& event);

}  // namespace gx::ae2
