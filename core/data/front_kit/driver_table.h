// The configured drivers of a front end, read once at its start:
//
//   <root>\DRIVERS\<id>   NAME      text     the name data sources use
//                         GUID      text     the driver module's class id (braced);
//                                            without it the driver is not in the order
//                         LIBRARY   text     kept for the administration commands
//                         ENABLE    number   kept for the administration commands
//                         PRIORITY  number   the place in the order of trial
//                                            (front_kit/driver_priority.h)
//
// <root> is "DAE" for the classic front end, "DAE2" for the JDBC-style one.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "front_kit/driver_priority.h"
#include "gx/context.h"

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
