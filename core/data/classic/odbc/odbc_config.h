// The driver's settings: one block per supported driver, read below
// "DAE\<driver name>", and the request manager's thread limits below DAE\ODBC.
//
//   value name            default  a read value is taken
//   ConnGiveUpTime        60       when not 0   (seconds a connect waits for the cache)
//   CacheInitSlots        16       when not 0   (first size of a cache item)
//   CacheFreeSlots        16       always       (free connections kept per item)
//   CacheConnTimeOut      120      when not 0   (idle seconds before the cleaner closes one)
//   CacheCleanInterval    120      when not 0   (cleaner period, first block)
//   CacheMaxConn          0        when not 0   (connections per data source; 0 no limit)
//   RSBufferMaxRows       100      when not 0
//   RSBufferMaxSize       32768    when not 0
//   RSBufferInitRows      25       when not 0
//   RSBufferMaxBuffSize   0        when not 0   (0: the result set uses 65536000)
//   CacheDebugMsgs        0        always
//   SQLDebugMsgs          0        always
//   EnableSQLParser       1        always
//   LogicalNull (below DAE, the engine's own key first)   0
//   users per data source: always 1, not configurable
//
//   DAE\ODBC  RMThreadMin 0, RMThreadMax 32 (when not 0)
//   DAE\DRIVERS\<id>  LIBRARY (path of the library), NAME (its display name)
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "gx/context.h"

struct GXDSODBCSupportedDriver {
  uint32_t id;
  const char* name;
};
inline constexpr std::array<GXDSODBCSupportedDriver, 3> GX_ODBC_SUPPORTED_DRIVERS{{
    {1, "ODBC"}, {128, "INFORMIX_CLI"}, {256, "DB2_CLI"}}};

struct GXDSODBCConfigBlock {
  std::atomic<uint32_t> giveUpTime{60};  // administration id 130 stores it at once
  uint32_t cacheInitSlots = 16;
  uint32_t cacheFreeSlots = 16;
  uint32_t usersPerDataSource = 1;
  uint32_t cacheConnTimeOut = 120;
  uint32_t cacheCleanInterval = 120;
  uint32_t cacheMaxConn = 0;
  uint32_t rsBufferMaxRows = 100;
  uint32_t rsBufferMaxSize = 32768;
  uint32_t rsBufferInitRows = 25;
  uint32_t rsBufferMaxBuffSize = 0;
  uint32_t cacheDebugMsgs = 0;
  uint32_t sqlDebugMsgs = 0;
  uint32_t enableSQLParser = 1;
  uint32_t logicalNull = 0;
};

// One row of the key table; the reader and the administration commands share it.
struct GXDSODBCConfigKey {
  const char* name;
  uint32_t defaultValue;
  bool zeroMeansDefault;  // a read 0 gives the default
};
inline constexpr GXDSODBCConfigKey GX_ODBC_KEY_GIVEUP_TIME{"ConnGiveUpTime", 60, true};
inline constexpr GXDSODBCConfigKey GX_ODBC_KEY_MIN_THREADS{"RMThreadMin", 0, true};
inline constexpr GXDSODBCConfigKey GX_ODBC_KEY_MAX_THREADS{"RMThreadMax", 32, true};

// Reads the block of `driverName` ("ODBC" ...). Without a context every
// field keeps its default.
void GXDSODBCReadConfigBlock(IGXContext* context, const char* driverName, GXDSODBCConfigBlock* block);

// One value by the key table's rule: the read value, or the default when it
// cannot be read (or is 0 where 0 means the default).
uint32_t GXDSODBCReadConfigValue(IGXContext* context, const char* path, const GXDSODBCConfigKey& key);
