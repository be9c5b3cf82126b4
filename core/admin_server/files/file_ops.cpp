#include "file_ops.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "file_results.h"
#include "gx/file_checksum.h"
#include "path_guard.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

// Opens the guarded path: the last component is never followed, and a
// protected file under another name is not opened.
int OpenChecked(const std::string& resolved, int flags) { return OpenGuarded(resolved, flags); }

bool WriteAll(int fd, const uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// The guard with its answer written and logged; the resolved path.
bool Guarded(std::string& path, std::string* resolved, std::string* output) {
  if (!ServerPathGuard().Refused(path, resolved)) return true;
  *output = Result(MSG_TAS_PATH_REFUSED);
  TasLog(MSG_TAS_PATH_REFUSED_LOG, GX_SEV_INFO);
  return false;
}

// Writes the bytes to a guarded path, its directories made first.
void WriteFile(std::string path, const uint8_t* bytes, size_t length, std::string* output, int* result) {
  *result = -1;
  std::string resolved;
  if (!Guarded(path, &resolved, output)) return;
  if (std::string reason; !WithinWriteQuota(length, &reason)) {
    *output = Result(MSG_TAS_OVER_QUOTA, reason);
    TasLog(MSG_TAS_OVER_QUOTA, GX_SEV_WARNING, reason);
    return;
  }
  std::string error;
  if (!MakeFileDirectories(resolved, &error)) {
    *output = Result(MSG_TAS_DIR_FAILED, error);
    TasLog(MSG_TAS_DIR_FAILED_LOG, GX_SEV_INFO, error);
    return;
  }
  // The directories made are checked again before the file is opened.
  if (!Guarded(path, &resolved, output)) return;
  const int fd = OpenChecked(resolved, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) {
    *output = Result(MSG_TAS_OPEN_FAILED, path);
    TasLog(MSG_TAS_OPEN_FAILED_LOG, GX_SEV_INFO, path);
    return;
  }
  const bool whole = WriteAll(fd, bytes, length);
  if (::close(fd) != 0 || !whole) {
    *output = Result(MSG_TAS_WRITE_SHORT, path);
    TasLog(MSG_TAS_WRITE_SHORT_LOG, GX_SEV_INFO, path);
    return;
  }
  *output = Result(MSG_TAS_FILE_DONE, path);
  *result = 0;
}

}  // namespace

bool WithinWriteQuota(uint64_t adding, std::string* reason) {
  const uint64_t quota = uint64_t{ReadSetting(g_tas.settings.writeQuotaMegabytes)} << 20;
  if (quota == 0) return true;
  std::string base;
  {
    std::lock_guard<std::mutex> hold(g_tas.settingsLock);
    base = g_tas.settings.basePath;
  }
  uint64_t used = 0;
  size_t entries = 0;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(
           base, std::filesystem::directory_options::skip_permission_denied, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (++entries > kQuotaWalkEntries) {
      *reason = "more than " + std::to_string(kQuotaWalkEntries) + " entries lie below BasePath";
      return false;
    }
    if (it->is_regular_file(error) && !it->is_symlink(error)) used += it->file_size(error);
  }
  if (used + adding <= quota) return true;
  *reason = std::to_string(adding) + " bytes more would take the " + std::to_string(used) +
            " below BasePath past the quota of " + std::to_string(quota) + " bytes";
  return false;
}

const char* say_mkdir_errmsg(int error) {
  switch (error) {
    case EACCES: return "EACCES";
    case EXDEV: return "EXDEV";
    case EDQUOT: return "EDQUOT";
    case EEXIST: return "EEXIST";
    case EFAULT: return "EFAULT";
    case EIO: return "EIO";
    case ELOOP: return "ELOOP";
    case EMLINK: return "EMLINK";
    case EMULTIHOP: return "EMULTIHOP";
    case ENAMETOOLONG: return "ENAMETOOLONG";
    case ENOENT: return "ENOENT";
    case ENOLINK: return "ENOLINK";
    case ENOSPC: return "ENOSPC";
    case ENOTDIR: return "ENOTDIR";
    case EROFS: return "EROFS";
    default: return "E_unknown; see sys/errno.h";
  }
}

bool MakeFileDirectories(const std::string& path, std::string* error) {
  const size_t last = path.rfind('/');
  if (last == std::string::npos || last == 0) return true;
  struct stat st {};
  const std::string parent = path.substr(0, last);
  if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  for (size_t slash = path.find('/', path[0] == '/' ? 1 : 0); slash != std::string::npos && slash <= last;
       slash = path.find('/', slash + 1)) {
    const std::string directory = path.substr(0, slash);
    if (::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    if (::mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) {
      const int e = errno;
      *error = directory + " errno=" + std::to_string(e) + " " + say_mkdir_errmsg(e) + "\n";
      return false;
    }
    if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      *error = directory + " errno=" + std::to_string(ENOTDIR) + " " + say_mkdir_errmsg(ENOTDIR) + "\n";
      return false;
    }
  }
  return true;
}

int UtilMakePath(std::string& path) {
  std::string resolved;
  if (ServerPathGuard().Refused(path, &resolved)) {
    TasLog(MSG_TAS_PATH_REFUSED_LOG, GX_SEV_INFO);
    return 0;
  }
  // A path ending in "/" names a directory: it is made too.
  if (!path.empty() && path.back() == '/' && (resolved.empty() || resolved.back() != '/')) resolved += '/';
  std::string error;
  if (!MakeFileDirectories(resolved, &error)) {
    TasLog(MSG_TAS_DIR_FAILED_LOG, GX_SEV_INFO, error);
    return 0;
  }
  if (ServerPathGuard().Refused(path)) {
    TasLog(MSG_TAS_PATH_REFUSED_LOG, GX_SEV_INFO);
    return 0;
  }
  return 1;
}

int UtilCopyFile(std::string& source, std::string& destination) {
  std::string from, to;
  if (ServerPathGuard().Refused(source, &from) || ServerPathGuard().Refused(destination, &to)) {
    TasLog(MSG_TAS_PATH_REFUSED_LOG, GX_SEV_INFO);
    return 0;
  }
  const int in = OpenChecked(from, O_RDONLY);
  if (in < 0) return 0;
  struct stat sourceStat {}, destinationStat {};
  if (::fstat(in, &sourceStat) != 0) {
    ::close(in);
    return 0;
  }
  // Onto itself: opening it for writing would empty it first.
  if (::stat(to.c_str(), &destinationStat) == 0 && destinationStat.st_dev == sourceStat.st_dev &&
      destinationStat.st_ino == sourceStat.st_ino) {
    ::close(in);
    return 1;
  }
  const int out = OpenChecked(to, O_WRONLY | O_CREAT | O_TRUNC);
  if (out < 0) {
    ::close(in);
    return 0;
  }
  bool ok = true;
  uint8_t block[1024];
  for (;;) {
    const ssize_t n = ::read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteAll(out, block, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  if (ok) ok = ::fchmod(out, sourceStat.st_mode & 07777) == 0;
  ::close(in);
  if (::close(out) != 0) ok = false;
  return ok ? 1 : 0;
}

void CheckFiles(std::string list, std::string* result) {
  if (list.empty()) {
    *result = "0";
    return;
  }
  *result = "1";
  size_t at = 0;
  while (at < list.size() && list[at] != ';') {
    const size_t bang = list.find('!', at);
    const size_t hash = bang == std::string::npos ? std::string::npos : list.find('#', bang + 1);
    if (hash == std::string::npos) break;
    size_t end = list.find(';', hash + 1);
    if (end == std::string::npos) end = list.size();
    const std::string tag = list.substr(at, bang - at);
    std::string path = list.substr(bang + 1, hash - bang - 1);
    std::string sum = list.substr(hash + 1, end - hash - 1);
    at = end + 1;
    std::string resolved;
    if (ServerPathGuard().Refused(path, &resolved)) {
      TasLog(MSG_TAS_CHECK_REFUSED, GX_SEV_INFO, path);
      continue;
    }
    if (!sum.empty() && sum[0] == 't') sum.erase(0, 1);
    const unsigned long expected = std::strtoul(sum.c_str(), nullptr, 10);
    if (expected != GXCalcChecksum(resolved.c_str()) && expected != GXCalcChecksumText(resolved.c_str()))
      *result += tag + ",";
  }
}

void ReceiveFile(const uint8_t* data, size_t length, std::string* output) {
  const void* zero = data && length ? std::memchr(data, 0, length) : nullptr;
  if (!zero) {
    *output = "0";
    return;
  }
  const size_t pathLength = static_cast<size_t>(static_cast<const uint8_t*>(zero) - data);
  int result = 0;
  WriteFile(std::string(reinterpret_cast<const char*>(data), pathLength), data + pathLength + 1,
            length - pathLength - 1, output, &result);
}

int ReceiveTextFile(std::string path, const std::string& lineBreak, const uint8_t* content, size_t length,
                    std::string* output) {
  if (!content) {
    *output = "0";
    return -1;
  }
  std::vector<uint8_t> bytes(content, content + length);
  if (lineBreak == "\r\n") fix_linebreaks(&bytes, -1);
  int result = -1;
  WriteFile(std::move(path), bytes.data(), bytes.size(), output, &result);
  return result;
}

void fix_linebreaks(std::vector<uint8_t>* content, int direction) {
  std::vector<uint8_t> out;
  if (direction == 1) {
    out.reserve(content->size() + content->size() / 8);
    for (uint8_t c : *content) {
      if (c == '\n') out.push_back('\r');
      out.push_back(c);
    }
  } else if (direction == -1) {
    out.reserve(content->size());
    for (size_t i = 0; i < content->size(); ++i)
      if (!((*content)[i] == '\r' && i + 1 < content->size() && (*content)[i + 1] == '\n')) out.push_back((*content)[i]);
  } else {
    return;
  }
  content->swap(out);
}

int getFileSize(std::string path, uint32_t* size, std::string* output) {
  if (path.empty() || !size) {
    *output = "0";
    return -1;
  }
  std::string resolved;
  if (!Guarded(path, &resolved, output)) return -1;
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0xFFFFFFFFLL) {
    *output = Result(MSG_TAS_FILE_UNREADABLE, path);
    TasLog(MSG_TAS_FILE_UNREADABLE_LOG, GX_SEV_INFO, path);
    return -1;
  }
  *size = static_cast<uint32_t>(st.st_size);
  *output = Result(MSG_TAS_FILE_DONE, path);
  return 0;
}

int SendFile(std::string path, uint32_t size, std::vector<uint8_t>* content, std::string* output) {
  if (path.empty()) {
    *output = "0";
    return -1;
  }
  std::string resolved;
  if (!Guarded(path, &resolved, output)) return -1;
  content->assign(size, 0);
  const int fd = OpenChecked(resolved, O_RDONLY);
  size_t got = 0;
  while (fd >= 0 && got < size) {
    const ssize_t n = ::read(fd, content->data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (fd >= 0) ::close(fd);
  if (fd < 0 || got < size) {
    content->clear();
    *output = Result(MSG_TAS_FILE_UNREADABLE, path);
    TasLog(MSG_TAS_FILE_UNREADABLE_LOG, GX_SEV_INFO, path);
    return -1;
  }
  return 0;
}

bool ForEachListedPath(const std::string& list, std::string* output,
                       const std::function<void(const std::string& resolved)>& each) {
  if (list.empty()) {
    *output = "0";
    return false;
  }
  size_t at = 0;
  while (at < list.size() && list[at] != ';') {
    const size_t end = list.find(';', at);
    if (end == std::string::npos) {
      *output = "0";
      return false;
    }
    std::string path = list.substr(at, end - at), resolved;
    at = end + 1;
    if (!Guarded(path, &resolved, output)) return false;
    each(resolved);
  }
  return true;
}

void DeleteFiles(const std::string& list, std::string* output) {
  if (ForEachListedPath(list, output, [](const std::string& resolved) { ::unlink(resolved.c_str()); }))
    *output = Result(MSG_TAS_FILES_DELETED);
}

}  // namespace gx::tas
