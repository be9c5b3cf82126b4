// Every row of the build's module registry, loaded as the engine's loader
// loads it: the library named there hands out a factory for the class id
// written there (the id the module's C++ constant gives), and the factory
// makes an object.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gx/factory.h"
#include "gx/iids.h"
#include "gx/value.h"
#include "module_registry.h"

namespace {

using GetClassFn = HRESULT (*)(const GUID&, const GUID&, void**);

std::string IdText(const GUID& id) {
  char text[GX_GUID_STRING_SIZE] = {};
  GXGUIDToString(&id, text);
  return text;
}

TEST(ModuleClassIds, EveryRegisteredClassIdIsAnsweredByItsLibrary) {
  gx::engine::ModuleRegistry registry;
  std::vector<std::string> problems;
  ASSERT_TRUE(gx::engine::ModuleRegistry::Load(GX_MODULE_REGISTRY_FILE, &registry, &problems));
  EXPECT_TRUE(problems.empty()) << problems.front();
  ASSERT_GE(registry.Size(), 8u) << "the system's modules and the tests' modules are all listed";

  for (const auto& [id, file] : registry.Rows()) {
    SCOPED_TRACE(IdText(id) + " " + file);
    const std::string path = std::string(GX_TEST_LIB_DIR) + "/" + file;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* entry : {"GXDllGetClassFactory", "DllGetClassObject"}) {
      auto get = reinterpret_cast<GetClassFn>(dlsym(library, entry));
      ASSERT_NE(get, nullptr) << entry;
      IGXObjectFactory* factory = nullptr;
      ASSERT_EQ(get(id, IID_IGXObjectFactory, reinterpret_cast<void**>(&factory)), GX_OK) << entry;
      ASSERT_NE(factory, nullptr);
      IGXObject* object = nullptr;
      EXPECT_EQ(factory->CreateInstance(nullptr, IID_IGXObject, reinterpret_cast<void**>(&object)), GX_OK);
      if (object) object->Release();
      factory->Release();
    }
    // Left loaded: objects of a module library may outlive a dlclose.
  }
}

}  // namespace
