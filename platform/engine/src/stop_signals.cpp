#include "stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "engine_messages.h"
#include "gx/engine_stop.h"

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
  g_exitStatus.store(status);
  kill(getpid(), SIGTERM);
}

}  // namespace

void InstallStopRequestHandler() { GXSetEngineStopHandler(&AskForStop); }

int RequestedExitStatus() { return g_exitStatus.load(); }

void BlockStopSignals() {
  sigset_t set = EngineSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int PendingStopSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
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
