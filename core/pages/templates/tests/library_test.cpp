// libtemplates loaded by class id as the engine loads it: the factory makes
// the module, which serves a file with its message database in use.
#include <dlfcn.h>

#include "gx/factory.h"
#include "module_test_support.h"

namespace {

TEST(TemplateLibrary, FactoryByClassIdMakesAWorkingModule) {
  tmodtest::TemplateTree tree({"a"});
  tree.Write("a/x.html", "from the library");
  void* library = dlopen(GX_TEMPLATES_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
  auto get = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);
  EXPECT_NE(dlsym(library, "GXCreateTemplate"), nullptr);

  GXPtr<IGXObjectFactory> factory;
  ASSERT_EQ(get(CLSID_GXModuleTemplate_Basic, IID_IClassFactory, factory.put_void()), GX_OK);
  GXPtr<IGXModuleTemplate> module;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IGXModuleTemplate, module.put_void()), GX_OK);
  factory.reset();

  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<GXEventLogCapture> log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
  context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
  ASSERT_EQ(module->Init(context.get()), GX_OK);
  GXPtr<IGXTemplate> t;
  ASSERT_EQ(module->Load("x.html", nullptr, t.put()), GX_OK);
  unsigned long length = 0;
  t->GetTemplateSourceLength(0, &length);
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(module->Load("missing.html", nullptr, t.put()), GXE_TMPL_NOTFOUND);
  ASSERT_EQ(log->RecordsOf(0x80150002).size(), 1u);
  EXPECT_NE(log->RecordsOf(0x80150002)[0].text.find("No template file found for missing.html"), std::string::npos);
  t.reset();
  module->Uninit(nullptr);
  // The engine never unloads a module library; neither does this test.
}

}  // namespace
