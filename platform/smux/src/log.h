// The kit's log lines ("smux: ..."), to the sink set by mgmt_set_log.
#pragma once

namespace gxsmux {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gxsmux
