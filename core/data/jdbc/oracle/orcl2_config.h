// The JDBC-style Oracle driver's settings, below "DAE2\ORACLE_OCI" (the
// kit's table reader, driver_kit/driver_settings.h; no LogicalNull): the
// rows below. The users per data source are always 1.
#pragma once

#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_settings.h"

inline constexpr char GX_ORCL2_SETTINGS_PATH[] = "DAE2\\ORACLE_OCI";

inline constexpr auto kOrcl2Settings =
    GXDriverRows(GX_ORCL2_SETTINGS_PATH, {},
                 GXDriverRow(GX_ORCL2_SETTINGS_PATH, 150, "EnableSQLParser", 1, kZeroKept, kDriverFixed,
                             "administered only: a set is accepted and stored nowhere, a get answers 1"));

inline constexpr const char* kOrcl2SettingPaths[] = {GX_ORCL2_SETTINGS_PATH};

inline constexpr GXDriverAdminSpec kOrcl2AdminSpec{
    .name = "Module ORCL2 Data Basic",
    .description = "provides ORCL JDBC services",
    .settings = kOrcl2Settings,
    .paths = kOrcl2SettingPaths,
};
