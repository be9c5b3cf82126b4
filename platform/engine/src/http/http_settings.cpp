#include "http/http_settings.h"

#include <algorithm>
#include <thread>

#include "gx/gds.h"

namespace gx::engine {
namespace {

struct NumberRow {
  const char* name;
  uint32_t HttpSettings::*field;
  uint32_t min;
  uint32_t max;
};

// The one table of the numeric settings; their defaults are HttpSettings'
// member initialisers.
const NumberRow kNumbers[] = {
    {"Enabled", &HttpSettings::enabled, 0, 1},
    {"Port", &HttpSettings::port, 0, 65535},
    {"MaxConnections", &HttpSettings::maxConnections, 1, 65536},
    {"MaxHeaderBytes", &HttpSettings::maxHeaderBytes, 256, 1048576},
    {"MaxBodyBytes", &HttpSettings::maxBodyBytes, 0, 268435456},
    {"IdleTimeoutSeconds", &HttpSettings::idleTimeoutSeconds, 1, 3600},
    {"EventLoops", &HttpSettings::eventLoops, 0, 64},
    {"MaxFormFields", &HttpSettings::maxFormFields, 1, 1000000},
    {"MaxHeaders", &HttpSettings::maxHeaders, 1, 10000},
    {"HeaderTimeoutSeconds", &HttpSettings::headerTimeoutSeconds, 1, 3600},
    {"MaxConnectionsPerAddress", &HttpSettings::maxConnectionsPerAddress, 0, 65536},
    {"Sticky", &HttpSettings::sticky, 0, 1},
    {"ReachedOverTLS", &HttpSettings::reachedOverTls, 0, 1},
};

void ReadNumber(const NumberRow& row, HttpSettings* settings,
                std::vector<HttpSettingProblem>* problems) {
  uint32_t& value = settings->*row.field;
  unsigned long found = 0;
  switch (GXGDSCurrentHierGetLong(nullptr, kHttpSettingsKey, row.name, &found, 0, 0, 0x201)) {
    case GX_OK: break;
    case GXE_GDS_WRONGTYPE: problems->push_back({row.name, "is not a number", value}); return;
    default: return;  // not configured
  }
  if (found < row.min || found > row.max) {
    problems->push_back({row.name,
                         std::to_string(found) + " is outside " + std::to_string(row.min) + "-" +
                             std::to_string(row.max),
                         value});
    return;
  }
  value = static_cast<uint32_t>(found);
}

}  // namespace

uint32_t DefaultHttpEventLoops() {
  return std::clamp<uint32_t>(std::thread::hardware_concurrency() / 4, 1, 4);
}

HttpSettings ReadHttpSettings(std::vector<HttpSettingProblem>* problems) {
  HttpSettings settings;
  for (const NumberRow& row : kNumbers) ReadNumber(row, &settings, problems);
  GXGDSCurrentHierGetText(nullptr, kHttpSettingsKey, "Address", &settings.address);
  return settings;
}

}  // namespace gx::engine
