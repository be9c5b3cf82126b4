// GXGetFileInfo over stat(2).
#include <sys/stat.h>

#include <cerrno>

#include "gx/fileinfo.h"

bool GXGetFileInfo(const char* path, GXFileInfo* info) {
  if (!info) {
    errno = EINVAL;
    return false;
  }
  *info = GXFileInfo{};
  if (!path || !*path) {
    errno = ENOENT;
    return false;
  }
  struct stat st {};
  // stat follows symbolic links, so a link reports its target and a dangling one fails; errno is
  // left as stat set it.
  if (stat(path, &st) != 0) return false;
  info->exists = true;
  info->isRegular = S_ISREG(st.st_mode);
  info->isDirectory = S_ISDIR(st.st_mode);
  info->size = static_cast<unsigned long>(st.st_size);
  info->modified = static_cast<unsigned long>(st.st_mtime);
  return true;
}

// Both result pointers are optional. They are zeroed first, so a failure, including a path that is
// not a regular file, leaves 0 in them.
bool GXGetFileInfo(const char* path, unsigned long* size, unsigned long* mtime) {
  if (size) *size = 0;
  if (mtime) *mtime = 0;
  GXFileInfo info;
  if (!GXGetFileInfo(path, &info)) return false;
  if (!info.isRegular) {
    errno = info.isDirectory ? EISDIR : EINVAL;
    return false;
  }
  if (size) *size = info.size;
  if (mtime) *mtime = info.modified;
  return true;
}
