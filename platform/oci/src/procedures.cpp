/*
 * Keeps a process-wide map from name to immutable procedure, with each access made under one
 * mutex.
 */
#include "procedures.h"

#include <map>
#include <mutex>

namespace gxoci {
namespace {

std::mutex g_mutex;
std::map<std::string, std::shared_ptr<const Procedure>>& table() {
  static std::map<std::string, std::shared_ptr<const Procedure>> t;
  return t;
}

}  // namespace

void register_procedure(Procedure p) {
  std::lock_guard lock(g_mutex);
  // Copied out first because p is moved into the shared object on the next line. Registering a
  // name again replaces its entry.
  const std::string key = p.name;
  table()[key] = std::make_shared<const Procedure>(std::move(p));
}

// The result shares ownership, so a procedure stays usable after its entry is replaced or the
// table cleared.
std::shared_ptr<const Procedure> find_procedure(const std::string& upper_name) {
  std::lock_guard lock(g_mutex);
  auto it = table().find(upper_name);
  return it == table().end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<const Procedure>> all_procedures() {
  std::lock_guard lock(g_mutex);
  std::vector<std::shared_ptr<const Procedure>> out;
  out.reserve(table().size());
  for (const auto& [name, p] : table()) out.push_back(p);
  return out;
}

void clear_procedures() {
  std::lock_guard lock(g_mutex);
  table().clear();
}

}  // namespace gxoci
