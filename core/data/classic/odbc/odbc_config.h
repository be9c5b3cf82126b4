// The driver's settings: one block per supported driver, read below
// "DAE\<driver name>" by the kit's table reader (driver_kit/
// driver_settings.h), and the request manager's thread limits below DAE\ODBC.
//
//   id   value name            default  a read 0 gives
//   10   RMThreadMin           0        the default   (DAE\ODBC only)
//   20   RMThreadMax           32       the default   (DAE\ODBC only)
//   30   CacheMaxConn          0        the default   (connections per data source; 0 no limit)
//   40   CacheFreeSlots        16       0             (free connections kept per item)
//   50   CacheInitSlots        16       the default   (first size of a cache item)
//   60   CacheConnTimeOut      120      the default   (idle seconds before the cleaner closes one)
//   70   CacheCleanInterval    120      the default   (cleaner period, first block)
//   80   CacheDebugMsgs        0        0
//   90   RSBufferInitRows      25       the default
//   100  RSBufferMaxRows       100      the default
//   110  RSBufferMaxSize       32768    the default
//   120  RSBufferMaxBuffSize   0        the default   (0: the result set uses 65536000)
//   130  ConnGiveUpTime        60       the default   (seconds a connect waits for the cache)
//   140  SQLDebugMsgs          0        0
//   150  EnableSQLParser       1        0
//   160  StatementCacheSize    16       0             (prepared statements kept per connection)
//   LogicalNull (below DAE, the engine's own key first)   0
//   users per data source: always 1, not configurable
//
//   DAE\DRIVERS\<id>  LIBRARY (path of the library), NAME (its display name)
#pragma once

#include <array>
#include <cstdint>

#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_settings.h"
#include "driver_kit/odbc_library.h"

using GXDSODBCSupportedDriver = GXOdbcServedDriver;
inline constexpr std::array<GXDSODBCSupportedDriver, 3> GX_ODBC_SUPPORTED_DRIVERS{{
    {1, "ODBC"}, {128, "INFORMIX_CLI"}, {256, "DB2_CLI"}}};

using GXDSODBCConfigBlock = GXDriverSettings;

inline constexpr GXDriverSetting kOdbcSettings[] = {
    {10, "RMThreadMin", 0, kZeroDefault, GXSettingThreads},
    {20, "RMThreadMax", 32, kZeroDefault, GXSettingThreads},
    {30, "CacheMaxConn", 0, kZeroDefault, &GXDriverSettings::cacheMaxConn},
    {40, "CacheFreeSlots", 16, kZeroKept, &GXDriverSettings::cacheFreeSlots},
    {50, "CacheInitSlots", 16, kZeroDefault, &GXDriverSettings::cacheInitSlots},
    {60, "CacheConnTimeOut", 120, kZeroDefault, &GXDriverSettings::cacheConnTimeOut},
    {70, "CacheCleanInterval", 120, kZeroDefault, &GXDriverSettings::cacheCleanInterval},
    {80, "CacheDebugMsgs", 0, kZeroKept, &GXDriverSettings::cacheDebugMsgs},
    {90, "RSBufferInitRows", 25, kZeroDefault, &GXDriverSettings::rsBufferInitRows},
    {100, "RSBufferMaxRows", 100, kZeroDefault, &GXDriverSettings::rsBufferMaxRows},
    {110, "RSBufferMaxSize", 32768, kZeroDefault, &GXDriverSettings::rsBufferMaxSize},
    {120, "RSBufferMaxBuffSize", 0, kZeroDefault, &GXDriverSettings::rsBufferMaxBuffSize},
    {130, "ConnGiveUpTime", 60, kZeroDefault, GXSettingGiveUp},
    {140, "SQLDebugMsgs", 0, kZeroKept, &GXDriverSettings::sqlDebugMsgs},
    {150, "EnableSQLParser", 1, kZeroKept, &GXDriverSettings::enableSQLParser},
    {160, "StatementCacheSize", 16, kZeroKept, &GXDriverSettings::statementCacheSize},
};

// A set writes below the key of every supported driver; a get reads DAE\ODBC.
inline constexpr const char* kOdbcSettingPaths[] = {"DAE\\ODBC", "DAE\\INFORMIX_CLI", "DAE\\DB2_CLI"};

inline constexpr GXDriverAdminSpec kOdbcAdminSpec{
    .name = "Module ODBC Data Basic",
    .description = "provides ODBC DAD services",
    .settings = kOdbcSettings,
    .paths = kOdbcSettingPaths,
};
