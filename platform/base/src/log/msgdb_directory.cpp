// Where the message database files are found.
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "gx/msgdb.h"

namespace {

struct DirectorySetting {
  std::mutex mutex;
  std::string explicitDir;
};

DirectorySetting& Setting() {
  static DirectorySetting* s = new DirectorySetting;  // never destroyed: used until exit
  return *s;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// share/gx/msg beside the directory of this library (lib/ in the build and
// in an installation alike).
std::string DirBesideLibrary() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&GXGetMsgDBDir), &info) || !info.dli_fname) return "share/gx/msg";
  return ParentOf(ParentOf(info.dli_fname)) + "/share/gx/msg";
}

}  // namespace

void GXSetMsgDBDir(const char* directory) {
  std::lock_guard lock(Setting().mutex);
  Setting().explicitDir = directory ? directory : "";
}

std::string GXGetMsgDBDir() {
  {
    std::lock_guard lock(Setting().mutex);
    if (!Setting().explicitDir.empty()) return Setting().explicitDir;
  }
  const char* env = std::getenv("GX_MSGDB_DIR");
  if (env && *env) return env;
  return DirBesideLibrary();
}
