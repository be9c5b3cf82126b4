// Checking an event definition before the event manager keeps it.
#pragma once

#include "app_event_obj.h"
#include "gx/eventlog.h"
#include "gx/msgdb.h"

// Checks the definition, stopping at the first fault, which is logged with
// the event's name through `log` and `database` and returned:
//   no attribute list: an empty one is used (0x80670024 logged, not a fault);
//   Enable, when present, the 32-bit number 0 or 1, else 0x80670011;
//   ActionMode, when present, the same, else 0x80670025;
//   Time, when present, a text that is a valid specification, else 0x80670013;
//   no actions: GXE_NOTAVAILABLE (not logged);
//   an action's NewReq, when present, a text that begins with GUIDGX- in any
//   case, else 0x8067001D; with a MailFile, SenderAddr, MailHost and MailTo
//   present, else 0x80670014.
// On success and when `cleaned` is not null, *cleaned is a new event of the
// same name holding only what the manager keeps: Enable (1 when absent),
// ActionMode and a text Time when given; per action the texts of NewReq and
// ServletReq and, when MailFile is a text, those of the four mail entries.
HRESULT GXAEValidateEvent(IGXAppEventObj* event, IGXEventLog* log, IGXMsgDB* database,
                          GXAppEventObj** cleaned);
