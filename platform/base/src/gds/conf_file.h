// File access of the configuration directory: reading a file with the
// identity that tells a reader whether it changed, replacing it atomically,
// and the lock file that serialises writers of all processes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace gx::gds {

// What a cheap stat() compares: a rename gives a new inode, an edit in place
// a new size or time.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;

  bool operator==(const FileIdentity&) const = default;
};

// "<what> <path>: <the text of errno>", the message of a failed file call.
std::string Failure(const char* what, const std::string& path);

// False with a message when the path cannot be examined; a missing file is
// not an error (exists stays false).
bool StatFile(const std::string& path, FileIdentity* id, std::string* error);

struct FileContent {
  FileIdentity id;  // of the bytes read (taken from the open file)
  std::string text;
};
bool ReadFile(const std::string& path, FileContent* out, std::string* error);

// Writes a temporary file beside the target, flushes it to disk, renames it
// into place and flushes the directory. The target keeps its permission bits.
bool ReplaceFile(const std::string& path, const std::string& text, std::string* error);

// An exclusive flock() on a lock file beside the target, held for the life of
// the object. Each object opens the file itself: a descriptor shared across
// fork() would share the lock too.
class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  bool Acquire(const std::string& lockPath, std::string* error);

 private:
  int m_fd = -1;
};

// The file a write goes to: the target of a symbolic link, so that the link
// is not replaced by a plain file.
std::string ResolveWriteTarget(const std::string& path);

}  // namespace gx::gds
