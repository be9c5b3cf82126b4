// libjbsvcload as the engine loads it, in a process without a VM: the
// factory makes a module that has no Java loader, so LoadService fails and
// CheckIfLoaded is served by the loader it took the name from; the factory
// and the module count in the library's lock count.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "../old_loader.h"
#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/factory.h"

namespace {

// {2ED71A90-4110-11D1-A1A6-006008293C54}
constexpr GUID kClass = GX_GUID(0x2ED71A90, 0x4110, 0x11D1, 0xA1, 0xA6, 0x00, 0x60, 0x08, 0x29, 0x3C, 0x54);
using GetClassFn = HRESULT (*)(const GUID&, const GUID&, void**);
using CountFn = uint32_t (*)();

TEST(SvcLoadWithoutVM, TheFactorysModuleServesFromTheOldLoader) {
  void* library = dlopen(GX_JBSVCLOAD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto getClass = reinterpret_cast<GetClassFn>(dlsym(library, "DllGetClassObject"));
  auto inc = reinterpret_cast<CountFn>(dlsym(library, "GXDllLockInc"));
  auto dec = reinterpret_cast<CountFn>(dlsym(library, "GXDllLockDec"));
  ASSERT_TRUE(getClass && inc && dec);
  auto count = [&] {
    inc();
    return dec();
  };
  EXPECT_EQ(count(), 0u);

  GXPtr<IClassFactory> factory;
  ASSERT_EQ(getClass(kClass, IID_IClassFactory, factory.put_void()), GX_OK);
  const uint32_t withFactory = count();
  EXPECT_GE(withFactory, 1u);
  factory->LockServer(1);
  EXPECT_EQ(count(), withFactory + 1);
  factory->LockServer(0);
  EXPECT_EQ(count(), withFactory);

  GXPtr<IGXModuleServiceLoader> module;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IGXModuleServiceLoader, module.put_void()), GX_OK);
  EXPECT_GT(count(), withFactory) << "the module counts too";

  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  auto old = GXPtr<OldLoader>::Adopt(new OldLoader());
  context->SetObject(GX_SERVICELOADER_NAME, 0, 0, 0, old.get(), 0, 0, 0);
  EXPECT_EQ(module->Init(context.get()), GX_OK);
  char loaded = 9;
  EXPECT_EQ(module->CheckIfLoaded(const_cast<char*>("old-known"), &loaded), GX_OK);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(module->CheckIfLoaded(const_cast<char*>("old-odd"), &loaded), kOldOdd);
  EXPECT_EQ(module->LoadService(kClass), GXE_NOTAVAILABLE) << "no Java loader";
  EXPECT_EQ(old->loads, 0);
  module->Uninit(context.get());
  module.reset();
  factory.reset();
  EXPECT_EQ(count(), 0u) << "all gone";
  context.reset();
}

}  // namespace
