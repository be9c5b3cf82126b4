/*
 * Finds a level by reading the application's own group first and the row for every request second,
 * and remembers the outcome in a map of the calling thread. A lookup compares the settings
 * generation, then searches the map, and reads the settings for a name not found there. The
 * caller's default comes in last.
 */
#include "default_access.h"

#include <string>
#include <unordered_map>

#include "gx/gds.h"

namespace {
constexpr char kGroupsKey[] = "SECURITY\\REQUEST\\GROUPS";
const GXSettingRow& kApplicationRow = kDefaultAccessRows[0];
const GXSettingRow& kRequestRow = kDefaultAccessRows[1];

unsigned long ReadLevel(IGXContext* context, const std::string& key, const GXSettingRow& row) {
  unsigned long level = 0;
  GXGDSCurrentGetLong(context, key.c_str(), row.name, &level, 0);
  return level;
}

unsigned long ReadConfiguredLevel(IGXContext* context, const std::string& application) {
  if (!application.empty()) {
    // A level of 0 falls through, so an application cannot use 0 to switch off a general level of
    // 2.
    if (unsigned long level = ReadLevel(context, std::string(kGroupsKey) + "\\" + application, kApplicationRow))
      return level;
  }
  return ReadLevel(context, kRequestRow.path, kRequestRow);
}

// The levels change only with the settings: each thread keeps the ones it
// read, per application, until the settings change.
struct LevelCache {
  static constexpr size_t kMaxApplications = 256;
  uint64_t generation = 0;
  std::unordered_map<std::string, unsigned long> levels;  // 0: none configured
};

}  // namespace

unsigned long GetDefaultAccessLevel(IGXContext* context, const char* application, unsigned long def) {
  thread_local LevelCache cache;
  const uint64_t generation = GXGDSGeneration();
  if (cache.generation != generation) {
    cache.levels.clear();
    cache.generation = generation;
  }
  const std::string name = application ? application : "";
  auto it = cache.levels.find(name);
  if (it == cache.levels.end()) {
    // A full map is emptied before the 257th name goes in.
    if (cache.levels.size() >= LevelCache::kMaxApplications) cache.levels.clear();
    it = cache.levels.emplace(name, ReadConfiguredLevel(context, name)).first;
  }
  // `def` is not stored, so callers with different defaults can share an entry.
  return it->second ? it->second : def;
}
