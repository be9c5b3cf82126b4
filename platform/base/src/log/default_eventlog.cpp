// The process default event log: the log records go to when a caller has
// none of its own. The engine host sets it at start and flushes it at exit.
#include <mutex>

#include "gx/eventlog.h"

namespace {

struct DefaultLog {
  std::mutex mutex;
  IGXEventLog* log = nullptr;
};

DefaultLog& Default() {
  static DefaultLog* d = new DefaultLog;  // never destroyed: logging may go on during exit
  return *d;
}

}  // namespace

void GXSetDefaultEventLog(IGXEventLog* log) {
  if (log) log->AddRef();
  IGXEventLog* old = nullptr;
  {
    std::lock_guard lock(Default().mutex);
    old = Default().log;
    Default().log = log;
  }
  if (old) old->Release();
}

IGXEventLog* GXGetDefaultEventLog() {
  std::lock_guard lock(Default().mutex);
  if (Default().log) Default().log->AddRef();
  return Default().log;
}

HRESULT GXFlushEventLog() {
  IGXEventLog* log = GXGetDefaultEventLog();
  if (!log) return GX_OK;
  HRESULT hr = log->Flush();
  log->Release();
  return hr;
}
