// The Oracle driver's settings, below "DAE\ORACLE_OCI" (the kit's table
// reader, driver_kit/driver_settings.h; LogicalNull below "DAE"):
//
//   id   value name            default    a read 0 gives
//   10   RMThreadMin           8          the default   (the request manager's)
//   20   RMThreadMax           32         the default   (the request manager's)
//   30   CacheMaxConn          32         the default   (connections per data source and database)
//   40   CacheFreeSlots        16         0             (free connections kept per item)
//   50   CacheInitSlots        64         the default
//   60   CacheConnTimeOut      120        the default
//   70   CacheCleanInterval    120        the default
//   80   CacheDebugMsgs        0          0
//   90   RSBufferInitRows      25         the default
//   100  RSBufferMaxRows       100        the default
//   110  RSBufferMaxSize       32768      the default
//   120  RSBufferMaxBuffSize   65536000   the default
//   130  ConnGiveUpTime        60         the default   (seconds a connect waits for the cache)
//   140  SQLDebugMsgs          0          0
#pragma once

#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_settings.h"

inline constexpr char GX_ORCL_SETTINGS_PATH[] = "DAE\\ORACLE_OCI";

inline constexpr GXDriverSetting kOrclSettings[] = {
    {10, "RMThreadMin", 8, kZeroDefault, GXSettingThreads},
    {20, "RMThreadMax", 32, kZeroDefault, GXSettingThreads},
    {30, "CacheMaxConn", 32, kZeroDefault, &GXDriverSettings::cacheMaxConn},
    {40, "CacheFreeSlots", 16, kZeroKept, &GXDriverSettings::cacheFreeSlots},
    {50, "CacheInitSlots", 64, kZeroDefault, &GXDriverSettings::cacheInitSlots},
    {60, "CacheConnTimeOut", 120, kZeroDefault, &GXDriverSettings::cacheConnTimeOut},
    {70, "CacheCleanInterval", 120, kZeroDefault, &GXDriverSettings::cacheCleanInterval},
    {80, "CacheDebugMsgs", 0, kZeroKept, &GXDriverSettings::cacheDebugMsgs},
    {90, "RSBufferInitRows", 25, kZeroDefault, &GXDriverSettings::rsBufferInitRows},
    {100, "RSBufferMaxRows", 100, kZeroDefault, &GXDriverSettings::rsBufferMaxRows},
    {110, "RSBufferMaxSize", 32768, kZeroDefault, &GXDriverSettings::rsBufferMaxSize},
    {120, "RSBufferMaxBuffSize", 65536000, kZeroDefault, &GXDriverSettings::rsBufferMaxBuffSize},
    {130, "ConnGiveUpTime", 60, kZeroDefault, GXSettingGiveUp},
    {140, "SQLDebugMsgs", 0, kZeroKept, &GXDriverSettings::sqlDebugMsgs},
};

inline constexpr const char* kOrclSettingPaths[] = {GX_ORCL_SETTINGS_PATH};

inline constexpr GXDriverAdminSpec kOrclAdminSpec{
    .name = "Module ORCL Data Basic",
    .description = "provides ORCL DAD services",
    .settings = kOrclSettings,
    .paths = kOrclSettingPaths,
};
