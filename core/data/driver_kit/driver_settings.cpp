/*
 * Walks a driver's table of setting rows and stores a value per row in the settings block, either
 * the row's default or what is read below a key. The row's slot picks the target: GXDriverField
 * turns it into a pointer to a plain member, while the give-up time has its own line in both
 * walks. A row with neither target, such as a thread limit or a fixed row, leaves the block
 * untouched.
 */
#include "driver_settings.h"

#include <cstring>

#include "gx/gds.h"

uint32_t GXDriverSettings::*GXDriverField(uint8_t slot) {
  switch (slot) {
    case kDriverCacheInitSlots: return &GXDriverSettings::cacheInitSlots;
    case kDriverCacheFreeSlots: return &GXDriverSettings::cacheFreeSlots;
    case kDriverCacheConnTimeOut: return &GXDriverSettings::cacheConnTimeOut;
    case kDriverCacheCleanInterval: return &GXDriverSettings::cacheCleanInterval;
    case kDriverCacheMaxConn: return &GXDriverSettings::cacheMaxConn;
    case kDriverRsBufferMaxRows: return &GXDriverSettings::rsBufferMaxRows;
    case kDriverRsBufferMaxSize: return &GXDriverSettings::rsBufferMaxSize;
    case kDriverRsBufferInitRows: return &GXDriverSettings::rsBufferInitRows;
    case kDriverRsBufferMaxBuffSize: return &GXDriverSettings::rsBufferMaxBuffSize;
    case kDriverCacheDebugMsgs: return &GXDriverSettings::cacheDebugMsgs;
    case kDriverSqlDebugMsgs: return &GXDriverSettings::sqlDebugMsgs;
    case kDriverEnableSQLParser: return &GXDriverSettings::enableSQLParser;
    case kDriverStatementCacheSize: return &GXDriverSettings::statementCacheSize;
    // kDriverGiveUp ends here too: giveUpTime is a std::atomic, which a pointer to a uint32_t
    // member cannot address.
    default: return nullptr;
  }
}

const GXDriverSetting* GXDriverFindSetting(GXDriverSettingTable table, uint16_t adminId) {
  return GXFindSettingRow(table, adminId);  // 0 addresses no row
}

const GXDriverSetting* GXDriverFindSetting(GXDriverSettingTable table, const char* name) {
  return GXFindSettingRow(table, name);
}

void GXDriverSettingsDefaults(GXDriverSettingTable table, GXDriverSettings* block) {
  // Rows are stored in table order, so when two share a slot the later one wins.
  for (const GXDriverSetting& row : table) {
    if (uint32_t GXDriverSettings::*field = GXDriverField(row.slot)) block->*field = static_cast<uint32_t>(row.defaultValue);
    if (row.slot == kDriverGiveUp) block->giveUpTime = static_cast<uint32_t>(row.defaultValue);
  }
  block->usersPerDataSource = 1;
  block->logicalNull = 0;
}

uint32_t GXDriverReadSetting(IGXContext* context, const char* path, const GXDriverSetting& row) {
  unsigned long value = 0;
  const uint32_t fallback = static_cast<uint32_t>(row.defaultValue);
  // Without a context nothing is read and value stays 0; found tells that apart from a 0 that was
  // really read.
  const bool found = context && GXGDSCurrentGetLong(context, path, row.name, &value, fallback) == GX_OK;
  return static_cast<uint32_t>(GXSettingBounded(row, found, static_cast<uint32_t>(value)));
}

// Fields other than giveUpTime are plain integers stored one by one, so no other thread may be
// reading the block until this returns.
void GXDriverReadSettings(IGXContext* context, const char* path, GXDriverSettingTable table,
                          GXDriverSettings* block, const char* logicalNullRoot) {
  for (const GXDriverSetting& row : table) {
    if (uint32_t GXDriverSettings::*field = GXDriverField(row.slot)) block->*field = GXDriverReadSetting(context, path, row);
    if (row.slot == kDriverGiveUp) block->giveUpTime = GXDriverReadSetting(context, path, row);
  }
  block->usersPerDataSource = 1;
  const GXSettingRow& nullRow = kDriverLogicalNullRow;
  unsigned long logicalNull = 0;
  const bool found = context && logicalNullRoot &&
                     GXGDSCurrentHierGetLong(context, logicalNullRoot, nullRow.name, &logicalNull, 0, 0, 0x201) == GX_OK;
  block->logicalNull = found ? static_cast<uint32_t>(logicalNull) : 0;
}
