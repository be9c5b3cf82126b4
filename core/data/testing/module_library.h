// A module made by its library's class factory, as the engine makes it: the
// tests of modules that use another one (the evaluator, the template module)
// load it from its library and initialise it in their context.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "gx/factory.h"
#include "gx/module.h"
#include "gx/ptr.h"

inline GXPtr<IGXModule> GXTestLoadModule(const char* library, const GUID& classId) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << dlerror();
  if (!handle) return {};
  using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
  auto get = reinterpret_cast<GetClassObject>(dlsym(handle, "DllGetClassObject"));
  GXPtr<IGXObjectFactory> factory;
  EXPECT_EQ(get(classId, IID_IClassFactory, factory.put_void()), GX_OK);
  GXPtr<IGXModule> module;
  if (factory) {
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IGXModule, module.put_void()), GX_OK);
  }
  return module;  // the library stays loaded, as in the engine
}
