// The "REQ" settings table and what each kind of manager does with it.
#include "req_settings.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "gx/engine_identity.h"
#include "gx/reqmgr.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

std::string XAKeyPath() {
  char path[64];
  std::snprintf(path, sizeof path, "ENG\\%u\\REQ\\%s", GXGetThisEngineNumber() & 0xFFFFu, GX_XAREQMGR);
  return path;
}

bool Named(const char* name, const char* kind) { return name && std::strcmp(name, kind) == 0; }

}  // namespace

GXAdminSettings GXMakeReqSettings(const char* name, GXReqSettings& values) {
  GXAdminSettings::Options options;
  if (Named(name, GX_XAREQMGR)) options.specialPath = XAKeyPath();
  if (Named(name, GX_UNBOUNDEDREQMGR)) {
    options.afterLoad = [&values] {
      values.threadMin.store(0);
      values.stepMax.store(200);
      values.threadMax.store(GXREQ_UNBOUNDED_THREADMAX);
    };
  }
  return GXAdminSettings(GXREQ_SETTINGS_PATH,
                         {
                             // id                      value name                 value in use                      default min max  floor                    special path
                             {GXREQ_SETTING_THREADMAX, "ThreadMax", &values.threadMax, 64, 0, kMax, GXREQ_SETTING_THREADMIN, true},
                             {GXREQ_SETTING_THREADMIN, "ThreadMin", &values.threadMin, 8, 0, kMax, 0, true},
                             {GXREQ_SETTING_STEPMAX, "StepMax", &values.stepMax, 200, 0, kMax, 0, true},
                             {0, "KeepDuplicateFormValues", &values.keepDuplicateFormValues, 0, kMin, kMax, 0, false},
                         },
                         std::move(options));
}
