/*
 * Turns a library path and a class id into an object: EntryOf loads the library and finds its
 * entry function, and CreateObject asks that function for a factory and the factory for the
 * object. Entry functions are cached by path under the mutex, which is released before one is
 * called.
 */
#include "library_loader.h"

#include <dlfcn.h>

#include <cstdio>

#include "gx/binder.h"
#include "gx/factory.h"
#include "gx/iids.h"
#include "gx/ptr.h"

namespace gx::engine {
namespace {

std::string CodeText(const char* what, HRESULT code) {
  // The longer prefix used here has 42 characters; a space and ten for the code make 53, which
  // fits. snprintf would cut a longer text.
  char text[64];
  std::snprintf(text, sizeof text, "%s 0x%08X", what, static_cast<unsigned>(code));
  return text;
}

}  // namespace

HRESULT LibraryLoader::EntryOf(const std::string& path, GXGetClassFactoryFn* entry,
                               std::string* why) {
  std::lock_guard lock(m_mutex);
  // Only successes are entered, so a path that failed is tried again on the next call.
  if (auto it = m_entries.find(path); it != m_entries.end()) {
    *entry = it->second;
    return GX_OK;
  }
  // Local binding: each module's entry points stay its own, so one library's
  // GXDllGetClassFactory can never answer for another's.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    *why = error ? error : "cannot be loaded";
    return GXE_BIND_NOLIBRARY;
  }
  dlerror();
  void* symbol = dlsym(handle, "GXDllGetClassFactory");
  if (!symbol) {
    *why = "the library exports no GXDllGetClassFactory";
    return GXE_BIND_NOFACTORY;
  }
  *entry = reinterpret_cast<GXGetClassFactoryFn>(symbol);
  m_entries.emplace(path, *entry);
  return GX_OK;
}

HRESULT LibraryLoader::CreateObject(const std::string& path, const GUID& classId, const GUID& iid,
                                    void** out, std::string* why) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXGetClassFactoryFn entry = nullptr;
  HRESULT hr = EntryOf(path, &entry, why);
  if (hr != GX_OK) return hr;

  GXPtr<IGXObjectFactory> factory;
  hr = entry(classId, IID_IGXObjectFactory, factory.put_void());
  if (hr != GX_OK || !factory) {
    *why = CodeText("the library does not serve the class id:", hr);
    return GXE_BIND_NOFACTORY;
  }
  hr = factory->CreateInstance(nullptr, iid, out);
  if (hr != GX_OK) *why = CodeText("the class factory's CreateInstance failed:", hr);
  // GX_OK without an object is turned into a failure, so a caller that sees GX_OK has a non-null
  // *out.
  if (hr == GX_OK && !*out) {
    *why = "the class factory made no object";
    hr = GXE_NOTAVAILABLE;
  }
  return hr;
}

}  // namespace gx::engine
