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

// Break detection: with `seconds` nonzero, a peer that goes silent on the
// network (its host gone, the path cut) breaks the connection within about
// that many seconds, whether the connection is idle (keep-alive probes: idle
// time, then `count` probes `interval` apart) or has data on its way
// (TCP_USER_TIMEOUT). 0 turns both off. False when the socket refused one.
inline bool SetBreakDetection(int fd, int seconds) {
  int on = seconds > 0 ? 1 : 0;
  if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return false;
  unsigned int userTimeoutMs = seconds > 0 ? static_cast<unsigned int>(seconds) * 1000u : 0u;
  if (setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs) != 0) return false;
  if (seconds <= 0) return true;
  int count = seconds >= 4 ? 3 : 1;
  int interval = seconds / 6 > 1 ? seconds / 6 : 1;
  int idle = seconds - interval * count > 1 ? seconds - interval * count : 1;
  return setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
         setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 &&
         setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count) == 0;
}

}  // namespace gx::conn
