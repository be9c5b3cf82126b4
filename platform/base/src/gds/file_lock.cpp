#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "conf_file.h"

namespace gx::gds {

FileLock::~FileLock() {
  if (m_fd >= 0) close(m_fd);  // closing drops the flock
}

bool FileLock::Acquire(const std::string& lockPath, std::string* error) {
  m_fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (m_fd < 0) {
    *error = "cannot open lock file " + lockPath + ": " + std::strerror(errno);
    return false;
  }
  while (flock(m_fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    *error = "cannot lock " + lockPath + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace gx::gds
