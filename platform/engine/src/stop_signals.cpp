/*
 * Turns process signals into results the main thread picks up, and installs two hooks that other
 * code can call. A module's stop request takes the same path as an outside SIGTERM: the status is
 * stored, the process signals itself, a wait or poll returns that signal, and the stored status is
 * read afterwards. The reload hook works on a context shared under a mutex, so it can run while
 * that context is being replaced.
 */
#include "stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "engine_messages.h"
#include "gx/admin.h"
#include "gx/admin_wire.h"
#include "gx/context.h"
#include "gx/engine_stop.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace gx::engine {
namespace {

// The signals the main thread takes synchronously: the stop signals and SIGHUP.
sigset_t EngineSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

std::atomic<int> g_exitStatus{0};

void AskForStop(int status) {
  EngineLog(MSG_STOP_ASKED, GX_SEV_ERROR, status);
  // Stored before the signal is raised, so the thread that wakes on SIGTERM already reads this
  // status.
  g_exitStatus.store(status);
  kill(getpid(), SIGTERM);
}

std::mutex g_reinitMutex;
GXPtr<IGXContext> g_reinitContext;

HRESULT ReinitModule(const char* name) {
  GXPtr<IGXContext> context;
  {
    // The lock covers only the pointer copy. The local reference then keeps the context alive
    // through the reload, even if the handler is removed meanwhile.
    std::lock_guard<std::mutex> hold(g_reinitMutex);
    context = g_reinitContext;
  }
  if (!context) return GXE_NOTAVAILABLE;
  GXPtr<IGXObject> object;
  HRESULT hr = context->GetObject(name, 0, 0, 0, object.put(), 0);
  if (hr != GX_OK || !object) return hr != GX_OK ? hr : GXE_NOTAVAILABLE;
  GXPtr<IGXAdmin> admin = object.as<IGXAdmin>(IID_IGXAdmin);
  if (!admin) return GX_OK;
  auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!in || !out) return GXE_OUTOFMEMORY;
  GXSetValListInt(in.get(), GXADMIN_SPECCMD, GXADMIN_CMD_RELOAD);
  return admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr);
}

}  // namespace

void InstallReinitModuleHandler(IGXContext* context) {
  {
    std::lock_guard<std::mutex> hold(g_reinitMutex);
    g_reinitContext = GXPtr<IGXContext>::Share(context);
  }
  GXSetReinitModuleHandler(context ? &ReinitModule : nullptr);
}

void InstallStopRequestHandler() { GXSetEngineStopHandler(&AskForStop); }

int RequestedExitStatus() { return g_exitStatus.load(); }

void BlockStopSignals() {
  sigset_t set = EngineSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int PendingStopSignal() {
  // SIGHUP is left out of this set, so a pending one stays queued for WaitForStopSignal.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  // A zero timeout makes the call a poll: with nothing pending it returns -1, which becomes 0
  // below.
  const timespec now{0, 0};
  const int signal = sigtimedwait(&set, nullptr, &now);
  return signal > 0 ? signal : 0;
}

int WaitForStopSignal(const std::function<void()>& onHangup) {
  sigset_t set = EngineSignals();
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    if (signal != SIGHUP) return signal;
    if (onHangup) onHangup();
  }
}

}  // namespace gx::engine
