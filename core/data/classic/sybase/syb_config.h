// The Sybase driver's settings, below "DAE\SYBASE_CTLIB" (the kit's table
// reader, driver_kit/driver_settings.h; LogicalNull below "DAE"), with the
// Oracle driver's defaults. Administration commands 100 and 110 take the
// ids 10 to 130; SQLDebugMsgs is read but has no id.
#pragma once

#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_settings.h"

inline constexpr char GX_SYB_SETTINGS_PATH[] = "DAE\\SYBASE_CTLIB";

inline constexpr GXDriverSetting kSybSettings[] = {
    GXDriverRow(GX_SYB_SETTINGS_PATH, 10, "RMThreadMin", 8, kZeroDefault, kDriverThreads, "fewest threads of the driver's request manager"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 20, "RMThreadMax", 32, kZeroDefault, kDriverThreads, "most threads of the driver's request manager"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 30, "CacheMaxConn", 32, kZeroDefault, kDriverCacheMaxConn, "connections kept per data source"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 40, "CacheFreeSlots", 16, kZeroKept, kDriverCacheFreeSlots, "free connections kept per cache item"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 50, "CacheInitSlots", 64, kZeroDefault, kDriverCacheInitSlots, "first size of a cache item"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 60, "CacheConnTimeOut", 120, kZeroDefault, kDriverCacheConnTimeOut, "idle seconds before the cleaner closes a connection"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 70, "CacheCleanInterval", 120, kZeroDefault, kDriverCacheCleanInterval, "seconds between passes of the cache cleaner"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 80, "CacheDebugMsgs", 0, kZeroKept, kDriverCacheDebugMsgs, "1: log each cache event"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 90, "RSBufferInitRows", 25, kZeroDefault, kDriverRsBufferInitRows, "rows fetched in one block"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 100, "RSBufferMaxRows", 100, kZeroDefault, kDriverRsBufferMaxRows, "most rows a result set keeps buffered"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 110, "RSBufferMaxSize", 32768, kZeroDefault, kDriverRsBufferMaxSize, "most bytes of rows a result set keeps buffered (the fewer rows of this and RSBufferMaxRows)"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 120, "RSBufferMaxBuffSize", 65536000, kZeroDefault, kDriverRsBufferMaxBuffSize, "largest buffer a result set allocates, in bytes"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 130, "ConnGiveUpTime", 60, kZeroDefault, kDriverGiveUp, "seconds a connect waits for the cache"),
    GXDriverRow(GX_SYB_SETTINGS_PATH, 0, "SQLDebugMsgs", 0, kZeroKept, kDriverSqlDebugMsgs, "1: log each statement run"),  // no administration id
};

inline constexpr const char* kSybSettingPaths[] = {GX_SYB_SETTINGS_PATH};

inline constexpr GXDriverAdminSpec kSybAdminSpec{
    .name = "Module SYB Data Basic",
    .description = "provides SYB DAD services",
    .settings = GXDriverSettingTable(kSybSettings).first(13),
    .paths = kSybSettingPaths,
};
