// The benchmarks' minimal group-committed append log: writers append to one
// buffer, a leader writes the group's records with one pwrite and one
// fdatasync while the others wait for it. What any correct log that forces
// its records must do at least, as the peer of the kit's log and of the
// transaction manager's decision records.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

[[noreturn]] inline void AppendLogFail(const char* what) {
  std::fprintf(stderr, "append log: %s\n", what);
  std::_Exit(2);
}

// One buffer, one leader at a time writing and syncing it; `onSync` runs
// after each sync.
class AppendLog {
 public:
  explicit AppendLog(const std::string& path, std::function<void()> onSync = {}) : m_onSync(std::move(onSync)) {
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (m_fd < 0 || posix_fallocate(m_fd, 0, 64 << 20) != 0) AppendLogFail("append log file");
  }
  ~AppendLog() { close(m_fd); }
  void Force(const void* data, size_t size) {
    std::unique_lock lock(m_mutex);
    m_pending.append(static_cast<const char*>(data), size);
    const uint64_t mine = m_appended += size;
    while (m_synced < mine) {
      if (m_leader) {
        m_done.wait(lock);
        continue;
      }
      m_leader = true;
      std::string batch;
      batch.swap(m_pending);
      const uint64_t upto = m_appended, at = m_written;
      lock.unlock();
      if (pwrite(m_fd, batch.data(), batch.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(batch.size()) ||
          fdatasync(m_fd) != 0)
        AppendLogFail("append log write");
      if (m_onSync) m_onSync();
      lock.lock();
      m_written = at + batch.size();
      m_synced = upto;
      m_leader = false;
      m_done.notify_all();
    }
  }

 private:
  int m_fd;
  std::mutex m_mutex;
  std::condition_variable m_done;
  std::string m_pending;
  uint64_t m_appended = 0, m_written = 0, m_synced = 0;
  bool m_leader = false;
  std::function<void()> m_onSync;
};

