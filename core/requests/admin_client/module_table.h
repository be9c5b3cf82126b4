// The administration module table: the 16-bit module ids of messages and the
// context names of the modules' objects, in the order in which commands 80
// (every module) and 90 walk them.
#pragma once

#include <cstdint>
#include <span>

namespace gx::admincli {

struct ModuleRow {
  uint16_t id;
  const char* name;
};

std::span<const ModuleRow> ModuleTable();
// The context name of the id, or "UNKNOWN".
const char* MapDLMIDToStr(uint16_t id);

}  // namespace gx::admincli
