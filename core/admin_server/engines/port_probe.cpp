/*
 * Tests a port with a non-blocking connect whose wait is bounded by a poll, and repeats that with
 * growing pauses until the port is found closed.
 */
#include "port_probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace gx::tas {

bool PortAccepts(uint32_t address, uint16_t port, int timeoutMs) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  a.sin_port = htons(port);
  bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  // A poll result of 1 only says that the connect has finished, refused or not; SO_ERROR tells
  // which, and 0 is success.
  if (!accepted && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    accepted = ::poll(&p, 1, timeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
               error == 0;
  }
  ::close(fd);
  return accepted;
}

bool WaitPortClosed(uint32_t address, uint16_t port, unsigned attempts, unsigned long stepMs) {
  for (unsigned attempt = 1; attempt <= attempts; ++attempt) {
    if (!PortAccepts(address, port)) return true;
    // No pause follows the last attempt: 3 attempts with a step of 100 sleep 100 and 200 ms.
    if (attempt < attempts) std::this_thread::sleep_for(BackoffAfter(attempt, stepMs));
  }
  return !PortAccepts(address, port);
}

}  // namespace gx::tas
