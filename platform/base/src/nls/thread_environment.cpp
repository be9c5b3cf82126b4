// The process switch and which environment a thread works in: its own when
// one is attached, else the process default.
#include <atomic>
#include <mutex>

#include "gx/nls.h"
#include "gx/ptr.h"

namespace {

std::atomic<bool> g_international{false};

// The process default, guarded by its own mutex; read once per call.
std::mutex g_defaultMutex;
GXPtr<IGXNLSEnvironment> g_default;

// Released by the thread's exit.
thread_local GXPtr<IGXNLSEnvironment> t_environment;

}  // namespace

void GXSetInternational(bool on) { g_international.store(on, std::memory_order_release); }

bool GXIsInternational() { return g_international.load(std::memory_order_acquire); }

IGXNLSEnvironment* GXGetThreadNLSEnvironment() {
  if (!GXIsInternational()) return nullptr;
  if (t_environment) return GXPtr<IGXNLSEnvironment>(t_environment).detach();
  std::lock_guard<std::mutex> lock(g_defaultMutex);
  return GXPtr<IGXNLSEnvironment>(g_default).detach();
}

void GXSetThreadNLSEnvironment(IGXNLSEnvironment* environment) {
  t_environment = GXPtr<IGXNLSEnvironment>::Share(environment);
}

void GXSetDefaultNLSEnvironment(IGXNLSEnvironment* environment) {
  GXPtr<IGXNLSEnvironment> next = GXPtr<IGXNLSEnvironment>::Share(environment);
  {
    std::lock_guard<std::mutex> lock(g_defaultMutex);
    std::swap(g_default, next);
  }
  // The old default is released outside the lock.
}
