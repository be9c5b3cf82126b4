// A port for a group's members (the group tests and the benchmark): the
// tests' shared picker, free for UDP and held for this process.
#pragma once

#include <cstdint>

#include "gx/test_support/free_port.h"

inline uint16_t FreeUdpPort() { return gx::test_support::FreePort(); }
