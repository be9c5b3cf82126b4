// The one check of every path a client names (file transfer, registration,
// projects, and later deployment and engine creation): the path, made
// absolute from the working directory, must lie inside one of the roots
// (the ";"-separated entries of Admin "recvdir", else BasePath alone) once
// its existing part is resolved, compared component by component; no ".."
// may appear in it; and the server's own secrets are never touched: the
// configuration file, the installation key, the password file and every
// file a "...File" setting of CONN, AUTH or Admin names.
#pragma once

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

  const std::vector<std::string>& Roots() const { return m_roots; }

 private:
  std::vector<std::string> m_roots;      // resolved
  std::vector<std::string> m_protected;  // resolved
};

// The guard of this server, configured at start-up.
PathGuard& ServerPathGuard();
// True when the server's guard refuses `path` (backslashes converted).
bool evilDetect(std::string& path);

// The existing part of `path` (absolute) resolved by realpath and the rest
// appended; "." and empty components dropped. Empty when nothing of it can
// be resolved.
std::string ResolvePath(const std::string& path);
// Whether `path` is `root` or lies below it, component by component.
bool PathWithin(const std::string& path, const std::string& root);

}  // namespace gx::tas
