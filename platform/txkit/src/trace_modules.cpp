// Trace modules, their components and mask words, and the specifications
// that set them.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "trace_specification.h"
#include "txkit/trace.h"

namespace txkit {
namespace {

// Keeps the registry of trace modules and works out which trace classes each has switched on. A
// specification is parsed into items; those for registered modules change the classes of a module
// or component, and WriteMask folds the result into the mask word the module supplied. Items for
// unknown modules wait in a pending list until the module registers. One mutex guards the
// registry.
constexpr unsigned kMaxModules = 64;
constexpr unsigned kMaxComponents = 32;
constexpr size_t kMaxPendingItems = 256;

struct Component {
  std::string name;
  unsigned bits;
  unsigned classes = 0;
};

struct Module {
  std::string product, name, version;
  // The word belongs to the registering caller. Modules are never removed, so it must stay valid
  // for as long as specifications can be added.
  unsigned* mask;
  std::vector<Component> components;
  unsigned classes = 0;
  // Holds pointers into the strings above, so these must not change and the module must not move
  // once it is filled in.
  trace_moduleInfo_t info{};
};

struct Registry {
  std::mutex mutex;
  std::deque<Module> modules;        // a deque: infos handed out stay where they are
  std::vector<TraceItem> pending;    // items for modules not registered yet
};

Registry& Modules() {
  static Registry* registry = new Registry;  // never destroyed: trace calls may run at exit
  return *registry;
}

Module* Find(Registry& r, const std::string& name) {
  for (Module& m : r.modules)
    if (m.name == name) return &m;
  return nullptr;
}

// The module's classes enter the word as they are, but a component adds only its own bits, and
// does so when any of its classes is on. Module classes 0x3 and one active component with bits
// 0x100 give 0x103.
void WriteMask(Module& m) {
  unsigned word = m.classes;
  for (const Component& c : m.components)
    if (c.classes) word |= c.bits;
  // The word may be read without this mutex, hence the atomic store; relaxed order is enough
  // because no other data is published through it.
  __atomic_store_n(m.mask, word, __ATOMIC_RELAXED);
}

// TRACE_UNKNOWN_COMPONENT when the module has no such component.
encina_status_t Check(const Module& m, const TraceItem& item) {
  if (item.component.empty()) return 0;
  for (const Component& c : m.components)
    if (c.name == item.component) return 0;
  return TRACE_UNKNOWN_COMPONENT;
}

// Classes are replaced, not added, and an item for the whole module also overwrites its
// components. So "m=none m:c=event" leaves c on, while "m:c=event m=none" leaves everything off.
void Apply(Module& m, const TraceItem& item) {
  if (item.component.empty()) {
    m.classes = item.classes;
    for (Component& c : m.components) c.classes = item.classes;
  } else {
    for (Component& c : m.components)
      if (c.name == item.component) c.classes = item.classes;
  }
}

bool Fits(const char* text) { return text && std::strlen(text) <= TRACE_MAX_NAME; }

}  // namespace
}  // namespace txkit

using namespace txkit;

extern "C" encina_status_t trace_RegisterModuleWithNamesAndVersion(const char* product, const char* module,
                                                                   unsigned* mask, trace_dump_t dump,
                                                                   const trace_component_t* components,
                                                                   unsigned count, const char* version) {
  // The order of the tests matters: Fits rejects null before the first character is read. A null
  // component list is accepted when the count is 0.
  if (!Fits(module) || !*module || !mask || (count && !components) || count > kMaxComponents)
    return TRACE_BAD_ARGUMENT;
  if (product && std::strlen(product) > 256) return TRACE_BAD_ARGUMENT;
  if (version && std::strlen(version) > 256) return TRACE_BAD_ARGUMENT;
  for (unsigned i = 0; i < count; ++i)
    if (!Fits(components[i].name) || !*components[i].name) return TRACE_BAD_ARGUMENT;
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  if (Find(r, module)) return TRACE_MODULE_EXISTS;
  if (r.modules.size() >= kMaxModules) return TRACE_TOO_MANY;
  Module& m = r.modules.emplace_back();
  m.product = product ? product : "";
  m.name = module;
  m.version = version ? version : "";
  m.mask = mask;
  for (unsigned i = 0; i < count; ++i) m.components.push_back({components[i].name, components[i].bits});
  // Taken only once the strings have their final values, since an assignment could move their
  // characters.
  m.info = {m.product.c_str(), m.name.c_str(), m.version.c_str(), dump};
  // Items given before the module registered, in their order; an item for a
  // component it does not have is dropped.
  std::vector<TraceItem> rest;
  for (TraceItem& item : r.pending) {
    if (item.module != m.name) {
      rest.push_back(std::move(item));
      continue;
    }
    if (Check(m, item) == 0) Apply(m, item);
  }
  r.pending = std::move(rest);
  // Runs even when no pending item matched, so registration always overwrites what the caller's
  // word held, with 0 if nothing is switched on.
  WriteMask(m);
  return 0;
}

extern "C" encina_status_t trace_AddTraceSpecification(const char* specification) {
  if (!specification) return TRACE_BAD_ARGUMENT;
  std::vector<TraceItem> items;
  if (encina_status_t s = ParseTraceSpecification(specification, &items)) return s;
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  size_t later = 0;
  // The first pass only checks, so a refused specification changes nothing. Both passes run under
  // one lock, so no module can register between them and make the count of later items wrong.
  for (const TraceItem& item : items) {
    if (Module* m = Find(r, item.module)) {
      if (encina_status_t s = Check(*m, item)) return s;
    } else {
      ++later;
    }
  }
  // With 250 items waiting, 7 more would make 257 and the whole specification is refused.
  if (r.pending.size() + later > kMaxPendingItems) return TRACE_TOO_MANY;
  for (const TraceItem& item : items) {
    if (Module* m = Find(r, item.module)) {
      Apply(*m, item);
      WriteMask(*m);
    } else {
      r.pending.push_back(item);
    }
  }
  return 0;
}

extern "C" encina_status_t trace_QueryModule(const char* name, const trace_moduleInfo_t** out) {
  if (!name || !out) return TRACE_BAD_ARGUMENT;
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  Module* m = Find(r, name);
  if (!m) return TRACE_UNKNOWN_MODULE;
  *out = &m->info;
  return 0;
}

extern "C" encina_status_t trace_QueryComponents(trace_componentInfo_t** list, unsigned* count) {
  if (!list || !count) return TRACE_BAD_ARGUMENT;
  *list = nullptr;
  *count = 0;
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  std::vector<std::pair<std::string, unsigned>> rows;
  for (const Module& m : r.modules) {
    rows.emplace_back(m.name, m.classes);
    // Components follow their module's row and are named as in a specification,
    // "module:component".
    for (const Component& c : m.components) rows.emplace_back(m.name + ":" + c.name, c.classes);
  }
  if (rows.empty()) return 0;
  auto* out = static_cast<trace_componentInfo_t*>(std::calloc(rows.size(), sizeof(trace_componentInfo_t)));
  if (!out) return TRACE_TOO_MANY;
  for (size_t i = 0; i < rows.size(); ++i) {
    out[i].name = strdup(rows[i].first.c_str());
    out[i].classes = rows[i].second;
    if (!out[i].name) {
      // Entry i is the one that failed, so exactly i names need freeing. The caller's list is
      // still null and its count 0.
      trace_FreeList(out, static_cast<unsigned>(i));
      return TRACE_TOO_MANY;
    }
  }
  *list = out;
  *count = static_cast<unsigned>(rows.size());
  return 0;
}

extern "C" void trace_FreeList(trace_componentInfo_t* list, unsigned count) {
  if (!list) return;
  for (unsigned i = 0; i < count; ++i) std::free(list[i].name);
  std::free(list);
}
