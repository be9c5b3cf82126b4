/*
 * Keeps one stop handler for the process and passes a requested status to it, or answers
 * GXE_NOTAVAILABLE while none is set.
 */
#include "gx/engine_stop.h"

#include <atomic>

#include "gx/results.h"

namespace {
std::atomic<GXEngineStopHandler> g_handler{nullptr};
}

void GXSetEngineStopHandler(GXEngineStopHandler handler) { g_handler.store(handler); }

HRESULT GXRequestEngineStop(int status) {
  // Loaded once, so the handler tested is the one called even if another thread replaces it
  // meanwhile.
  GXEngineStopHandler handler = g_handler.load();
  if (!handler) return GXE_NOTAVAILABLE;
  handler(status);
  return GX_OK;
}
