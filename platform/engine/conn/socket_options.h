// Options every engine connection's socket gets.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace gx::conn {

// Small messages go out at once: requests and answers are latency-bound.
inline void SetLowDelay(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace gx::conn
