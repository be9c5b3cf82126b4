// The driver's settings: one block per supported driver, read below
// "DAE\<driver name>" by the kit's table reader (driver_kit/
// driver_settings.h), and the request manager's thread limits below DAE\ODBC.
//
// The rows below are the table (docs/configuration.md is made from them);
// LogicalNull is the kit's kDriverLogicalNullRow; the users per data source
// are always 1.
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
    GXDriverRow("DAE\\ODBC", 10, "RMThreadMin", 0, kZeroDefault, kDriverThreads, "fewest threads of the driver's request manager"),
    GXDriverRow("DAE\\ODBC", 20, "RMThreadMax", 32, kZeroDefault, kDriverThreads, "most threads of the driver's request manager"),
    GXDriverRow("DAE\\ODBC", 30, "CacheMaxConn", 0, kZeroDefault, kDriverCacheMaxConn, "connections kept per data source", "no limit"),
    GXDriverRow("DAE\\ODBC", 40, "CacheFreeSlots", 16, kZeroKept, kDriverCacheFreeSlots, "free connections kept per cache item"),
    GXDriverRow("DAE\\ODBC", 50, "CacheInitSlots", 16, kZeroDefault, kDriverCacheInitSlots, "first size of a cache item"),
    GXDriverRow("DAE\\ODBC", 60, "CacheConnTimeOut", 120, kZeroDefault, kDriverCacheConnTimeOut, "idle seconds before the cleaner closes a connection"),
    GXDriverRow("DAE\\ODBC", 70, "CacheCleanInterval", 120, kZeroDefault, kDriverCacheCleanInterval, "seconds between passes of the cache cleaner"),
    GXDriverRow("DAE\\ODBC", 80, "CacheDebugMsgs", 0, kZeroKept, kDriverCacheDebugMsgs, "1: log each cache event"),
    GXDriverRow("DAE\\ODBC", 90, "RSBufferInitRows", 25, kZeroDefault, kDriverRsBufferInitRows, "rows fetched in one block"),
    GXDriverRow("DAE\\ODBC", 100, "RSBufferMaxRows", 100, kZeroDefault, kDriverRsBufferMaxRows, "most rows a result set keeps buffered"),
    GXDriverRow("DAE\\ODBC", 110, "RSBufferMaxSize", 32768, kZeroDefault, kDriverRsBufferMaxSize, "most bytes of rows a result set keeps buffered (the fewer rows of this and RSBufferMaxRows)"),
    GXDriverRow("DAE\\ODBC", 120, "RSBufferMaxBuffSize", 0, kZeroDefault, kDriverRsBufferMaxBuffSize, "largest buffer a result set allocates, in bytes", "the result set uses 65536000"),
    GXDriverRow("DAE\\ODBC", 130, "ConnGiveUpTime", 60, kZeroDefault, kDriverGiveUp, "seconds a connect waits for the cache"),
    GXDriverRow("DAE\\ODBC", 140, "SQLDebugMsgs", 0, kZeroKept, kDriverSqlDebugMsgs, "1: log each statement run"),
    GXDriverRow("DAE\\ODBC", 150, "EnableSQLParser", 1, kZeroKept, kDriverEnableSQLParser, "1: the statement text is translated before it is run"),
    GXDriverRow("DAE\\ODBC", 160, "StatementCacheSize", 16, kZeroKept, kDriverStatementCacheSize, "prepared statements kept per connection", "no statements kept"),
};

// A set writes below the key of every supported driver; a get reads DAE\ODBC.
inline constexpr const char* kOdbcSettingPaths[] = {"DAE\\ODBC", "DAE\\INFORMIX_CLI", "DAE\\DB2_CLI"};

inline constexpr GXDriverAdminSpec kOdbcAdminSpec{
    .name = "Module ODBC Data Basic",
    .description = "provides ODBC DAD services",
    .settings = kOdbcSettings,
    .paths = kOdbcSettingPaths,
};
