// The MIB columns whose values live in the engines: one row per column
// (column, family, module id, number, value name, SMI type and bounds), and
// the kit objects made from them, each bound to its row.
#pragma once

#include <cstdint>
#include <vector>

#include "smux_kit.h"

namespace gx::tas {

// How a column's value is reached.
enum class Family : uint8_t {
  kMainGuarded,  // get: the MIB's main engine; set: every engine, when there is
                 // a main engine
  kMainAll,      // get: the main engine; set: every engine
  kMainStat,     // a statistic of the main engine (0 without one)
  kDataAccess,   // get and set: the first engine whose type is not 0
  kEngSetting,   // get and set: the row's engine
  kEngStat,      // a statistic of the row's engine
};

struct ValueColumn {
  uint32_t column;
  Family family;
  uint16_t module;
  uint16_t number;
  const char* name;          // for the log
  uint8_t type;              // MGMT_INTEGER, MGMT_COUNTER or MGMT_GAUGE
  int64_t min = 1, max = 0;  // min > max: the type's own range
};

// The objects of the instance table's columns 2-62 and of the engine
// table's columns 10-51.
std::vector<mgmt_object> TesValueObjects();
std::vector<mgmt_object> EngineValueObjects();

}  // namespace gx::tas
