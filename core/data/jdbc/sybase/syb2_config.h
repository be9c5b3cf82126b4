// The JDBC-style Sybase driver's settings, below "DAE2\SYBASE_CTLIB" (the
// kit's table reader, driver_kit/driver_settings.h; no LogicalNull):
//
//   id   value name            default    a read 0 gives
//   10   RMThreadMin           8          the default   (the request manager's)
//   20   RMThreadMax           32         the default   (the request manager's)
//   30   CacheMaxConn          32         the default
//   40   CacheFreeSlots        16         0
//   50   CacheInitSlots        64         the default
//   60   CacheConnTimeOut      120        the default
//   70   CacheCleanInterval    120        the default
//   80   CacheDebugMsgs        0          0
//   90   RSBufferInitRows      25         the default
//   100  RSBufferMaxRows       100        the default
//   110  RSBufferMaxSize       32768      the default
//   120  RSBufferMaxBuffSize   65536000   the default   (0 before the first read)
//   130  ConnGiveUpTime        60         the default
//   140  SQLDebugMsgs          0          0
//   150  EnableSQLParser       1          0             (NativeSQL translates)
//   users per data source: always 1
//
// Not administered: the text XALibrary, the XA library RegisterResource
// loads ("libgxctxa.so" by default).
#pragma once

#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_settings.h"

inline constexpr char GX_SYB2_SETTINGS_PATH[] = "DAE2\\SYBASE_CTLIB";
inline constexpr char GX_SYB2_XA_LIBRARY[] = "libgxctxa.so";

inline constexpr GXDriverSetting kSyb2Settings[] = {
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
    {140, "SQLDebugMsgs", 0, kZeroKept, &GXDriverSettings::sqlDebugMsgs},
    {150, "EnableSQLParser", 1, kZeroKept, &GXDriverSettings::enableSQLParser},
};

inline constexpr const char* kSyb2SettingPaths[] = {GX_SYB2_SETTINGS_PATH};

inline constexpr GXDriverAdminSpec kSyb2AdminSpec{
    .name = "Module SYB Data Basic",
    .description = "provides SYB DAD services",
    .settings = kSyb2Settings,
    .paths = kSyb2SettingPaths,
};
