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

inline constexpr GXDriverSetting kSyb2Settings[] = {
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 10, "RMThreadMin", 8, kZeroDefault, kDriverThreads, "fewest threads of the driver's request manager"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 20, "RMThreadMax", 32, kZeroDefault, kDriverThreads, "most threads of the driver's request manager"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 30, "CacheMaxConn", 32, kZeroDefault, kDriverCacheMaxConn, "connections kept per data source"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 40, "CacheFreeSlots", 16, kZeroKept, kDriverCacheFreeSlots, "free connections kept per cache item"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 50, "CacheInitSlots", 64, kZeroDefault, kDriverCacheInitSlots, "first size of a cache item"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 60, "CacheConnTimeOut", 120, kZeroDefault, kDriverCacheConnTimeOut, "idle seconds before the cleaner closes a connection"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 70, "CacheCleanInterval", 120, kZeroDefault, kDriverCacheCleanInterval, "seconds between passes of the cache cleaner"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 80, "CacheDebugMsgs", 0, kZeroKept, kDriverCacheDebugMsgs, "1: log each cache event"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 90, "RSBufferInitRows", 25, kZeroDefault, kDriverRsBufferInitRows, "rows fetched in one block"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 100, "RSBufferMaxRows", 100, kZeroDefault, kDriverRsBufferMaxRows, "most rows a result set keeps buffered"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 110, "RSBufferMaxSize", 32768, kZeroDefault, kDriverRsBufferMaxSize, "most bytes of rows a result set keeps buffered (the fewer rows of this and RSBufferMaxRows)"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 120, "RSBufferMaxBuffSize", 65536000, kZeroDefault, kDriverRsBufferMaxBuffSize, "largest buffer a result set allocates, in bytes"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 130, "ConnGiveUpTime", 60, kZeroDefault, kDriverGiveUp, "seconds a connect waits for the cache"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 140, "SQLDebugMsgs", 0, kZeroKept, kDriverSqlDebugMsgs, "1: log each statement run"),
    GXDriverRow(GX_SYB2_SETTINGS_PATH, 150, "EnableSQLParser", 1, kZeroKept, kDriverEnableSQLParser, "1: the statement text is translated before it is run"),
    {.path = GX_SYB2_SETTINGS_PATH, .name = "XALibrary", .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse, .description = "the XA library a resource registration loads",
     .defaultText = GX_SYB2_XA_LIBRARY},
};

inline constexpr const char* kSyb2SettingPaths[] = {GX_SYB2_SETTINGS_PATH};

inline constexpr GXDriverAdminSpec kSyb2AdminSpec{
    .name = "Module SYB Data Basic",
    .description = "provides SYB DAD services",
    .settings = kSyb2Settings,
    .paths = kSyb2SettingPaths,
};
