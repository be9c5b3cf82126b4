// Statuses injected by tests into the next call of a named kit operation.
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "test_control.h"
#include "txkit/test.h"

namespace txkit {
namespace {

// Lets tests steer the kit: statuses queued per operation name, a kill at a named point, hooks on
// page writes and syncs, and a reset of the storage state. The extern "C" functions arm these, and
// TakeInjected, CrashPoint, TestWriteFault and TestCountSync consult them, starting with an atomic
// load so that an unarmed check takes no lock.
struct Injections {
  std::mutex mutex;
  std::unordered_map<std::string, std::deque<encina_status_t>> pending;  // in order of injection
  std::atomic<int> count{0};
};

Injections& State() {
  static Injections* state = new Injections;  // never destroyed: kit calls may run at exit
  return *state;
}

}  // namespace

encina_status_t TakeInjected(const char* operation) {
  Injections& s = State();
  if (s.count.load(std::memory_order_acquire) == 0) return 0;
  std::lock_guard lock(s.mutex);
  auto it = s.pending.find(operation);
  if (it == s.pending.end()) return 0;
  encina_status_t status = it->second.front();
  it->second.pop_front();
  // front() above relies on no queue in the map being empty. With 5 and then 7 injected for one
  // operation, its calls get 5, 7 and then 0.
  if (it->second.empty()) s.pending.erase(it);
  s.count.fetch_sub(1, std::memory_order_release);
  return status;
}

}  // namespace txkit

extern "C" void txkit_test_fail_next(const char* operation, encina_status_t status) {
  // Zero cannot be injected, since TakeInjected returns it for "nothing pending".
  if (!operation || status == 0) return;
  txkit::Injections& s = txkit::State();
  std::lock_guard lock(s.mutex);
  s.pending[operation].push_back(status);
  s.count.fetch_add(1, std::memory_order_release);
}

extern "C" void txkit_test_reset(void) {
  txkit::Injections& s = txkit::State();
  std::lock_guard lock(s.mutex);
  s.pending.clear();
  s.count.store(0, std::memory_order_release);
}

// Crash points, I/O hooks and forgetting the storage state.
#include <signal.h>
#include <unistd.h>

#include "storage.h"

namespace txkit {
namespace {

struct Hooks {
  std::mutex mutex;
  std::string crashAt;
  std::atomic<bool> armed{false};
  std::atomic<txkit_test_write_hook_t> write{nullptr};
  std::atomic<txkit_test_sync_hook_t> sync{nullptr};
};

Hooks& TheHooks() {
  static Hooks* hooks = new Hooks;  // never destroyed
  return *hooks;
}

}  // namespace

int TestWriteFault(const char* disk, unsigned page) {
  txkit_test_write_hook_t hook = TheHooks().write.load(std::memory_order_acquire);
  // The hook was loaded once into a local, so clearing it meanwhile cannot turn this into a call
  // through null.
  return hook ? hook(disk, page) : 0;
}

void TestCountSync() {
  if (txkit_test_sync_hook_t hook = TheHooks().sync.load(std::memory_order_acquire)) hook();
}

void CrashPoint(const char* point) {
  Hooks& h = TheHooks();
  if (!h.armed.load(std::memory_order_acquire)) return;
  std::lock_guard lock(h.mutex);
  // SIGKILL cannot be caught, so no handler, destructor or stdio flush runs, as in a sudden crash.
  if (h.crashAt == point) kill(getpid(), SIGKILL);
}

}  // namespace txkit

extern "C" void txkit_test_crash_at(const char* point) {
  txkit::Hooks& h = txkit::TheHooks();
  std::lock_guard lock(h.mutex);
  h.crashAt = point ? point : "";
  // Null disarms. The name is set before the flag is raised, and CrashPoint compares it under the
  // same mutex.
  h.armed.store(point != nullptr, std::memory_order_release);
}

extern "C" void txkit_test_set_write_hook(txkit_test_write_hook_t hook) {
  txkit::TheHooks().write.store(hook, std::memory_order_release);
}

extern "C" void txkit_test_set_sync_hook(txkit_test_sync_hook_t hook) {
  txkit::TheHooks().sync.store(hook, std::memory_order_release);
}

extern "C" void txkit_test_forget_storage(void) {
  txkit::ForgetLogs();
  txkit::ForgetVolumes();
  txkit::ForgetRestart();
}
