// The configured drivers of a front end, read once at its start from
// <root>\DRIVERS\<id> (kDriverListRows); <root> is "DAE" for the classic
// front end, "DAE2" for the JDBC-style one.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "front_kit/driver_priority.h"
#include "gx/context.h"
#include "gx/setting_rows.h"

enum : uint8_t {
  kDriverListName,
  kDriverListGuid,
  kDriverListLibrary,
  kDriverListEnable,
  kDriverListPriority,
  kDriverListDataSource,  // read by the front end at each connect, by the data source's name
};
inline constexpr GXSettingRow kDriverListRows[] = {
    {.path = "DAE\\DRIVERS\\<id>",
     .name = "NAME",
     .type = GXSettingType::Text,
     .description = "the driver's name, which data sources name in DATASOURCES",
     .defaultText = ""},
    {.path = "DAE\\DRIVERS\\<id>",
     .name = "GUID",
     .type = GXSettingType::Text,
     .description = "the driver module's class id, braced; without it the driver is not tried",
     .defaultText = ""},
    {.path = "DAE\\DRIVERS\\<id>",
     .name = "LIBRARY",
     .type = GXSettingType::Text,
     .description = "kept for the administration commands (an ODBC driver: the driver manager's library)",
     .defaultText = ""},
    {.path = "DAE\\DRIVERS\\<id>",
     .name = "ENABLE",
     .defaultValue = 0,
     .min = 0,
     .max = 0xFFFFFFFFll,
     .description = "kept for the administration commands"},
    {.path = "DAE\\DRIVERS\\<id>",
     .name = "PRIORITY",
     .defaultValue = 0,
     .min = std::numeric_limits<int32_t>::min(),
     .max = std::numeric_limits<int32_t>::max(),
     .zeroMeans = "after every driver of 1 to 99",
     .description = "the driver's place in the order of trial, the highest first: 100 or more, then 99 down to 1, "
                    "then 0; a negative one leaves the driver out"},
    {.path = "DAE\\DATASOURCES",
     .name = "<data source>",
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "the NAME of the driver that serves the data source (DAE2\\DATASOURCES for the JDBC-style "
                    "family; a data source not listed: ODBC)",
     .defaultText = ""},
};

struct GXDriverConfig {
  std::string name;
  bool hasClassId = false;
  int32_t priority = 0;  // as configured (a negative value leaves the driver out)
  unsigned long enable = 0;
  std::string library;
};

struct GXDriverTable {
  std::vector<GXDriverConfig> drivers;           // by position in the front end's table of ids
  std::map<std::string, unsigned long> byName;   // NAME -> id, also for drivers without GUID
  std::vector<unsigned long> order;              // the ids tried, first to last
  std::vector<GXPriorityEvent> events;           // what the placing asks to be logged
};

// The key of a driver: "<root>\DRIVERS\<id>".
std::string GXDriverKey(const char* root, unsigned long id);
// A text value below the instance key, at most size - 1 characters; empty when missing.
std::string GXReadDriverText(IGXContext* context, const std::string& key, const char* name, size_t size);

// Reads the drivers of `ids` (their positions are the table's) and places
// them in the order of trial.
GXDriverTable GXReadDriverTable(IGXContext* context, const char* root, std::span<const unsigned long> ids);
