// The module's settings: one record per served driver, read below
// "DAE2\<driver name>" by the kit's table reader (driver_kit/
// driver_settings.h) and kept as the family's dad_config_params; the
// request manager's thread limits and CacheMaxGlobConn below DAE2\ODBC only.
//
//   id   value name            default  a read 0 gives
//   10   RMThreadMin           8        the default   (DAE2\ODBC only)
//   20   RMThreadMax           32       the default   (DAE2\ODBC only)
//   30   CacheMaxConn          32       the default
//   40   CacheFreeSlots        16       0
//   50   CacheInitSlots        64       the default
//   60   CacheConnTimeOut      120      the default
//   70   CacheCleanInterval    120      the default
//   80   CacheDebugMsgs        0        0
//   90   RSBufferInitRows      25       the default
//   100  RSBufferMaxRows       100      the default
//   110  RSBufferMaxSize       32768    the default
//   120  RSBufferMaxBuffSize   65536000 the default
//   130  ConnGiveUpTime        60       the default
//   140  SQLDebugMsgs          0        0
//   150  EnableSQLParser       (administered only; the driver does not read it)
//   --   CacheMaxGlobConn      128      the default   (DAE2\ODBC only, module-wide)
//   users per data source: always 1
//
//   DAE2\DRIVERS\<id>  LIBRARY (path of the library), NAME (its display name)
#pragma once

#include <array>
#include <cstdint>

#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_settings.h"
#include "driver_kit/odbc_library.h"

inline constexpr std::array<GXOdbcServedDriver, 3> GX_ODBC2_SUPPORTED_DRIVERS{{
    {1, "ODBC"}, {128, "INFORMIX_CLI"}, {256, "DB2_CLI"}}};

inline constexpr char kOdbc2Root[] = "DAE2";

inline constexpr GXDriverSetting kOdbc2Settings[] = {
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
    {150, "EnableSQLParser", 1, kZeroKept, &GXDriverSettings::enableSQLParser},
};

// The module-wide limit of global connections (no administration id).
inline constexpr GXDriverSetting kOdbc2CacheMaxGlobConn{0, "CacheMaxGlobConn", 128, kZeroDefault,
                                                        &GXDriverSettings::cacheMaxConn};

// A set writes below the key of every served driver; a get reads DAE2\ODBC.
inline constexpr const char* kOdbc2SettingPaths[] = {"DAE2\\ODBC", "DAE2\\INFORMIX_CLI", "DAE2\\DB2_CLI"};

inline constexpr GXDriverAdminSpec kOdbc2AdminSpec{
    .name = "Module ODBC Data Basic",
    .description = "provides ODBC DAD services",
    .settings = kOdbc2Settings,
    .paths = kOdbc2SettingPaths,
};
