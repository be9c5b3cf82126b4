// The Sybase driver's settings, below "DAE\SYBASE_CTLIB" (the kit's table
// reader, driver_kit/driver_settings.h; LogicalNull below "DAE"), with the
// Oracle driver's defaults. Administration commands 100 and 110 take the
// ids 10 to 130; SQLDebugMsgs is read but has no id.
#pragma once

#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_settings.h"

inline constexpr char GX_SYB_SETTINGS_PATH[] = "DAE\\SYBASE_CTLIB";

inline constexpr auto kSybSettings = GXDriverRows(GX_SYB_SETTINGS_PATH, {.sqlDebugId = 0});

inline constexpr const char* kSybSettingPaths[] = {GX_SYB_SETTINGS_PATH};

inline constexpr GXDriverAdminSpec kSybAdminSpec{
    .name = "Module SYB Data Basic",
    .description = "provides SYB DAD services",
    .settings = GXDriverSettingTable(kSybSettings).first(13),
    .paths = kSybSettingPaths,
};
