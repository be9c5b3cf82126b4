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
  if (it->second.empty()) s.pending.erase(it);
  s.count.fetch_sub(1, std::memory_order_release);
  return status;
}

}  // namespace txkit

extern "C" void txkit_test_fail_next(const char* operation, encina_status_t status) {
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
