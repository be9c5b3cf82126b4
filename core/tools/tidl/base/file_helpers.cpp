/*
 * Finds the temporary directory, builds paths, creates directories and keeps one shared copy of
 * each file name.
 */
#include "base/file_helpers.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>

namespace tidl {

std::string getTempDir() {
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    // A variable that is set but empty still wins over the later ones.
    if (const char* value = std::getenv(name)) return value;
  }
  return "/var/tmp/";
}

const GXString* SharedFileName(const char* name) {
  if (!name || !*name) return nullptr;
  static std::mutex lock;
  static auto* names = new std::unordered_map<std::string, std::unique_ptr<GXString>>;
  std::lock_guard<std::mutex> hold(lock);
  auto& shared = (*names)[name];
  // The map holds pointers, so the strings keep their addresses when it grows; callers may keep
  // the result.
  if (!shared) shared = std::make_unique<GXString>(name);
  return shared.get();
}

std::string getTempFile(const char* name) { return name ? name : ""; }

GXString appendFileName(const GXString& dir, const GXString& name) {
  GXString path(dir);
  path.concat('/').concat(name);
  return path;
}

int mkDir(const GXString& path) {
  std::error_code ec;
  std::filesystem::create_directories(path.str(), ec);
  if (ec) return -1;
  // Confirms that a directory is there, whether just created or already present.
  return std::filesystem::is_directory(path.str(), ec) ? 0 : -1;
}

char Replace(char from, char to, GXString& text) {
  for (char& c : text.str()) {
    if (c == from) c = to;
  }
  return to;
}

}  // namespace tidl
