// The transaction manager module as an engine loads it, for the tests that
// start it (one per child process, txnmgr_test_support.h): an engine's
// context with the thread and event services and the request module, and
// the manager loaded from the library directory.
#pragma once

#include <dlfcn.h>

#include <string>

#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/factory.h"
#include "gx/reqmgr.h"
#include "gx/thread.h"
#include "txnmgr_module.h"

namespace txnmgrtest {

using GetClassFn = HRESULT (*)(const GUID&, const GUID&, void**);

template <typename T>
GXPtr<T> Load(const std::string& path, const GUID& clsid, const GUID& iid) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return {};
  auto get = reinterpret_cast<GetClassFn>(dlsym(library, "GXDllGetClassFactory"));
  GXPtr<IGXObjectFactory> factory;
  if (!get || get(clsid, IID_IGXObjectFactory, factory.put_void()) != GX_OK) return {};
  GXPtr<T> object;
  factory->CreateInstance(nullptr, iid, object.put_void());
  return object;
}

// An engine's context with the thread service and the request module, and
// the manager loaded from `libDir`.
struct Engine {
  explicit Engine(const std::string& libDir = GX_TXN_LIB_DIR) {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateModuleThread(threads.put());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    requests = Load<IGXModule>(std::string(GX_TXN_LIB_DIR) + "/libreqmanager.so", CLSID_GXModuleReq_Basic, IID_IGXModule);
    if (requests) requests->Init(context.get());
    txn = Load<IGXTxnMgrModule>(libDir + "/libtxnmanager.so", CLSID_GXTxnMgrModule, IID_IGXTxnMgrModule);
  }
  bool Registered(const char* name) {
    GXPtr<IGXObject> object;
    return context->GetObject(name, 0, 0, 0, object.put(), 0) == GX_OK && object;
  }
  GXPtr<IGXContext> context;
  GXPtr<IGXModuleThread> threads;
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXModule> requests;
  GXPtr<IGXTxnMgrModule> txn;
};

}  // namespace txnmgrtest
