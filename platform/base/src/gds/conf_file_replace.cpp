/*
 * Replaces a file by filling and syncing a temporary in the same directory, then renaming it over
 * the target, so a reader that opens the path gets the old content or the new, not a mixture. A
 * failure up to the rename leaves the target as it was.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "conf_file.h"

namespace gx::gds {
namespace {

// write() may take only part of the text; the loop goes on from done.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/gx.conf" gives "/", "/etc/gx.conf" gives "/etc".
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is durable only once the directory entry is on disk as well.
void SyncDirectory(const std::string& path) {
  int fd = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

std::string TempName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  // The pid separates processes, the counter the calls within one.
  return path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
}

bool WriteTemp(const std::string& temp, const std::string& target, const std::string& text,
               std::string* error) {
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = Failure("cannot create", temp);
    return false;
  }
  struct stat st;
  // The umask cuts the mode given to open(), so the target's own bits are set again; a new target
  // keeps what the umask left.
  if (stat(target.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
  bool ok = WriteAll(fd, text) && fsync(fd) == 0;
  if (!ok) *error = Failure("cannot write", temp);
  // close() can still report a write error; an earlier message is kept.
  if (close(fd) != 0 && ok) {
    *error = Failure("cannot write", temp);
    ok = false;
  }
  return ok;
}

}  // namespace

bool ReplaceFile(const std::string& path, const std::string& text, std::string* error) {
  std::string temp = TempName(path);
  if (!WriteTemp(temp, path, text, error)) {
    unlink(temp.c_str());
    return false;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    *error = Failure("cannot replace", path);
    unlink(temp.c_str());
    return false;
  }
  SyncDirectory(path);
  return true;
}

std::string ResolveWriteTarget(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath() fails for a file that does not exist yet; the path itself is then created.
  if (realpath(path.c_str(), resolved)) return resolved;
  return path;
}

}  // namespace gx::gds
