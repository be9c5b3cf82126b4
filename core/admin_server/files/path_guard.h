// The one check of every path a client names (file transfer, registration,
// projects, and later deployment and engine creation): the path, made
// absolute from the working directory, must lie inside one of the roots
// (the ";"-separated entries of Admin "recvdir", else BasePath alone) once
// its existing part is resolved, compared component by component; no ".."
// and no control byte may appear in it; and the server's own secrets are never touched: the
// configuration file, the installation key, the password file and every
// file a "...File" setting of CONN, AUTH or Admin names, under any of
// their names: a path or an opened file that is one of them by device and
// inode (a hard link to it) is refused as well.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace gx::tas {

class PathGuard {
 public:
  // Roots from the recvdir text (empty: `basePath` alone), and the files
  // never to touch, read from the configuration as it stands now.
  void Configure(const std::string& recvDir, const std::string& basePath);

  // Turns backslashes into "/" in `path` (as every operation does) and
  // checks it: true when refused. On acceptance *resolved (may be null)
  // gets the path with its existing part resolved, which is what the
  // operations then open.
  bool Refused(std::string& path, std::string* resolved = nullptr) const;

  // Whether the file of `st` (from stat or fstat) is one of the files
  // never to touch, as they are now.
  bool Protects(const struct stat& st) const;

  const std::vector<std::string>& Roots() const { return m_roots; }

 private:
  std::vector<std::string> m_roots;      // resolved
  std::vector<std::string> m_protected;  // resolved
};

// The guard of this server, configured at start-up.
PathGuard& ServerPathGuard();
// True when the server's guard refuses `path` (backslashes converted).
bool evilDetect(std::string& path);
// Opens a path the guard accepted, never following its last component,
// and gives -1 (errno EACCES) for a file the guard protects. O_TRUNC takes
// effect only once the file is known to be no protected one.
int OpenGuarded(const std::string& resolved, int flags, mode_t mode = 0644);

// The existing part of `path` (absolute) resolved by realpath and the rest
// appended; "." and empty components dropped. Empty when nothing of it can
// be resolved.
std::string ResolvePath(const std::string& path);
// Whether `path` is `root` or lies below it, component by component.
bool PathWithin(const std::string& path, const std::string& root);

}  // namespace gx::tas
