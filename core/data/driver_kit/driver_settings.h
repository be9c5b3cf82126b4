// A classic driver's settings: one block of values read below the driver's
// key ("DAE\<driver name>") at the first Init and by the reload command, and
// the table of setting rows (gx/setting_rows.h) that names them, which the
// reader, the administration commands (driver_admin.h) and the settings
// reference share. Each driver declares its own table: the rows every
// driver has (GXDriverRows, with the defaults the driver keeps otherwise),
// then its own, one GXDriverRow each:
//
//   inline constexpr auto kMySettings = GXDriverRows("DAE\\MY", {.cacheInitSlots = 16},
//     GXDriverRow("DAE\\MY", 150, "MyValue", 1, kZeroKept, kDriverFixed, "what it does"));
//
// A value that cannot be read gives its default; a read 0 gives the default
// where the row says so (kZeroDefault) and stays 0 otherwise (kZeroKept).
// The thread-limit rows are the request manager's: read apart
// (GXDriverReadSetting) and sent to the manager, never kept in the block.
// The give-up time is the one atomic field: the administration command puts
// it in use at once.
// "LogicalNull" is no row of a driver: it is read below "DAE" (the engine's
// own key first) into every block of a classic driver
// (kDriverLogicalNullRow). The users per data source are always 1.
//
// A reload reads a new block and puts it in place of the one in use with one
// store; blocks it replaced stay allocated, since running requests may
// still read them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "gx/context.h"
#include "gx/setting_rows.h"

struct GXDriverSettings {
  std::atomic<uint32_t> giveUpTime{0};  // seconds a connect waits for the cache
  uint32_t cacheInitSlots = 0;          // first size of a cache item
  uint32_t cacheFreeSlots = 0;          // free connections kept per item
  uint32_t usersPerDataSource = 1;      // always 1
  uint32_t cacheConnTimeOut = 0;        // idle seconds before the cleaner closes one
  uint32_t cacheCleanInterval = 0;      // seconds between cleaner passes
  uint32_t cacheMaxConn = 0;            // connections per data source; 0 no limit
  uint32_t rsBufferMaxRows = 0;
  uint32_t rsBufferMaxSize = 0;
  uint32_t rsBufferInitRows = 0;
  uint32_t rsBufferMaxBuffSize = 0;     // 0: the result set uses 65536000
  uint32_t cacheDebugMsgs = 0;
  uint32_t sqlDebugMsgs = 0;
  uint32_t enableSQLParser = 0;
  uint32_t logicalNull = 0;
  uint32_t statementCacheSize = 0;     // prepared statements kept per connection; 0 none
};

// Where a row's value goes (the row's slot). A Fixed row is administered
// only: a set of it is accepted and stored nowhere, a get answers its default.
enum GXDriverSlot : uint8_t {
  kDriverNone = 0,     // read apart by the module
  kDriverThreads,  // a thread limit of the driver's request manager
  kDriverGiveUp,
  kDriverFixed,
  kDriverCacheInitSlots,
  kDriverCacheFreeSlots,
  kDriverCacheConnTimeOut,
  kDriverCacheCleanInterval,
  kDriverCacheMaxConn,
  kDriverRsBufferMaxRows,
  kDriverRsBufferMaxSize,
  kDriverRsBufferInitRows,
  kDriverRsBufferMaxBuffSize,
  kDriverCacheDebugMsgs,
  kDriverSqlDebugMsgs,
  kDriverEnableSQLParser,
  kDriverStatementCacheSize,
};

// The block field of a slot; null for the thread, give-up and fixed slots.
uint32_t GXDriverSettings::*GXDriverField(uint8_t slot);

using GXDriverSetting = GXSettingRow;

// A row of a driver's table: a number of 0 .. 2^32-1, read again by the
// reload command (the thread limits and the give-up time are put in use at
// once by a set).
constexpr GXSettingRow GXDriverRow(const char* path, uint16_t adminId, const char* name, uint32_t defaultValue,
                                   GXSettingZero zero, GXDriverSlot slot, const char* description,
                                   const char* zeroMeans = nullptr) {
  const bool atOnce = slot == kDriverThreads || slot == kDriverGiveUp;
  return {.path = path,
          .name = name,
          .defaultValue = defaultValue,
          .min = 0,
          .max = 0xFFFFFFFFll,
          .zero = zero,
          .zeroMeans = zeroMeans,
          .effect = atOnce ? GXSettingEffect::Set : GXSettingEffect::Reload,
          .description = description,
          .adminId = adminId,
          .slot = slot};
}

// LogicalNull, read below "DAE" into every block of a classic driver.
inline constexpr GXSettingRow kDriverLogicalNullRow{
    .path = "DAE",
    .name = "LogicalNull",
    .min = 0,
    .max = 0xFFFFFFFFll,
    .effect = GXSettingEffect::Reload,
    .description = "how a classic driver's result sets show a null (read below DAE, the engine's own key first)",
};

// The defaults of the rows every driver has (administration ids 10 to 140)
// where a driver keeps them otherwise, with what a 0 means there.
struct GXDriverCommonDefaults {
  uint32_t threadMin = 8;
  uint32_t cacheMaxConn = 32;
  const char* cacheMaxConnZero = nullptr;
  uint32_t cacheInitSlots = 64;
  uint32_t rsBufferMaxBuffSize = 65536000;
  const char* rsBufferMaxBuffSizeZero = nullptr;
  uint16_t sqlDebugId = 140;  // 0: read but not administered
};

// The rows every driver has below `path`, then the driver's own `more`.
template <class... More>
constexpr std::array<GXDriverSetting, 14 + sizeof...(More)> GXDriverRows(const char* path, GXDriverCommonDefaults d,
                                                                         More... more) {
  // One row a line, as the drivers' tables stand.
  // clang-format off
  return {{
      GXDriverRow(path, 10, "RMThreadMin", d.threadMin, kZeroDefault, kDriverThreads, "fewest threads of the driver's request manager"),
      GXDriverRow(path, 20, "RMThreadMax", 32, kZeroDefault, kDriverThreads, "most threads of the driver's request manager"),
      GXDriverRow(path, 30, "CacheMaxConn", d.cacheMaxConn, kZeroDefault, kDriverCacheMaxConn, "connections kept per data source", d.cacheMaxConnZero),
      GXDriverRow(path, 40, "CacheFreeSlots", 16, kZeroKept, kDriverCacheFreeSlots, "free connections kept per cache item"),
      GXDriverRow(path, 50, "CacheInitSlots", d.cacheInitSlots, kZeroDefault, kDriverCacheInitSlots, "first size of a cache item"),
      GXDriverRow(path, 60, "CacheConnTimeOut", 120, kZeroDefault, kDriverCacheConnTimeOut, "idle seconds before the cleaner closes a connection"),
      GXDriverRow(path, 70, "CacheCleanInterval", 120, kZeroDefault, kDriverCacheCleanInterval, "seconds between passes of the cache cleaner"),
      GXDriverRow(path, 80, "CacheDebugMsgs", 0, kZeroKept, kDriverCacheDebugMsgs, "1: log each cache event"),
      GXDriverRow(path, 90, "RSBufferInitRows", 25, kZeroDefault, kDriverRsBufferInitRows, "rows fetched in one block"),
      GXDriverRow(path, 100, "RSBufferMaxRows", 100, kZeroDefault, kDriverRsBufferMaxRows, "most rows a result set keeps buffered"),
      GXDriverRow(path, 110, "RSBufferMaxSize", 32768, kZeroDefault, kDriverRsBufferMaxSize, "most bytes of rows a result set keeps buffered (the fewer rows of this and RSBufferMaxRows)"),
      GXDriverRow(path, 120, "RSBufferMaxBuffSize", d.rsBufferMaxBuffSize, kZeroDefault, kDriverRsBufferMaxBuffSize, "largest buffer a result set allocates, in bytes", d.rsBufferMaxBuffSizeZero),
      GXDriverRow(path, 130, "ConnGiveUpTime", 60, kZeroDefault, kDriverGiveUp, "seconds a connect waits for the cache"),
      GXDriverRow(path, d.sqlDebugId, "SQLDebugMsgs", 0, kZeroKept, kDriverSqlDebugMsgs, "1: log each statement run"),
      more...,
  }};
  // clang-format on
}

using GXDriverSettingTable = std::span<const GXDriverSetting>;

// The row of an administration id, or of a value name; null when none.
const GXDriverSetting* GXDriverFindSetting(GXDriverSettingTable table, uint16_t adminId);
const GXDriverSetting* GXDriverFindSetting(GXDriverSettingTable table, const char* name);

// Every field of the table at its default (and LogicalNull 0).
void GXDriverSettingsDefaults(GXDriverSettingTable table, GXDriverSettings* block);

// One value by its row's rule, read below `path` of the current instance.
uint32_t GXDriverReadSetting(IGXContext* context, const char* path, const GXDriverSetting& row);

// Every field of the table read below `path`, LogicalNull below
// `logicalNullRoot` (null: not read, 0). Without a context the fields take
// their defaults.
void GXDriverReadSettings(IGXContext* context, const char* path, GXDriverSettingTable table,
                          GXDriverSettings* block, const char* logicalNullRoot = "DAE");
