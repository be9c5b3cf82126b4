/*
 * Turns a failed Oracle call into one log record and, when an error object is given, one entry on
 * its chain, using the bare label, the library's text or a fixed no-text message.
 */
#include "orcl2_error.h"

#include <string>

#include "gx/eventlog.h"
#include "gx/log_args.h"
#include "orcl2_module.h"

long DSORCL2LogError(GXORCL2Module* module, cda_def* lda, void* hda, cda_def* cursor, const char* label,
                     GXJDBCDataError* error) {
  if (!module) return GX_ORCL2_LOGGED;
  const char* what = label ? label : "";
  GXPtr<IGXEventLog> log = module->EventLog();
  if (!lda || !hda) {
    GXLogMsg(log.get(), module->MsgDB(), GXM_ORCL2_RECORD, 2, 1, what);
    if (error) error->SetNextError(2, nullptr, GXMsgText(module->MsgDB(), GXM_ORCL2_RECORD, what).c_str(), 0);
    return GX_ORCL2_LOGGED;
  }
  // The cursor's code wins over the login's, so a failed cursor has to be logged before it is
  // closed. The login area is still needed, as oerhms looks the text up through it.
  const int16_t code = static_cast<int16_t>(cursor ? cursor->rc : lda->rc);
  char text[512] = "";
  if (oerhms(lda, code, text, sizeof text) <= 0) {
    GXLogMsg(log.get(), module->MsgDB(), GXM_ORCL2_NOTEXT, 2, 1);
    if (error) error->SetNextError(2, nullptr, GXMsgText(module->MsgDB(), GXM_ORCL2_NOTEXT).c_str(), 0);
    return GX_ORCL2_LOGGED;
  }
  const std::string line = std::string(what) + ": " + text;
  GXLogMsg(log.get(), module->MsgDB(), GXM_ORCL2_RECORD, 2, 1, line);
  if (error) error->SetNextError(2, nullptr, line.c_str(), code);
  return GX_ORCL2_LOGGED;
}

long ORCLSetConnectOptions(GXORCL2Module* module, cda_def* lda, void* hda) {
  if (ocon(lda) != 0) DSORCL2LogError(module, lda, hda, nullptr, "ORCLSetConnectOptions AutoCommit On", nullptr);
  return 0;
}
