/*
 * Starts the Oracle client library and writes the driver's SQL trace. StartClient and BeforeCache
 * both go through one once-only call, so whichever runs first sets the library up and the other
 * finds it done, also when threads race. The constructor hands the base class the module's
 * surface, its specification and two starting values for the settings record.
 */
#include "orcl2_module.h"

#include <cstring>
#include <mutex>

#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/msgdb.h"
#include "gx/trans.h"
#include "gx/value.h"
#include "jdbc/common/db_helpers.h"
#include "orcl2_connection.h"

namespace {

// opinit once a process, threaded: connections are made and used from many
// request threads.
void StartClientLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { opinit(1); });
}

}  // namespace

GXORCL2Module::GXORCL2Module()
    : GXJDBCOneRecordModule(kOrcl2ModuleSurface, kOrcl2ModuleSpec, [](dad_config_params& record) {
        record.RSBufferMaxBuffSize = 0;  // until the first read (65536000 when none is configured)
        record.EnableSQLParser = 0;
      }) {}

HRESULT GXORCL2Module::StartClient(IGXContext*) {
  StartClientLibrary();
  ConnCache();
  return GX_OK;
}

void GXORCL2Module::BeforeCache() { StartClientLibrary(); }

// --- Logging ------------------------------------------------------------------

void GXORCL2Module::TraceSql(const char* function, const char* sql, const char* extra) {
  // Tested first, so that with tracing off a statement pays for neither the transaction id nor the
  // copies of its text.
  if (!Config().SQLDebugMsgs) return;
  char tid[32] = "";
  if (GXPtr<IGXContext> context = Context()) GXGetCurrentTxnTid(context.get(), tid, sizeof tid);
  std::string text = std::string(GXTraceSQLText(sql)).substr(0, 1023);
  std::string line = std::string("TID=") + tid + " SQL=" + text;
  if (extra) line += std::string(", OS=") + GXTraceSQLText(extra);
  GXLogMsgEL(EventLog().get(), MsgDB(), GXM_ORCL2_SQLTRACE, 1, 1, GX_MSGARG_STRING, function, GX_MSGARG_STRING,
             line.c_str(), GX_MSGARG_END);
}
