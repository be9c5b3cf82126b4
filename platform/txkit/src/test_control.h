// What the kit asks of its test control (txkit/test.h).
#pragma once

#include "txkit/status.h"

namespace txkit {

// The status injected into this call of `operation`, taken; 0 when none.
// Costs one atomic load when nothing is injected.
encina_status_t TakeInjected(const char* operation);

}  // namespace txkit
