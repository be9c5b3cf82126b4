// Ports for the servers a test starts (engines, snmpd, PostgreSQL, mail
// sinks, group members), picked so that tests running side by side under
// ctest cannot collide on them:
// - below the kernel's ephemeral range, so the outgoing connections of other
//   tests never take one between the pick and the server's bind;
// - free for TCP and UDP on every address when picked;
// - held for this process's lifetime by a one-byte lock at the port's offset
//   in a file all test processes share, so no other test process picks it;
// - never handed out twice in one process.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>

namespace gx::test_support {

namespace detail {

inline bool Bindable(int type, uint16_t port) {
  const int fd = ::socket(AF_INET, type, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(port);
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// The ports to pick from, [first, end): the 12,000 below the kernel's
// ephemeral range, or those above it when it starts low.
inline void PickRange(unsigned* first, unsigned* end) {
  unsigned low = 32768, high = 60999;
  if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(f, "%u %u", &low, &high) != 2) low = 32768, high = 60999;
    std::fclose(f);
  }
  if (low >= 22000) {
    *first = low - 12000, *end = low;
  } else {
    *first = high < 64000 ? high + 1 : 10000, *end = high < 64000 ? 65536 : low;
  }
}

// Takes the port's byte in the shared lock file; false when another process
// holds it. Without the file (no writable temporary directory) every port is
// taken, and only the bind checks remain.
inline bool Reserve(int lockFd, uint16_t port) {
  if (lockFd < 0) return true;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = port;
  lock.l_len = 1;
  return ::fcntl(lockFd, F_SETLK, &lock) == 0;
}

}  // namespace detail

inline uint16_t FreePort() {
  static std::mutex mutex;
  static std::set<uint16_t> given;
  static int lockFd = -1;
  static unsigned low = 0, high = 0, next = 0;
  std::lock_guard hold(mutex);
  if (high == 0) {
    // One path for every test, whatever its temporary directory. The file is
    // never closed: closing any descriptor of it would drop every lock this
    // process holds on it.
    lockFd = ::open("/tmp/gx-test-ports.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockFd >= 0) ::fchmod(lockFd, 0666);  // tests of other users share it too
    detail::PickRange(&low, &high);
    next = low + static_cast<unsigned>(::getpid()) % (high - low);
  }
  for (unsigned tried = 0; tried < high - low; ++tried) {
    const auto port = static_cast<uint16_t>(next);
    next = next + 1 < high ? next + 1 : low;
    if (given.count(port)) continue;
    if (!detail::Bindable(SOCK_STREAM, port) || !detail::Bindable(SOCK_DGRAM, port)) continue;
    if (!detail::Reserve(lockFd, port)) continue;
    given.insert(port);
    return port;
  }
  return 0;
}

}  // namespace gx::test_support
