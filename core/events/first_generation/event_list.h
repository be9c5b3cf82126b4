// First-generation event lists: their check and their form below EVENTS,
//   EVENTS\<event>  Enable (number), Time, NewReq, MailFile, SenderAddr,
//                   MailHost, ToList (the MailTo entry), texts
#pragma once

#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace gx::ae1 {

// Checks the event list of `name` and makes the kept copy: Name, Enable, and
// the texts among Time and NewReq, and with a text MailFile the four mail
// entries. The first failure is logged with the name and returned.
HRESULT ValidateEvent(const char* name, IGXValList* event, IGXEventLog* log, IGXMsgDB* msgDB, IGXValList** kept);

// Reads EVENTS\<name> into a list (Name = the name; Enable 0 when absent);
// a value of the wrong type gives its code, logged.
HRESULT LoadEventList(IGXGDSKey* events, const char* name, IGXEventLog* log, IGXMsgDB* msgDB, IGXValList** out);

// Writes the kept list below EVENTS\<name>: GXE_AE1_KEYCREATE when the key
// cannot be made, else the first failed write.
HRESULT StoreEventList(IGXGDSKey* events, const char* name, IGXValList* kept);

// The number an entry holds (of any integer type), or false.
bool NumberOf(IGXValList* list, const char* name, int64_t* out);
// The text an entry holds, or null (the list keeps it).
const char* TextOf(IGXValList* list, const char* name);

}  // namespace gx::ae1
