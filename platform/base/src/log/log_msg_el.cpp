// GXLogMsgEL, the call every module logs through, and the per-thread switch
// that silences it.
#include <cstdio>
#include <new>
#include <string>

#include "gx/eventlog.h"
#include "gx/ptr.h"

namespace {

thread_local bool t_quiet = false;

// Without any log the text goes to the console, one line per record, as the
// command-line tools expect.
void WriteToConsole(const std::string& text) {
  std::string line = text;
  if (line.empty() || line.back() != '\n') line += '\n';
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

void GXLogMsgSwitchTL(unsigned long quiet) { t_quiet = quiet != 0; }

HRESULT GXLogMsgELVaArg(IGXEventLog* log, IGXMsgDB* database, unsigned long id, unsigned long severity,
                        unsigned long flag, va_list args) {
  if (t_quiet) return GX_OK;
  try {
    // The caller holds the log it names for the call: no count of a log
    // that every thread writes to is moved per record.
    GXPtr<IGXEventLog> fallback;
    IGXEventLog* target = log;
    if (!target) {
      fallback = GXPtr<IGXEventLog>::Adopt(GXGetDefaultEventLog());
      target = fallback.get();
    }
    // A record below the log's level costs no text: a cache hit's INFO
    // record is logged on every hit and written only when asked for.
    if (target && !target->WantsRecord(id, static_cast<long>(severity))) return GX_OK;
    std::string text = gx::FormatMessageById(database, id, gx::CollectMsgArgs(args));
    if (target)
      target->WriteRecord(id, static_cast<long>(severity), flag, text.c_str());
    else
      WriteToConsole(text);
  } catch (const std::bad_alloc&) {
    // Out of memory: the record is dropped rather than failing the caller.
  }
  return GX_OK;
}

HRESULT GXLogMsgEL(IGXEventLog* log, IGXMsgDB* database, unsigned long id, unsigned long severity,
                   unsigned long flag, ...) {
  va_list args;
  va_start(args, flag);
  GXLogMsgELVaArg(log, database, id, severity, flag, args);
  va_end(args);
  return GX_OK;
}
