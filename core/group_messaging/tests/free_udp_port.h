// A UDP port nobody uses now on 127.0.0.1 (the group tests and the benchmark).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "gx/test_support/free_port.h"

inline uint16_t FreeUdpPort() { return gx::test_support::FreePort(); }
