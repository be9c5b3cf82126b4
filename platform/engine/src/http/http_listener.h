// The front door's sockets: the listening socket and the numeric names of
// both ends of a client's connection.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>

#include "http/http_request_text.h"

namespace gx::engine {

// A non-blocking listening TCP socket on a numeric IPv4 or IPv6 address
// (brackets allowed) and port (0: any free one). -1 with *error when it
// cannot be opened; *boundPort gets the port actually taken.
int OpenListener(const std::string& address, uint16_t port, uint16_t* boundPort,
                 std::string* error);

// Accepts one client as a non-blocking socket with Nagle's delay off: -1
// when none is waiting or accept failed (errno says which).
int AcceptClient(int listener);

// Both ends of a connected socket.
HttpEndpoints EndpointsOf(int fd);

}  // namespace gx::engine
