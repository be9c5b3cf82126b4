#include "stop_signals.h"

#include <pthread.h>
#include <signal.h>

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

}  // namespace

void BlockStopSignals() {
  sigset_t set = EngineSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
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
