// A classic driver's settings: one block of values read below the driver's
// key ("DAE\<driver name>") at the first Init and by the reload command, and
// the table that names them, which the reader and the administration
// commands (driver_admin.h) share. Each driver declares its own table:
//
//   inline constexpr GXDriverSetting kMySettings[] = {
//     // id  value name        default  a read 0 is   field
//     {10, "RMThreadMin",      8,       kZeroDefault, GXSettingThreads},
//     {30, "CacheMaxConn",     32,      kZeroDefault, &GXDriverSettings::cacheMaxConn},
//     {40, "CacheFreeSlots",   16,      kZeroKept,    &GXDriverSettings::cacheFreeSlots},
//     {130, "ConnGiveUpTime",  60,      kZeroDefault, GXSettingGiveUp},
//     ...
//   };
//
// A value that cannot be read gives its default; a read 0 gives the default
// where the table says so (kZeroDefault) and stays 0 otherwise (kZeroKept).
// The thread-limit rows are the request manager's: read apart
// (GXDriverReadSetting) and sent to the manager, never kept in the block.
// The give-up time is the one atomic field: the administration command puts
// it in use at once.
// "LogicalNull" is no row: it is read below "DAE" (the engine's own key
// first) into every block of a classic driver. The users per data source are always 1.
//
// A reload reads a new block and puts it in place of the one in use with one
// store; blocks it replaced stay allocated, since running requests may
// still read them.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "gx/context.h"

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

enum GXSettingZero : uint8_t {
  kZeroDefault,  // a read 0 gives the default
  kZeroKept,     // a read 0 is the value
};

// Where a row's value goes. A Fixed row is administered only: a set of it
// is accepted and stored nowhere, a get answers its default.
struct GXSettingField {
  enum Kind : uint8_t { Block, GiveUp, Threads, Fixed } kind;
  uint32_t GXDriverSettings::*field;  // Block only
  constexpr GXSettingField(uint32_t GXDriverSettings::*f) : kind(Block), field(f) {}
  constexpr explicit GXSettingField(Kind k) : kind(k), field(nullptr) {}
};
inline constexpr GXSettingField GXSettingGiveUp{GXSettingField::GiveUp};
inline constexpr GXSettingField GXSettingThreads{GXSettingField::Threads};
inline constexpr GXSettingField GXSettingFixed{GXSettingField::Fixed};

struct GXDriverSetting {
  uint16_t adminId;  // the id of administration commands 100 and 110
  const char* name;  // the value name below the driver's key
  uint32_t defaultValue;
  GXSettingZero zero;
  GXSettingField to;
};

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
