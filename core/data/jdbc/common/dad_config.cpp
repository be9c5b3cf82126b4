// The settings record of a JDBC-style driver and its reading rule.
#include "jdbc/common/dad_config.h"

#include <iterator>

#include "gx/gds.h"

namespace {

// The record's rows, in the kit's form (the key is the caller's); each
// driver's own table declares the same names below its key for the
// reference and administration.
#define GXDAD_ROW(name, def, zero, slot) GXDriverRow("DAE2\\<driver>", 0, name, def, zero, slot, "")
constexpr GXSettingRow kRows[] = {
    GXDAD_ROW("ConnGiveUpTime", 60, kZeroDefault, kDriverGiveUp),
    GXDAD_ROW("CacheInitSlots", 64, kZeroDefault, kDriverCacheInitSlots),
    GXDAD_ROW("CacheFreeSlots", 16, kZeroKept, kDriverCacheFreeSlots),
    GXDAD_ROW("CacheConnTimeOut", 120, kZeroDefault, kDriverCacheConnTimeOut),
    GXDAD_ROW("CacheCleanInterval", 120, kZeroDefault, kDriverCacheCleanInterval),
    GXDAD_ROW("CacheMaxConn", 32, kZeroDefault, kDriverCacheMaxConn),
    GXDAD_ROW("RSBufferMaxRows", 100, kZeroDefault, kDriverRsBufferMaxRows),
    GXDAD_ROW("RSBufferMaxSize", 32768, kZeroDefault, kDriverRsBufferMaxSize),
    GXDAD_ROW("RSBufferInitRows", 25, kZeroDefault, kDriverRsBufferInitRows),
    GXDAD_ROW("RSBufferMaxBuffSize", 65536000, kZeroDefault, kDriverRsBufferMaxBuffSize),
    GXDAD_ROW("CacheDebugMsgs", 0, kZeroKept, kDriverCacheDebugMsgs),
    GXDAD_ROW("SQLDebugMsgs", 0, kZeroKept, kDriverSqlDebugMsgs),
};
#undef GXDAD_ROW
// Where each row goes, in the rows' order.
constexpr uint32_t dad_config_params::*kFields[] = {
    &dad_config_params::ConnGiveUpTime,     &dad_config_params::CacheInitSlots,
    &dad_config_params::CacheFreeSlots,     &dad_config_params::CacheConnTimeOut,
    &dad_config_params::CacheCleanInterval, &dad_config_params::CacheMaxConn,
    &dad_config_params::RSBufferMaxRows,    &dad_config_params::RSBufferMaxSize,
    &dad_config_params::RSBufferInitRows,   &dad_config_params::RSBufferMaxBuffSize,
    &dad_config_params::CacheDebugMsgs,     &dad_config_params::SQLDebugMsgs,
};
static_assert(std::size(kFields) == std::size(kRows));

}  // namespace

dad_config_params GXDadConfigDefaults() {
  dad_config_params p{};
  for (size_t i = 0; i < std::size(kRows); ++i) p.*kFields[i] = static_cast<uint32_t>(kRows[i].defaultValue);
  p.UsersPerDb = 1;
  p.EnableSQLParser = 1;
  return p;
}

void GXReadDadConfig(IGXContext* context, const char* key, dad_config_params* params) {
  if (!context || !key || !params) return;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    unsigned long value = 0;
    if (GXGDSCurrentGetLong(context, key, kRows[i].name, &value, params->*kFields[i]) != GX_OK) continue;
    if (value == 0 && kRows[i].zero == kZeroDefault) continue;
    params->*kFields[i] = static_cast<uint32_t>(value);
  }
}
