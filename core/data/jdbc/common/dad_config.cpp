// The settings record of a JDBC-style driver and its reading rule.
#include "jdbc/common/dad_config.h"

#include "gx/gds.h"

namespace {

struct Setting {
  const char* name;
  uint32_t dad_config_params::*field;
  bool zeroKept;  // a read 0 is the value
};

constexpr Setting kSettings[] = {
    {"ConnGiveUpTime", &dad_config_params::ConnGiveUpTime, false},
    {"CacheInitSlots", &dad_config_params::CacheInitSlots, false},
    {"CacheFreeSlots", &dad_config_params::CacheFreeSlots, true},
    {"CacheConnTimeOut", &dad_config_params::CacheConnTimeOut, false},
    {"CacheCleanInterval", &dad_config_params::CacheCleanInterval, false},
    {"CacheMaxConn", &dad_config_params::CacheMaxConn, false},
    {"RSBufferMaxRows", &dad_config_params::RSBufferMaxRows, false},
    {"RSBufferMaxSize", &dad_config_params::RSBufferMaxSize, false},
    {"RSBufferInitRows", &dad_config_params::RSBufferInitRows, false},
    {"RSBufferMaxBuffSize", &dad_config_params::RSBufferMaxBuffSize, false},
    {"CacheDebugMsgs", &dad_config_params::CacheDebugMsgs, true},
    {"SQLDebugMsgs", &dad_config_params::SQLDebugMsgs, true},
};

}  // namespace

dad_config_params GXDadConfigDefaults() {
  return {60, 64, 16, 1, 120, 120, 32, 100, 32768, 25, 65536000, 0, 0, 1};
}

void GXReadDadConfig(IGXContext* context, const char* key, dad_config_params* params) {
  if (!context || !key || !params) return;
  for (const Setting& s : kSettings) {
    unsigned long value = 0;
    if (GXGDSCurrentGetLong(context, key, s.name, &value, params->*s.field) != GX_OK) continue;
    if (value == 0 && !s.zeroKept) continue;
    params->*s.field = static_cast<uint32_t>(value);
  }
}
