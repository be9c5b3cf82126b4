// The synchroniser's debug switches from the configuration directory.
#pragma once

#include <cstdint>

#include "gx/context.h"

// valueName as a number under this engine's key; when that is missing or
// 0, under the instance's "ENG" key; 0 when neither has it.
uint32_t getDSDebugDWflag(IGXContext* context, const char* valueName);
