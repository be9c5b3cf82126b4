// What the test control (gxoci_test.h) can do to the calls: count them,
// delay them, make the next one fail, script logon answers, keep the parsed
// texts. Cheap when no test has armed anything.
#pragma once

#include <string_view>

namespace gxoci {

// Counts a call of `name`, waits for a delay armed for it and returns the
// code of a failure armed for it (0 when none). With `delay_ms` the delay is
// handed to the caller instead, which waits it as part of the call's work.
int enter_call(const char* name, int* delay_ms = nullptr);

// The next scripted logon answer, or -1 when none is scripted.
int next_logon_answer();

// Keeps a parsed text once the test control is in use.
void note_parsed(std::string_view text);

}  // namespace gxoci
