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

inline constexpr auto kOdbcSettings =
    GXDriverRows("DAE\\ODBC",
                 {.threadMin = 0,
                  .cacheMaxConn = 0,
                  .cacheMaxConnZero = "no limit",
                  .cacheInitSlots = 16,
                  .rsBufferMaxBuffSize = 0,
                  .rsBufferMaxBuffSizeZero = "the result set uses 65536000"},
                 GXDriverRow("DAE\\ODBC", 150, "EnableSQLParser", 1, kZeroKept, kDriverEnableSQLParser,
                             "1: the statement text is translated before it is run"),
                 GXDriverRow("DAE\\ODBC", 160, "StatementCacheSize", 16, kZeroKept, kDriverStatementCacheSize,
                             "prepared statements kept per connection", "no statements kept"));

// A set writes below the key of every supported driver; a get reads DAE\ODBC.
inline constexpr const char* kOdbcSettingPaths[] = {"DAE\\ODBC", "DAE\\INFORMIX_CLI", "DAE\\DB2_CLI"};

inline constexpr GXDriverAdminSpec kOdbcAdminSpec{
    .name = "Module ODBC Data Basic",
    .description = "provides ODBC DAD services",
    .settings = kOdbcSettings,
    .paths = kOdbcSettingPaths,
};
