// What a flood of connections leaves in the server: its thread count, the
// most it reached while a flood ran, and which of the flood's sockets it has
// not closed.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace gx::tas::test {

inline long Threads(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::atol(line.c_str() + 8);
  return -1;
}

// The most threads the process had while it lived (looked at every 2 ms).
class ThreadPeak {
 public:
  explicit ThreadPeak(pid_t pid)
      : m_watch([this, pid] {
          while (m_watching) {
            m_most = std::max(m_most.load(), Threads(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  ~ThreadPeak() { Most(); }
  long Most() {
    m_watching = false;
    if (m_watch.joinable()) m_watch.join();
    return m_most;
  }

 private:
  std::atomic<bool> m_watching{true};
  std::atomic<long> m_most{0};
  std::thread m_watch;
};

// The sockets the server has not closed within `limit` (what it sent
// before is read and dropped).
inline std::vector<int> OpenAfter(const std::vector<int>& fds, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::vector<int> open = fds;
  while (!open.empty() && std::chrono::steady_clock::now() < deadline) {
    std::vector<pollfd> p;
    for (int fd : open) p.push_back({fd, POLLIN, 0});
    ::poll(p.data(), p.size(), 200);
    std::vector<int> still;
    for (const pollfd& q : p) {
      char drop[512];
      if (q.revents && ::recv(q.fd, drop, sizeof drop, MSG_DONTWAIT) == 0) continue;
      if (q.revents & (POLLHUP | POLLERR)) continue;
      still.push_back(q.fd);
    }
    open.swap(still);
  }
  return open;
}

}  // namespace gx::tas::test
