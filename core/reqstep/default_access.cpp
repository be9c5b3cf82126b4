#include "default_access.h"

#include <string>

#include "gx/gds.h"

namespace {
constexpr char kRequestKey[] = "SECURITY\\REQUEST";
constexpr char kGroupsKey[] = "SECURITY\\REQUEST\\GROUPS";
constexpr char kValueName[] = "DefaultAccess";

unsigned long ReadLevel(IGXContext* context, const std::string& key) {
  unsigned long level = 0;
  GXGDSCurrentGetLong(context, key.c_str(), kValueName, &level, 0);
  return level;
}
}  // namespace

unsigned long GetDefaultAccessLevel(IGXContext* context, const char* application, unsigned long def) {
  if (application && *application) {
    if (unsigned long level = ReadLevel(context, std::string(kGroupsKey) + "\\" + application)) return level;
  }
  if (unsigned long level = ReadLevel(context, kRequestKey)) return level;
  return def;
}
