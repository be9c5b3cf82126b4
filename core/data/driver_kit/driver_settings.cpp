#include "driver_settings.h"

#include <cstring>

#include "gx/gds.h"

const GXDriverSetting* GXDriverFindSetting(GXDriverSettingTable table, uint16_t adminId) {
  for (const GXDriverSetting& row : table)
    if (row.adminId == adminId) return &row;
  return nullptr;
}

const GXDriverSetting* GXDriverFindSetting(GXDriverSettingTable table, const char* name) {
  for (const GXDriverSetting& row : table)
    if (name && std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

void GXDriverSettingsDefaults(GXDriverSettingTable table, GXDriverSettings* block) {
  for (const GXDriverSetting& row : table) {
    if (row.to.kind == GXSettingField::Block) block->*row.to.field = row.defaultValue;
    if (row.to.kind == GXSettingField::GiveUp) block->giveUpTime = row.defaultValue;
  }
  block->usersPerDataSource = 1;
  block->logicalNull = 0;
}

uint32_t GXDriverReadSetting(IGXContext* context, const char* path, const GXDriverSetting& row) {
  unsigned long value = 0;
  if (!context || GXGDSCurrentGetLong(context, path, row.name, &value, row.defaultValue) != GX_OK)
    return row.defaultValue;
  if (row.zero == kZeroDefault && value == 0) return row.defaultValue;
  return static_cast<uint32_t>(value);
}

void GXDriverReadSettings(IGXContext* context, const char* path, GXDriverSettingTable table,
                          GXDriverSettings* block, const char* logicalNullRoot) {
  for (const GXDriverSetting& row : table) {
    if (row.to.kind == GXSettingField::Block) block->*row.to.field = GXDriverReadSetting(context, path, row);
    if (row.to.kind == GXSettingField::GiveUp) block->giveUpTime = GXDriverReadSetting(context, path, row);
  }
  block->usersPerDataSource = 1;
  unsigned long logicalNull = 0;
  block->logicalNull =
      context && logicalNullRoot &&
              GXGDSCurrentHierGetLong(context, logicalNullRoot, "LogicalNull", &logicalNull, 0, 0, 0x201) == GX_OK
          ? static_cast<uint32_t>(logicalNull)
          : 0;
}
