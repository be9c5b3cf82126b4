// Opening the kit and resolving its calls.
#include "kit_calls.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// Opens the kit's library a single time and resolves the names of GX_KIT_CALLS, and three data
// symbols, into a local table that is copied to g_kit when nothing is missing. GXLoadKit runs Load
// through call_once, so g_path and g_loaded are settled before a caller reads them. Until a load
// succeeds, the pointers GXKit hands out are null.
GXKitCalls g_kit;
std::once_flag g_once;
bool g_loaded = false;
std::string g_path;

void Load(const std::string& dir) {
  g_path = dir + "/" + GX_KIT_LIBRARY;
  void* library = dlopen(g_path.c_str(), RTLD_LAZY | RTLD_GLOBAL);  // stays loaded for the process
  if (!library) return;
  GXKitCalls calls;
  bool all = true;
#define GX_KIT_RESOLVE(name)                                                  \
  calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(library, #name)); \
  all = all && calls.name;
  GX_KIT_CALLS(GX_KIT_RESOLVE)
#undef GX_KIT_RESOLVE
  calls.globalIdentifierKey =
      static_cast<const tran_propertyKey_t*>(dlsym(library, "TRAN_PROPERTY_KEY_GLOBAL_IDENTIFIER"));
  calls.recOptimizationsSize = static_cast<const unsigned*>(dlsym(library, "tran_recOptimizationsSize"));
  calls.recOptimizationsSupported =
      static_cast<const unsigned char*>(dlsym(library, "tran_recOptimizationsSupported"));
  if (!all || !calls.globalIdentifierKey || !calls.recOptimizationsSize || !calls.recOptimizationsSupported) return;
  g_kit = calls;
  g_loaded = true;
}

}  // namespace

std::string GXTxnMgrLibraryDir() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&GXTxnMgrLibraryDir), &info) || !info.dli_fname) return ".";
  std::string file = info.dli_fname;
  const size_t slash = file.rfind('/');
  // The path "/opt/x/m.so" gives "/opt/x". A library directly under the root gives an empty text,
  // to which Load adds the slash.
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

bool GXLoadKit(const std::string& dir, std::string* path) {
  std::call_once(g_once, Load, dir);
  if (path) *path = g_path;
  return g_loaded;
}

const GXKitCalls& GXKit() { return g_kit; }
