// Addresses of this engine and of the main engine, read from the instance's
// engine keys and cached until the file or the identity changes (a host name
// costs a lookup).
#include <charconv>
#include <mutex>

#include "conf_store.h"
#include "current_paths.h"
#include "gx/engine_identity.h"

namespace gx::gds {
namespace {

struct EngineAddresses {
  uint32_t mainNumber = 0;
  uint32_t mainHost = 0;
  uint32_t mainPort = 0;
  uint32_t thisHost = 0;
  uint32_t thisPort = 0;
};

uint32_t NumberOf(const ConfValue* value) {
  if (!value) return 0;
  if (value->type == kTypeNumber) return value->number;
  uint32_t n = 0;  // decimal text: the digits it begins with, as atoi reads them
  std::from_chars(value->text.data(), value->text.data() + value->text.size(), n);
  return n;
}

void ReadEngine(const ConfTree& tree, const EngineIdentity& id, uint32_t engine, uint32_t* host,
                uint32_t* port) {
  KeyPath path = EnginePath(id, engine);
  const ConfValue* hostValue = FindValue(tree, path, "Host");
  const ConfValue* portValue = FindValue(tree, path, "Port");
  *host =
      hostValue && hostValue->type == kTypeText ? GXHostStringToINET(hostValue->text.c_str()) : 0;
  *port = portValue && portValue->type == kTypeNumber ? portValue->number : 0;
}

EngineAddresses Compute(const ConfTree& tree, const EngineIdentity& id) {
  EngineAddresses a;
  a.mainNumber = NumberOf(FindValue(tree, EngineDirectoryPath(id), "Main"));
  ReadEngine(tree, id, a.mainNumber, &a.mainHost, &a.mainPort);
  ReadEngine(tree, id, id.engine, &a.thisHost, &a.thisPort);
  return a;
}

struct Cache {
  std::mutex mutex;
  bool valid = false;
  uint64_t generation = 0;
  EngineIdentity id;
  EngineAddresses addresses;
};

EngineAddresses Addresses() {
  static Cache& cache = *new Cache();
  EngineIdentity id = CurrentIdentity();
  ConfSnapshot snap = ConfStore::Instance().Snapshot();
  {
    std::lock_guard lock(cache.mutex);
    if (cache.valid && cache.generation == snap.generation && cache.id.engine == id.engine &&
        cache.id.instance == id.instance) {
      return cache.addresses;
    }
  }
  EngineAddresses fresh = Compute(*snap.tree, id);  // without the lock: may look up names
  std::lock_guard lock(cache.mutex);
  cache.valid = true;
  cache.generation = snap.generation;
  cache.id = id;
  cache.addresses = fresh;
  return fresh;
}

}  // namespace
}  // namespace gx::gds

using gx::gds::Addresses;

uint32_t GXGetMainEngineHost() { return Addresses().mainHost; }
uint32_t GXGetMainEnginePort() { return Addresses().mainPort; }
uint32_t GXGetMainEngineNumber() { return Addresses().mainNumber; }
uint32_t GXGetThisEngineHost() { return Addresses().thisHost; }
uint32_t GXGetThisEnginePort() { return Addresses().thisPort; }
