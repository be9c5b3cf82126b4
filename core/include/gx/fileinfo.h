// File information: what the template and query loaders need to find a file
// and to notice that it changed.
#pragma once

// What a path names.
struct GXFileInfo {
  bool exists = false;       // the path could be examined
  bool isRegular = false;    // a regular file (symbolic links are followed)
  bool isDirectory = false;
  unsigned long size = 0;      // bytes
  unsigned long modified = 0;  // last modification, seconds since 1970-01-01 UTC
};

// Size and modification time of a regular file. False, with errno telling
// why, when the path is null, cannot be examined, or names something that is
// not a regular file (a directory gives EISDIR, a device or pipe EINVAL): a
// loader must not take a directory for a file, nor block opening a pipe.
// Either out-pointer may be null.
bool GXGetFileInfo(const char* path, unsigned long* size, unsigned long* mtime);

// Everything about a path; false (with errno) only when it cannot be examined.
bool GXGetFileInfo(const char* path, GXFileInfo* info);
