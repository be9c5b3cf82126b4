/*
 * Answers whether an address and port belong to an engine the configuration names, using one
 * sorted list shared by the whole process. A call first compares the settings' generation with the
 * one the list was built at; on a match it only searches the list under the mutex. Otherwise the
 * calling thread reads both parts of the configuration into a list of its own, sorts it, answers
 * from it and puts it in place of the shared one.
 */
#include "known_engines.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/ptr.h"

namespace gx::conn {

namespace {

// More than any installation holds; a configuration listing more is read
// up to here.
constexpr size_t kMaxEngines = 4096;

struct Known {
  std::mutex mutex;
  bool valid = false;
  uint64_t generation = 0;
  std::vector<EngineIdentity> engines;  // sorted
};

// Subkeys that do not open are skipped. The walk ends when enumeration fails or `visit` answers
// false, so a visitor that only wants to pass over an entry must return true.
template <class Visit>
void ForEachSubKey(IGXGDSKey* key, Visit visit) {
  for (unsigned long index = 0;; ++index) {
    char name[256];
    unsigned long size = sizeof name;
    if (key->EnumSubKeys(index, name, &size) != GX_OK) return;
    GXPtr<IGXGDSKey> sub;
    if (key->GetSubKey(name, sub.put()) == GX_OK && sub && !visit(sub.get())) return;
  }
}

void ReadInstances(std::vector<EngineIdentity>* out) {
  GXPtr<IGXGDSKey> servers;
  if (GXGDSOpenKey(GX_GDS_SERVER_ROOT, servers.put()) != GX_OK || !servers) return;
  ForEachSubKey(servers.get(), [&](IGXGDSKey* instance) {
    GXPtr<IGXGDSKey> engines;
    if (instance->GetSubKey("ENG", engines.put()) != GX_OK || !engines) return true;
    ForEachSubKey(engines.get(), [&](IGXGDSKey* engine) {
      char host[256];
      unsigned long port = 0;
      if (GXGDSGetKeyValueString(engine, "Host", host, sizeof host) == GX_OK && host[0] && host[0] != ';' &&
          GXGDSGetKeyValueLong(engine, "Port", &port) == GX_OK && port > 0 && port <= 0xFFFF)
        if (uint32_t address = GXHostStringToINET(host))
          out->push_back({address, static_cast<uint16_t>(port)});
      // This ends the inner walk only; the outer visitor repeats the test to end the walk over
      // instances.
      return out->size() < kMaxEngines;
    });
    return out->size() < kMaxEngines;
  });
}

void ReadClassServers(std::vector<EngineIdentity>* out) {
  GXPtr<IGXGDSKey> classes;
  if (GXGDSOpenKey(GX_GDS_CLASSDEF_ROOT, classes.put()) != GX_OK || !classes) return;
  ForEachSubKey(classes.get(), [&](IGXGDSKey* classKey) {
    GXPtr<IGXGDSKey> servers;
    if (classKey->GetSubKey("GDS", servers.put()) != GX_OK || !servers) return true;
    for (unsigned long index = 0; out->size() < kMaxEngines; ++index) {
      char name[256];
      unsigned long size = sizeof name;
      if (servers->EnumValues(index, name, &size, nullptr, nullptr, nullptr) != GX_OK) break;
      const std::string server(name, std::min<unsigned long>(size, sizeof name - 1));
      const size_t colon = server.find(':');
      if (colon == std::string::npos) continue;
      // For "hosta:1972" the colon is at 5: the host is the first 5 characters and the port is
      // parsed from "1972".
      const unsigned long port = std::strtoul(server.c_str() + colon + 1, nullptr, 10);
      const uint32_t address = GXHostStringToINET(server.substr(0, colon).c_str());
      if (address != 0 && port > 0 && port <= 0xFFFF) out->push_back({address, static_cast<uint16_t>(port)});
    }
    return out->size() < kMaxEngines;
  });
}

// The sort and both searches must use this same order, or a binary search could miss an entry that
// is there.
bool Less(const EngineIdentity& a, const EngineIdentity& b) {
  return a.address != b.address ? a.address < b.address : a.port < b.port;
}

}  // namespace

bool IsInstallationEngine(const EngineIdentity& identity) try {
  static Known& known = *new Known();
  // Taken before the configuration is read: if the settings change during the reading, the list
  // carries the older generation and the next call reads again.
  const uint64_t generation = GXGDSGeneration();
  {
    std::lock_guard<std::mutex> hold(known.mutex);
    if (known.valid && known.generation == generation)
      return std::binary_search(known.engines.begin(), known.engines.end(), identity, Less);
  }
  std::vector<EngineIdentity> engines;  // read without the lock: names may be looked up
  ReadInstances(&engines);
  ReadClassServers(&engines);
  std::sort(engines.begin(), engines.end(), Less);
  const bool found = std::binary_search(engines.begin(), engines.end(), identity, Less);
  std::lock_guard<std::mutex> hold(known.mutex);
  known.valid = true;
  known.generation = generation;
  known.engines = std::move(engines);
  return found;
} catch (const std::bad_alloc&) {
  return false;
}

}  // namespace gx::conn
