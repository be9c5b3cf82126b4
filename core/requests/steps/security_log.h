// Logging of the security step: through the event log and the facility's
// message database of the national-language module, both looked up in the
// context at each call (the step keeps nothing between requests).
#pragma once

#include "gx/context.h"

// Logs `id` at severity 1, flag 1, with `text` (null: empty) as its one
// argument. Without the national-language module or its database for the
// id's facility nothing is logged.
void LogMsg(IGXContext* context, unsigned long id, const char* text);
