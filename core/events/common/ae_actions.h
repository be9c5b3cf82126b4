// What the actions of both event generations share: event names, the text
// of a request action taken apart and run, and a mail file sent through the
// mailbox module. Each generation passes its own codes.
#pragma once

#include <string>

#include "gx/context.h"
#include "gx/eventlog.h"
#include "gx/mailbox.h"
#include "gx/msgdb.h"
#include "gx/order.h"
#include "gx/types.h"
#include "gx/value.h"

namespace gx::ae {

// Event names name configuration keys: 1 to GXAE_NAME_STORED bytes, no '\',
// '/' or control character.
bool GXAEValidName(const char* name);
// The name as a log may show it: cut to 200 bytes, control characters as '?'.
std::string GXAEShownName(const char* name);

// A NewReq text ("GUIDGX-" + what it names + optional "?name=value&...")
// taken apart: the AppLogic's name or braced class id, and its query pairs.
struct RequestText {
  std::string target;
  bool byId = false;  // target is a braced class id, read into `id`
  GUID id{};
  bool hasQuery = false;
  std::string query;
  void Split(const std::string& newReq);
};

// Adds the name=value pairs of `query` (joined by '&') to the input,
// skipping names it holds already (a name without '=' gets the empty text);
// false when a pair has no name (the others are still added).
bool AddQueryPairs(const std::string& query, IGXValList* input);

// Runs the request on the main engine: waited (its result), or started with
// its order handed to `slot` (or released). A class id runs only when the
// class table lists it, by the name it gives (GXE_GDS_NOTFOUND otherwise).
HRESULT RunRequest(IGXContext* context, const RequestText& request, IGXValList* input, bool wait,
                   IGXOrder** slot);
// The same for a class id text or an AppLogic name already resolved.
HRESULT RunRequest(IGXContext* context, const char* classIdOrName, IGXValList* input, bool wait,
                   IGXOrder** slot);

// Opens `file` for reading below the directory `dir` only: a relative name
// beneath it (no "..", no link leading out), or an absolute one inside it; a
// regular file, the last part not a link. -1 when refused.
int OpenBeneath(const std::string& dir, const std::string& file);

// The codes of a mail action (each logged with the event name).
struct MailCodes {
  HRESULT recipients;  // more than 1024 recipients (logged; the rest dropped)
  HRESULT mailbox, open, send;
  HRESULT file, read;  // logged with the path before the name
};

struct MailJob {
  const char* event;  // the event's name, for the log
  std::string host, sender, recipients, file;
};

// Reads the mail file below `mailPath` (at most 16 MiB) and sends it to the
// recipients (commas between them, blanks around each dropped, empty ones
// skipped, at most 1024).
HRESULT SendMail(const MailJob& job, const std::string& mailPath, IGXModuleMailbox* mailboxes,
                 const MailCodes& codes, IGXEventLog* log, IGXMsgDB* msgDB);

}  // namespace gx::ae
