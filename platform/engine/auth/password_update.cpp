/*
 * Sets one user's password by rewriting the whole password file. SetUserPassword checks its input,
 * reads the current text, replaces the user's line through WithUserLine and hands the result to
 * ReplaceFile. That swaps the new file in with a rename, so a reader opening the path meets either
 * the old text or the new one, never half of it.
 */
#include "password_update.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "password_file.h"
#include "password_hash.h"

namespace gx::auth {
namespace {

std::string Reason(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, since retrying it could loop for ever.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes `text` to a new file of mode 0600 beside `path` and renames it
// over `path`; the directory is synced so the rename lasts.
bool ReplaceFile(const std::string& path, std::string_view text, std::string* problem) {
  // In the same directory, because rename cannot move a file across file systems.
  std::string temp = path + ".new.XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    *problem = Reason("cannot create", temp);
    return false;
  }
  // Synced before the rename, or a crash could leave the new name on a file whose data never
  // reached the disk.
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  if (!written) *problem = Reason("cannot write", temp);
  if (::close(fd) != 0 && written) *problem = Reason("cannot write", temp);
  // An empty *problem means success so far, so the caller must pass it in empty.
  if (!problem->empty() || ::rename(temp.c_str(), path.c_str()) != 0) {
    if (problem->empty()) *problem = Reason("cannot rename the new file to", path);
    ::unlink(temp.c_str());
    return false;
  }
  const size_t slash = path.rfind('/');
  // "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  return true;
}

}  // namespace

// Drops each line of `user` and appends `line`, which brings its own newline. Comments, blank
// lines and other users' lines, even malformed ones, are kept in order.
std::string WithUserLine(std::string_view text, std::string_view user, std::string_view line) {
  std::string out;
  out.reserve(text.size() + line.size() + 1);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view current = text.substr(start, next - start);
    start = next;
    // The ':' must follow the name directly, so "ann" does not match "anna:...".
    const bool theUsers = current.size() > user.size() && current.substr(0, user.size()) == user &&
                          current[user.size()] == ':';
    if (theUsers) continue;
    out.append(current);
    // A last line without a newline would otherwise run into the appended one.
    if (out.back() != '\n') out.push_back('\n');
  }
  out.append(line);
  return out;
}

bool SetUserPassword(const std::string& path, std::string_view user, std::string_view password, Rights rights,
                     std::string* problem) {
  problem->clear();
  if (const char* bad = UserNameProblem(user)) {
    *problem = bad;
    return false;
  }
  if (password.empty()) {
    *problem = "the password is empty";
    return false;
  }
  if (password.size() > kMaxPasswordBytes) {
    *problem = "the password is longer than 1024 bytes";
    return false;
  }
  std::string text;
  // Missing is accepted: the text stays empty and the file is created with this one user.
  if (ReadPasswordFile(path, &text, problem) == FileRead::Refused) return false;
  // A missing file left a reason here, which ReplaceFile would take for a failure.
  problem->clear();
  std::string hash = MakePasswordHash(password);
  if (hash.empty()) {
    *problem = "no hash could be made (libxcrypt refused the setting)";
    return false;
  }
  std::string updated = WithUserLine(text, user, FormatPasswordLine(user, hash, rights));
  // ReadPasswordFile refuses a larger file, which would leave PasswordStore without any users.
  const bool fits = updated.size() <= kMaxPasswordFileBytes;
  if (!fits) *problem = "the file would grow beyond 1 MiB";
  const bool done = fits && ReplaceFile(path, updated, problem);
  explicit_bzero(updated.data(), updated.size());
  explicit_bzero(text.data(), text.size());
  return done;
}

}  // namespace gx::auth
