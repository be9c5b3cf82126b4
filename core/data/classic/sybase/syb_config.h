// The Sybase driver's settings, below "DAE\SYBASE_CTLIB" (the kit's table
// reader, driver_kit/driver_settings.h; LogicalNull below "DAE"), with the
// Oracle driver's defaults. Administration commands 100 and 110 take the
// ids 10 to 130; SQLDebugMsgs is read but has no id.
#pragma once

#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_settings.h"

inline constexpr char GX_SYB_SETTINGS_PATH[] = "DAE\\SYBASE_CTLIB";

inline constexpr GXDriverSetting kSybSettings[] = {
    {10, "RMThreadMin", 8, kZeroDefault, GXSettingThreads},
    {20, "RMThreadMax", 32, kZeroDefault, GXSettingThreads},
    {30, "CacheMaxConn", 32, kZeroDefault, &GXDriverSettings::cacheMaxConn},
    {40, "CacheFreeSlots", 16, kZeroKept, &GXDriverSettings::cacheFreeSlots},
    {50, "CacheInitSlots", 64, kZeroDefault, &GXDriverSettings::cacheInitSlots},
    {60, "CacheConnTimeOut", 120, kZeroDefault, &GXDriverSettings::cacheConnTimeOut},
    {70, "CacheCleanInterval", 120, kZeroDefault, &GXDriverSettings::cacheCleanInterval},
    {80, "CacheDebugMsgs", 0, kZeroKept, &GXDriverSettings::cacheDebugMsgs},
    {90, "RSBufferInitRows", 25, kZeroDefault, &GXDriverSettings::rsBufferInitRows},
    {100, "RSBufferMaxRows", 100, kZeroDefault, &GXDriverSettings::rsBufferMaxRows},
    {110, "RSBufferMaxSize", 32768, kZeroDefault, &GXDriverSettings::rsBufferMaxSize},
    {120, "RSBufferMaxBuffSize", 65536000, kZeroDefault, &GXDriverSettings::rsBufferMaxBuffSize},
    {130, "ConnGiveUpTime", 60, kZeroDefault, GXSettingGiveUp},
    {0, "SQLDebugMsgs", 0, kZeroKept, &GXDriverSettings::sqlDebugMsgs},  // no administration id
};

inline constexpr const char* kSybSettingPaths[] = {GX_SYB_SETTINGS_PATH};

inline constexpr GXDriverAdminSpec kSybAdminSpec{
    .name = "Module SYB Data Basic",
    .description = "provides SYB DAD services",
    .settings = GXDriverSettingTable(kSybSettings).first(13),
    .paths = kSybSettingPaths,
};
