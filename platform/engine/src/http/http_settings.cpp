/*
 * Fills an HttpSettings from the current engine's configuration, starting from the defaults in the
 * shared row table. Number settings go through one loop that pairs row i with member pointer i;
 * the address, being text, is read separately afterwards. Unusable numbers are added to the
 * caller's list and reading goes on.
 */
#include "http/http_settings.h"

#include <algorithm>
#include <iterator>
#include <thread>

#include "engine_rows.h"
#include "gx/gds.h"

namespace gx::engine {
namespace {

// Where each number row of kHttpSettingRows goes, in the rows' order.
uint32_t HttpSettings::* const kNumberFields[] = {
    &HttpSettings::enabled,        &HttpSettings::port,
    &HttpSettings::maxConnections, &HttpSettings::maxHeaderBytes,
    &HttpSettings::maxBodyBytes,   &HttpSettings::idleTimeoutSeconds,
    &HttpSettings::eventLoops,     &HttpSettings::maxFormFields,
    &HttpSettings::maxHeaders,     &HttpSettings::headerTimeoutSeconds,
    &HttpSettings::maxConnectionsPerAddress, &HttpSettings::sticky,
    &HttpSettings::reachedOverTls,
};
// Checks the count only: two entries swapped here would still compile and fill each other's
// fields.
static_assert(std::size(kNumberFields) == kHttpRowAddress, "one field per number row");

// The default is stored first, so each early return leaves it in place and reports it as the value
// used.
void ReadNumber(const GXSettingRow& row, uint32_t HttpSettings::*field, HttpSettings* settings,
                std::vector<HttpSettingProblem>* problems) {
  uint32_t& value = settings->*field;
  value = static_cast<uint32_t>(row.defaultValue);
  unsigned long found = 0;
  switch (GXGDSCurrentHierGetLong(nullptr, kHttpSettingsKey, row.name, &found, 0, 0, 0x201)) {
    case GX_OK: break;
    case GXE_GDS_WRONGTYPE: problems->push_back({row.name, "is not a number", value}); return;
    default: return;  // not configured
  }
  // Tested before the narrowing to 32 bits, which could wrap a large number into range.
  if (!GXSettingInBounds(row, static_cast<int64_t>(found))) {
    problems->push_back({row.name,
                         std::to_string(found) + " is outside " + std::to_string(row.min) + "-" +
                             std::to_string(row.max),
                         value});
    return;
  }
  value = static_cast<uint32_t>(found);
}

}  // namespace

// Six processors give 1, twelve give 3; an unknown count, reported as 0, gives 1.
uint32_t DefaultHttpEventLoops() {
  return std::clamp<uint32_t>(std::thread::hardware_concurrency() / 4, 1, 4);
}

// `problems` must not be null.
HttpSettings ReadHttpSettings(std::vector<HttpSettingProblem>* problems) {
  HttpSettings settings;
  for (size_t i = 0; i < std::size(kNumberFields); ++i)
    ReadNumber(kHttpSettingRows[i], kNumberFields[i], &settings, problems);
  const GXSettingRow& address = kHttpSettingRows[kHttpRowAddress];
  settings.address = address.defaultText;
  GXGDSCurrentHierGetText(nullptr, address.path, address.name, &settings.address);
  return settings;
}

}  // namespace gx::engine
