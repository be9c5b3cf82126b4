#include "path_guard.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "gx/gds.h"
#include "gx/ptr.h"

namespace gx::tas {
namespace {

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return "";
  return std::string(cwd) + "/" + path;
}

std::string Directory(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Every value whose name ends in "File" of the key, as text.
void FileSettings(const char* keyPath, std::vector<std::string>* out) {
  GXPtr<IGXGDSKey> key;
  if (GXGDSOpenKey(keyPath, key.put()) != GX_OK || !key) return;
  for (unsigned long index = 0; index < 1000; ++index) {
    char name[256] = {};
    char data[4096] = {};
    unsigned long nameSize = sizeof name, type = 0, dataSize = sizeof data;
    const HRESULT hr = key->EnumValues(index, name, &nameSize, &type, data, &dataSize);
    if (hr == GXE_GDS_TOOSMALL) continue;
    if (hr != GX_OK) break;
    const std::string valueName(name);
    if (type == GX_GDS_TYPE_TEXT && valueName.size() >= 4 && valueName.compare(valueName.size() - 4, 4, "File") == 0 &&
        data[0])
      out->push_back(data);
  }
}

}  // namespace

std::string ResolvePath(const std::string& path) {
  const std::vector<std::string> parts = Components(path);
  // The longest existing prefix, resolved; the rest as it stands.
  for (size_t keep = parts.size() + 1; keep-- > 0;) {
    std::string prefix = "/";
    for (size_t i = 0; i < keep; ++i) prefix += (i ? "/" : "") + parts[i];
    char real[PATH_MAX];
    if (!realpath(prefix.c_str(), real)) continue;
    std::string resolved = real;
    for (size_t i = keep; i < parts.size(); ++i) resolved += (resolved.back() == '/' ? "" : "/") + parts[i];
    return resolved;
  }
  return "";
}

bool PathWithin(const std::string& path, const std::string& root) {
  const std::vector<std::string> p = Components(path), r = Components(root);
  return r.size() <= p.size() && std::equal(r.begin(), r.end(), p.begin());
}

void PathGuard::Configure(const std::string& recvDir, const std::string& basePath) {
  m_roots.clear();
  m_protected.clear();
  size_t start = 0;
  while (start <= recvDir.size()) {
    size_t end = recvDir.find(';', start);
    if (end == std::string::npos) end = recvDir.size();
    const std::string entry = recvDir.substr(start, end - start);
    if (!entry.empty()) m_roots.push_back(ResolvePath(Absolute(entry)));
    start = end + 1;
  }
  if (m_roots.empty() && !basePath.empty()) m_roots.push_back(ResolvePath(Absolute(basePath)));
  std::erase(m_roots, std::string());

  char conf[4096] = {};
  std::vector<std::string> files;
  if (GXGDSGetConfigFile(conf, sizeof conf) == GX_OK && conf[0]) {
    files.push_back(conf);
    files.push_back(Directory(conf) + "gx.key");      // the key's default place
    files.push_back(Directory(conf) + "tas.passwd");  // the password file's
  }
  FileSettings(GX_GDS_GLOBAL_ROOT "\\CONN", &files);
  FileSettings(GX_GDS_GLOBAL_ROOT "\\AUTH", &files);
  FileSettings(GX_GDS_SERVER_ROOT "\\Admin", &files);
  for (const std::string& file : files) m_protected.push_back(ResolvePath(Absolute(file)));
}

bool PathGuard::Refused(std::string& path, std::string* resolved) const {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path.find("..") != std::string::npos) return true;
  // A control byte in a name is no file a client means, and would reach
  // logs and listings as it stands.
  if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return true;
  const std::string real = ResolvePath(Absolute(path));
  if (real.empty()) return true;
  if (std::none_of(m_roots.begin(), m_roots.end(), [&](const std::string& root) { return PathWithin(real, root); }))
    return true;
  for (const std::string& secret : m_protected)
    if (real == secret) return true;
  struct stat st {};
  if (::lstat(real.c_str(), &st) == 0 && Protects(st)) return true;
  if (resolved) *resolved = real;
  return false;
}

bool PathGuard::Protects(const struct stat& st) const {
  if (!S_ISREG(st.st_mode)) return false;
  for (const std::string& secret : m_protected) {
    struct stat kept {};
    if (::stat(secret.c_str(), &kept) == 0 && kept.st_dev == st.st_dev && kept.st_ino == st.st_ino) return true;
  }
  return false;
}

int OpenGuarded(const std::string& resolved, int flags, mode_t mode) {
  const int fd = ::open(resolved.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || ServerPathGuard().Protects(st)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  if ((flags & O_TRUNC) && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

PathGuard& ServerPathGuard() {
  static PathGuard guard;
  return guard;
}

bool evilDetect(std::string& path) { return ServerPathGuard().Refused(path); }

}  // namespace gx::tas
