#include "registry.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace gxoci {
namespace {

// Every call looks its login or cursor up here, from any number of threads:
// look-ups share the lock, only adding and removing take it alone.
struct Registry {
  std::shared_mutex mutex;
  uint64_t next = 1;
  std::unordered_map<uint64_t, std::shared_ptr<Login>> logins;
  std::unordered_map<uint64_t, std::shared_ptr<Cursor>> cursors;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives every static destructor that may still log off
  return *r;
}

template <typename T>
uint64_t add(std::unordered_map<uint64_t, std::shared_ptr<T>> Registry::*table, std::shared_ptr<T> object) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  const uint64_t id = r.next++;
  (r.*table).emplace(id, std::move(object));
  return id;
}

}  // namespace

uint64_t add_login(std::shared_ptr<Login> login) { return add(&Registry::logins, std::move(login)); }
uint64_t add_cursor(std::shared_ptr<Cursor> cursor) { return add(&Registry::cursors, std::move(cursor)); }

std::shared_ptr<Login> find_login(const cda_def* lda) {
  if (!lda || lda->magic != kLoginMagic) return nullptr;
  Registry& r = registry();
  std::shared_lock lock(r.mutex);
  auto it = r.logins.find(lda->handle);
  return it == r.logins.end() ? nullptr : it->second;
}

std::shared_ptr<Cursor> find_cursor(const cda_def* cda) {
  if (!cda || cda->magic != kCursorMagic) return nullptr;
  Registry& r = registry();
  std::shared_lock lock(r.mutex);
  auto it = r.cursors.find(cda->handle);
  return it == r.cursors.end() ? nullptr : it->second;
}

void remove_login(uint64_t id) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.logins.erase(id);
}

void remove_cursor(uint64_t id) {
  Registry& r = registry();
  std::shared_ptr<Cursor> keep;  // destroyed outside the lock
  std::lock_guard lock(r.mutex);
  auto it = r.cursors.find(id);
  if (it != r.cursors.end()) {
    keep = std::move(it->second);
    r.cursors.erase(it);
  }
}

}  // namespace gxoci
