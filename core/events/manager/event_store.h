// Event definitions in the configuration directory, below EVENTS2:
//   EVENTS2\<event>     Enable, ActionMode, Time, ActionCount
//   EVENTS2\<event>\<i> Sequence (from 1), NewReq, ServletReq, MailFile,
//                       SenderAddr, MailHost, ToList (the MailTo entry)
#pragma once

#include <string>

#include "ae_gds.h"
#include "event_el.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/msgdb.h"

namespace gx::ae2 {

using gx::ae::GXAEGdsKey;
using gx::ae::StoredValue;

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
