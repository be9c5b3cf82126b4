// What the benchmarks that run requests in process share: an empty step
// list and the request manager module loaded from the build tree, as the
// engine loads it (GX_BUILD_DIR, else build/default).
#pragma once

#include <dlfcn.h>
#include <stdlib.h>

#include <string>

#include "gx/factory.h"
#include "gx/module.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/reqmgr.h"
#include "gx/request_step.h"

// A step that does nothing and ends the list; not counted (it lives as
// long as the benchmark).
class NoOpStep final : public IGXRequestStep {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXRequestStep, this}});
  }
  unsigned long AddRef() override { return 2; }
  unsigned long Release() override { return 1; }
  HRESULT ExecStep(IGXRequest*) override { return GX_OK; }
  HRESULT NextStep(IGXRequest*, IGXRequestStep** next) override {
    *next = nullptr;
    return GX_OK;
  }
  HRESULT NextStepInit(IGXRequestStep*) override { return GX_OK; }
};

// libreqmanager's module object, or empty when the library is not found.
inline GXPtr<IGXModule> LoadRequestManager() {
  const char* build = getenv("GX_BUILD_DIR");
  const std::string path = std::string(build ? build : "build/default") + "/lib/libreqmanager.so";
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return {};
  using Get = HRESULT (*)(const GUID&, const GUID&, void**);
  auto get = reinterpret_cast<Get>(dlsym(library, "DllGetClassObject"));
  GXPtr<IClassFactory> factory;
  if (!get || get(CLSID_GXModuleReq_Basic, IID_IClassFactory, factory.put_void()) != GX_OK) return {};
  GXPtr<IGXModule> module;
  factory->CreateInstance(nullptr, IID_IGXModule, module.put_void());
  return module;
}
