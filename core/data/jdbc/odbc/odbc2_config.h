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

inline constexpr auto kOdbc2Settings =
    GXDriverRows("DAE2\\ODBC", {},
                 GXDriverRow("DAE2\\ODBC", 150, "EnableSQLParser", 1, kZeroKept, kDriverEnableSQLParser,
                             "administered; the driver keeps it but does not act on it"),
                 GXDriverRow("DAE2\\ODBC", 0, "CacheMaxGlobConn", 128, kZeroDefault, kDriverNone,
                             "connections of the whole module, over every data source"));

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
