// The module's settings: one record per served driver, read below
// "DAE2\<driver name>" by the kit's table reader (driver_kit/
// driver_settings.h) and kept as the family's dad_config_params; the
// request manager's thread limits and CacheMaxGlobConn below DAE2\ODBC only.
//
// The rows below are the table; CacheMaxGlobConn is read apart, below
// DAE2\ODBC only, module-wide. The users per data source are always 1.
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
    GXDriverRow("DAE2\\ODBC", 10, "RMThreadMin", 8, kZeroDefault, kDriverThreads, "fewest threads of the driver's request manager"),
    GXDriverRow("DAE2\\ODBC", 20, "RMThreadMax", 32, kZeroDefault, kDriverThreads, "most threads of the driver's request manager"),
    GXDriverRow("DAE2\\ODBC", 30, "CacheMaxConn", 32, kZeroDefault, kDriverCacheMaxConn, "connections kept per data source"),
    GXDriverRow("DAE2\\ODBC", 40, "CacheFreeSlots", 16, kZeroKept, kDriverCacheFreeSlots, "free connections kept per cache item"),
    GXDriverRow("DAE2\\ODBC", 50, "CacheInitSlots", 64, kZeroDefault, kDriverCacheInitSlots, "first size of a cache item"),
    GXDriverRow("DAE2\\ODBC", 60, "CacheConnTimeOut", 120, kZeroDefault, kDriverCacheConnTimeOut, "idle seconds before the cleaner closes a connection"),
    GXDriverRow("DAE2\\ODBC", 70, "CacheCleanInterval", 120, kZeroDefault, kDriverCacheCleanInterval, "seconds between passes of the cache cleaner"),
    GXDriverRow("DAE2\\ODBC", 80, "CacheDebugMsgs", 0, kZeroKept, kDriverCacheDebugMsgs, "1: log each cache event"),
    GXDriverRow("DAE2\\ODBC", 90, "RSBufferInitRows", 25, kZeroDefault, kDriverRsBufferInitRows, "rows fetched in one block"),
    GXDriverRow("DAE2\\ODBC", 100, "RSBufferMaxRows", 100, kZeroDefault, kDriverRsBufferMaxRows, "most rows a result set keeps buffered"),
    GXDriverRow("DAE2\\ODBC", 110, "RSBufferMaxSize", 32768, kZeroDefault, kDriverRsBufferMaxSize, "most bytes of rows a result set keeps buffered (the fewer rows of this and RSBufferMaxRows)"),
    GXDriverRow("DAE2\\ODBC", 120, "RSBufferMaxBuffSize", 65536000, kZeroDefault, kDriverRsBufferMaxBuffSize, "largest buffer a result set allocates, in bytes"),
    GXDriverRow("DAE2\\ODBC", 130, "ConnGiveUpTime", 60, kZeroDefault, kDriverGiveUp, "seconds a connect waits for the cache"),
    GXDriverRow("DAE2\\ODBC", 140, "SQLDebugMsgs", 0, kZeroKept, kDriverSqlDebugMsgs, "1: log each statement run"),
    GXDriverRow("DAE2\\ODBC", 150, "EnableSQLParser", 1, kZeroKept, kDriverEnableSQLParser, "administered; the driver keeps it but does not act on it"),
    GXDriverRow("DAE2\\ODBC", 0, "CacheMaxGlobConn", 128, kZeroDefault, kDriverNone, "connections of the whole module, over every data source"),
};

// The module-wide limit of global connections (no administration id, read
// apart: its slot is no block field).
inline constexpr const GXDriverSetting& kOdbc2CacheMaxGlobConn = kOdbc2Settings[15];

// A set writes below the key of every served driver; a get reads DAE2\ODBC.
inline constexpr const char* kOdbc2SettingPaths[] = {"DAE2\\ODBC", "DAE2\\INFORMIX_CLI", "DAE2\\DB2_CLI"};

inline constexpr GXDriverAdminSpec kOdbc2AdminSpec{
    .name = "Module ODBC Data Basic",
    .description = "provides ODBC DAD services",
    .settings = kOdbc2Settings,
    .paths = kOdbc2SettingPaths,
};
