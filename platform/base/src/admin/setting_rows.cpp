// Finding a module's setting rows by value name or administration id.
#include "gx/setting_rows.h"

#include <cstring>

const GXSettingRow* GXFindSettingRow(GXSettingTable table, const char* name) {
  if (!name) return nullptr;
  for (const GXSettingRow& row : table)
    if (std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

const GXSettingRow* GXFindSettingRow(GXSettingTable table, uint16_t adminId) {
  if (adminId == 0) return nullptr;
  for (const GXSettingRow& row : table)
    if (row.adminId == adminId) return &row;
  return nullptr;
}
