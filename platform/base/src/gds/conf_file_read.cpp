/*
 * Reads a file whole together with the identity that tells one version of it from another, or
 * takes the identity alone from its path. A missing file is a success in both calls, with exists
 * false and, for a read, empty text; other failures return false and put the text of errno in
 * *error.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "conf_file.h"

namespace gx::gds {
namespace {

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return id;
}

}  // namespace

// Uses errno as it stands, so call it before anything that may change errno, such as close().
std::string Failure(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

bool StatFile(const std::string& path, FileIdentity* id, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    *id = IdentityOf(st);
    return true;
  }
  *id = FileIdentity{};
  if (errno == ENOENT) return true;
  *error = Failure("cannot examine", path);
  return false;
}

bool ReadFile(const std::string& path, FileContent* out, std::string* error) {
  out->id = FileIdentity{};
  out->text.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    *error = Failure("cannot open", path);
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  // Taken from the descriptor before the first read, so a rename onto the path meanwhile cannot
  // pair another file's identity with these bytes.
  if (ok) out->id = IdentityOf(st);
  char chunk[65536];
  while (ok) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      out->text.append(chunk, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ok = false;
    }
  }
  if (!ok) *error = Failure("cannot read", path);
  close(fd);
  return ok;
}

}  // namespace gx::gds
