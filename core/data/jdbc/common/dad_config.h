// dad_config_params: the settings record of one served driver of a
// JDBC-style driver module (the ODBC module keeps three, the Oracle and
// Sybase modules one each), and the rule that reads it below the driver's
// key. The connection cache copies words 0 to 6 and 11; the rest is the
// drivers'.
#pragma once

#include <cstdint>

#include "driver_kit/driver_settings.h"
#include "gx/context.h"
#include "gx/types.h"
#include "jdbc/common/dbcommon_export.h"

struct dad_config_params {
  uint32_t ConnGiveUpTime;       // seconds a request waits in a cache entry's queue
  uint32_t CacheInitSlots;       // first slot count of a cache entry
  uint32_t CacheFreeSlots;       // free connections an entry keeps
  uint32_t UsersPerDb;           // 0: free connections are never handed out again (no setting)
  uint32_t CacheConnTimeOut;     // idle seconds before the cleaner closes a free connection
  uint32_t CacheCleanInterval;   // seconds between cleaner passes
  uint32_t CacheMaxConn;         // connections one entry may hold; 0 no limit
  uint32_t RSBufferMaxRows;      // result-set buffering values: read, administered and reported
  uint32_t RSBufferMaxSize;
  uint32_t RSBufferInitRows;
  uint32_t RSBufferMaxBuffSize;
  uint32_t CacheDebugMsgs;       // non-zero: the cache logs its debug messages
  uint32_t SQLDebugMsgs;         // non-zero: the drivers log the SQL they prepare
  uint32_t EnableSQLParser;      // the Sybase driver's
};
static_assert(sizeof(dad_config_params) == 14 * sizeof(uint32_t));

// 60, 64, 16, 1, 120, 120, 32, 100, 32768, 25, 65536000, 0, 0, 1.
GX_DBCOMMON_API dad_config_params GXDadConfigDefaults();

// Reads every setting of the record below `key` of the current instance
// (GXGDSCurrentGetLong): a value read replaces the record's value unless it
// is 0, except CacheFreeSlots, CacheDebugMsgs and SQLDebugMsgs, which take
// any value read. A value that cannot be read keeps the record's. UsersPerDb
// and EnableSQLParser are no settings. Without a context or key nothing is
// read.
GX_DBCOMMON_API void GXReadDadConfig(IGXContext* context, const char* key, dad_config_params* params);

// The record of a block the driver kit's table reader filled (the drivers
// that read their settings through a kit table): UsersPerDb 1,
// EnableSQLParser the block's.
inline dad_config_params GXDadConfigFromSettings(const GXDriverSettings& b) {
  dad_config_params p = GXDadConfigDefaults();
  p.ConnGiveUpTime = b.giveUpTime;
  p.CacheInitSlots = b.cacheInitSlots;
  p.CacheFreeSlots = b.cacheFreeSlots;
  p.UsersPerDb = 1;
  p.CacheConnTimeOut = b.cacheConnTimeOut;
  p.CacheCleanInterval = b.cacheCleanInterval;
  p.CacheMaxConn = b.cacheMaxConn;
  p.RSBufferMaxRows = b.rsBufferMaxRows;
  p.RSBufferMaxSize = b.rsBufferMaxSize;
  p.RSBufferInitRows = b.rsBufferInitRows;
  p.RSBufferMaxBuffSize = b.rsBufferMaxBuffSize;
  p.CacheDebugMsgs = b.cacheDebugMsgs;
  p.SQLDebugMsgs = b.sqlDebugMsgs;
  p.EnableSQLParser = b.enableSQLParser;
  return p;
}
