// What the module's tests share: a server context with (or without) the
// directory and national-language services, and the module loaded as the
// engine and the Java bridge load it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/factory.h"
#include "gx/gds.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "gx/tidlobj.h"

namespace tidlobjtest {

struct ServerContext {
  explicit ServerContext(bool withGDS = true, bool withNLS = true) {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    if (withGDS) {
      gds = GXPtr<IGXModuleGDS>::Adopt(GXCreateModuleGDS());
      context->SetObject("IID_IGXModuleGDS", 0, 0, 0, gds.get(), 0, 0, 0);
    }
    if (withNLS) {
      GXCreateModuleNLS(nls.put());
      context->SetObject("IID_IGXModuleNLS", 0, 0, 0, nls.get(), 0, 0, 0);
    }
  }
  ~ServerContext() {
    for (const char* name : {"IID_IGXModuleGDS", "IID_IGXModuleNLS", GX_PARSER_NAME})
      context->SetObject(name, 0, 0, 0, nullptr, 0, 0, 0);
  }
  GXPtr<IGXContext> context;
  GXPtr<IGXModuleGDS> gds;
  GXPtr<IGXModuleNLS> nls;
};

// The library file that the build's registry names for `clsid`, or "".
inline std::string RegisteredLibrary(const std::string& clsid) {
  const char* build = std::getenv("GX_BUILD_DIR");
  if (!build) return "";
  std::ifstream rows(std::string(build) + "/share/gx/modules.txt");
  for (std::string line; std::getline(rows, line);) {
    std::istringstream row(line);
    std::string id, file;
    if (row >> id >> file && id == clsid) return std::string(build) + "/lib/" + file;
  }
  return "";
}

using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
using CanUnload = uint32_t (*)();

// libtidlobj, opened by its registry row (never closed: the engine never
// unloads a module library either).
struct Library {
  Library() {
    path = RegisteredLibrary("{CE3416C0-3078-11D1-AB56-0060082DACBE}");
    handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    get = reinterpret_cast<GetClassObject>(dlsym(handle, "DllGetClassObject"));
    canUnload = reinterpret_cast<CanUnload>(dlsym(handle, "GXDllCanUnload"));
  }
  // A new GXParser through the factory, answering `iid`.
  template <class T>
  GXPtr<T> Create(const GUID& iid) {
    GXPtr<IGXObjectFactory> factory;
    GXPtr<T> object;
    if (get(GXParserGUID, IID_IClassFactory, factory.put_void()) != GX_OK) return object;
    factory->CreateInstance(nullptr, iid, object.put_void());
    return object;
  }
  std::string path;
  void* handle = nullptr;
  GetClassObject get = nullptr;
  CanUnload canUnload = nullptr;
};

// The error an object reports: its code number and its message (kind null).
struct Reported {
  unsigned long code;
  std::string message;
};
template <class T>
Reported ErrorOf(T* object) {
  Reported r{0, ""};
  GXPtr<IGXError> error;
  if (!object || object->QueryInterface(IID_IGXError, error.put_void()) != GX_OK) return {~0ul, "no IGXError"};
  char text[1024] = "";
  error->GetErrorCodeNum(&r.code);
  error->GetErrorMessage(nullptr, text, sizeof text);
  r.message = text;
  return r;
}

}  // namespace tidlobjtest
