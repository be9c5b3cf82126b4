// The Oracle driver's settings, below "DAE\ORACLE_OCI" (the kit's table
// reader, driver_kit/driver_settings.h; LogicalNull below "DAE"): the rows
// below, from which docs/configuration.md is made.
#pragma once

#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_settings.h"

inline constexpr char GX_ORCL_SETTINGS_PATH[] = "DAE\\ORACLE_OCI";

inline constexpr auto kOrclSettings = GXDriverRows(GX_ORCL_SETTINGS_PATH, {});

inline constexpr const char* kOrclSettingPaths[] = {GX_ORCL_SETTINGS_PATH};

inline constexpr GXDriverAdminSpec kOrclAdminSpec{
    .name = "Module ORCL Data Basic",
    .description = "provides ORCL DAD services",
    .settings = kOrclSettings,
    .paths = kOrclSettingPaths,
};
