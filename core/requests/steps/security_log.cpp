/*
 * Writes one message by finding the national-language module, then the message database for the
 * id's facility, then the event log.
 */
#include "security_log.h"

#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"

namespace {
constexpr char kEventLogName[] = "IID_IGXEventLog";
constexpr char kNLSName[] = "IID_IGXModuleNLS";
}  // namespace

void LogMsg(IGXContext* context, unsigned long id, const char* text) {
  GXPtr<IGXModuleNLS> nls;
  if (GXContextGetObject(context, kNLSName, IID_IGXModuleNLS, nls.put_void()) != GX_OK || !nls) return;
  GXPtr<IGXMsgDB> database;
  // Bits 16 to 26 of the id select the facility: 0x00230007 gives 0x23.
  if (nls->GetMsgDB((id >> 16) & 0x7FF, database.put()) != GX_OK || !database) return;
  GXPtr<IGXEventLog> log;
  GXContextGetObject(context, kEventLogName, IID_IGXEventLog, log.put_void());
  GXLogMsg(log.get(), database.get(), id, GX_SEV_INFO, 1, text ? text : "");
}
