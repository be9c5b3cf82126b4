// The JDBC-style Sybase driver's settings, below "DAE2\SYBASE_CTLIB" (the
// kit's table reader, driver_kit/driver_settings.h; no LogicalNull): the
// rows below. The users per data source are always 1.
//
// XALibrary, the XA library RegisterResource loads, is a text row read
// apart and not administered.
#pragma once

#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_settings.h"

inline constexpr char GX_SYB2_SETTINGS_PATH[] = "DAE2\\SYBASE_CTLIB";
inline constexpr char GX_SYB2_XA_LIBRARY[] = "libgxctxa.so";

inline constexpr auto kSyb2Settings =
    GXDriverRows(GX_SYB2_SETTINGS_PATH, {},
                 GXDriverRow(GX_SYB2_SETTINGS_PATH, 150, "EnableSQLParser", 1, kZeroKept, kDriverEnableSQLParser,
                             "1: the statement text is translated before it is run"),
                 GXDriverSetting{.path = GX_SYB2_SETTINGS_PATH,
                                 .name = "XALibrary",
                                 .type = GXSettingType::Text,
                                 .effect = GXSettingEffect::EachUse,
                                 .description = "the XA library a resource registration loads",
                                 .defaultText = GX_SYB2_XA_LIBRARY});

inline constexpr const char* kSyb2SettingPaths[] = {GX_SYB2_SETTINGS_PATH};

inline constexpr GXDriverAdminSpec kSyb2AdminSpec{
    .name = "Module SYB Data Basic",
    .description = "provides SYB DAD services",
    .settings = kSyb2Settings,
    .paths = kSyb2SettingPaths,
};
