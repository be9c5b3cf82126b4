// The Java service loader in a VM: the module takes over the context's
// loader name and keeps the old loader for what Java does not know; a Java
// exception is GXE_NOTAVAILABLE with nothing left pending, on the test's thread and
// on engine threads the VM did not make; initCoreInt makes one module for an
// object, also from two threads at once; a collected loader reads as none.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "gx/context.h"
#include "gxjb_test_vm.h"
#include "old_loader.h"
#include "svcload_module.h"

namespace {

GUID Id(uint32_t data1) { return GX_GUID(data1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

class SvcLoad : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    old = GXPtr<OldLoader>::Adopt(new OldLoader());
    context->SetObject(GX_SERVICELOADER_NAME, 0, 0, 0, old.get(), 0, 0, 0);
  }
  jobject NewLoader() {
    jclass cls = Env()->FindClass("gxsvcloadtest/TestLoader");
    EXPECT_NE(cls, nullptr);
    return Env()->NewObject(cls, Env()->GetMethodID(cls, "<init>", "()V"));
  }
  int Counter(jobject loader, const char* name) {
    return Env()->GetIntField(loader, Env()->GetFieldID(Env()->GetObjectClass(loader), name, "I"));
  }
  void InitCoreInt(JNIEnv* env, jobject loader) {
    env->CallVoidMethod(loader, env->GetMethodID(env->GetObjectClass(loader), "initCoreInt", "()V"));
    EXPECT_FALSE(env->ExceptionCheck()) << "initCoreInt leaves nothing pending";
  }
  // The module a Java loader holds, counted.
  GXPtr<IGXModuleServiceLoader> Held(jobject loader) {
    return GXPtr<IGXModuleServiceLoader>::Adopt(static_cast<IGXModuleServiceLoader*>(
        GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(loader), IID_IGXModuleServiceLoader)));
  }
  IGXObject* Registered() {
    GXPtr<IGXObject> found;
    context->GetObject(GX_SERVICELOADER_NAME, 0, 0, 0, found.put(), 0);
    return found.get();
  }

  GXPtr<IGXContext> context;
  GXPtr<OldLoader> old;
};

TEST_F(SvcLoad, JavaAnswersFirstAndTheOldLoaderTheRest) {
  jobject loader = NewLoader();
  auto module = GXPtr<GXServiceLoaderJ>::Adopt(new GXServiceLoaderJ());
  ASSERT_EQ(module->SetJavaServiceLoader(Env(), loader), GX_OK);
  const uint32_t counts[] = {1, 2};
  for (uint32_t expected : counts) {
    EXPECT_EQ(module->Init(context.get()), GX_OK);
    EXPECT_EQ(module->InitCount(), expected);
  }
  EXPECT_EQ(Registered(), static_cast<IGXObject*>(module.get())) << "the name taken over";
  EXPECT_EQ(module->Fallback().get(), static_cast<IGXModuleServiceLoader*>(old.get()))
      << "the old loader kept, not the module itself after the second Init";

  const struct {
    const char* name;
    HRESULT result;
    char loaded;  // 9: untouched
    int oldAsked;
  } checks[] = {
      {"java-known", GX_OK, 1, 0},  {"old-known", GX_OK, 1, 1}, {"old-odd", kOldOdd, 0, 1},
      {"unknown", GX_OK, 0, 1},     {"boom", GXE_NOTAVAILABLE, 0, 0},
  };
  for (const auto& c : checks) {
    SCOPED_TRACE(c.name);
    const int before = old->checks;
    char loaded = 9;
    EXPECT_EQ(module->CheckIfLoaded(const_cast<char*>(c.name), &loaded), c.result);
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(old->checks - before, c.oldAsked);
    EXPECT_FALSE(Env()->ExceptionCheck());
  }
  EXPECT_EQ(Counter(loader, "checks"), 5);

  const struct {
    uint32_t data1;
    HRESULT result;
  } loads[] = {{1, GX_OK}, {2, GXE_NOTAVAILABLE}, {3, GXE_NOTAVAILABLE}};
  for (const auto& l : loads) {
    EXPECT_EQ(module->LoadService(Id(l.data1)), l.result) << l.data1;
    EXPECT_FALSE(Env()->ExceptionCheck());
  }
  EXPECT_EQ(Counter(loader, "loads"), 3);
  EXPECT_EQ(old->loads, 0) << "the old loader never loads";

  const uint32_t down[] = {1, 0, 0};
  for (uint32_t expected : down) {
    EXPECT_EQ(module->Uninit(context.get()), GX_OK);
    EXPECT_EQ(module->InitCount(), expected);
  }
  EXPECT_EQ(Registered(), static_cast<IGXObject*>(old.get())) << "the name given back";
}

// Engine threads the VM did not make: each is attached, calls Java, and is
// left with nothing pending, also after the loader threw.
TEST_F(SvcLoad, EngineThreadsCallJavaAndAreLeftClean) {
  jobject loader = NewLoader();
  auto module = GXPtr<GXServiceLoaderJ>::Adopt(new GXServiceLoaderJ());
  ASSERT_EQ(module->SetJavaServiceLoader(Env(), loader), GX_OK);
  module->Init(context.get());
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        char loaded = 0;
        if (module->CheckIfLoaded(const_cast<char*>("java-known"), &loaded) != GX_OK || loaded != 1) ++wrong;
        if (module->CheckIfLoaded(const_cast<char*>("boom"), &loaded) != GXE_NOTAVAILABLE) ++wrong;
        if (module->LoadService(Id(2)) != GXE_NOTAVAILABLE) ++wrong;
        if (GXJvmEnv(EE())->ExceptionCheck()) ++wrong;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Counter(loader, "checks"), 8 * 200 * 2);
  module->Uninit(context.get());
}

TEST_F(SvcLoad, InitCoreIntMakesOneModuleForAnObject) {
  jobject loader = NewLoader();
  InitCoreInt(Env(), loader);
  GXPtr<IGXModuleServiceLoader> first = Held(loader);
  ASSERT_TRUE(first);
  InitCoreInt(Env(), loader);
  EXPECT_EQ(Held(loader).get(), first.get()) << "a second call keeps the module";
  EXPECT_EQ(first->LoadService(Id(1)), GX_OK) << "the module answers through its Java loader";

  // Two threads at once on a fresh object.
  jobject shared = Env()->NewGlobalRef(NewLoader());
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      JNIEnv* env = GXJvmEnv(EE());
      InitCoreInt(env, shared);
      EXPECT_FALSE(env->ExceptionCheck());
    });
  for (std::thread& t : threads) t.join();
  GXPtr<IGXModuleServiceLoader> made = Held(shared);
  ASSERT_TRUE(made);
  char loaded = 0;
  EXPECT_EQ(made->CheckIfLoaded(const_cast<char*>("java-known"), &loaded), GX_OK);
  EXPECT_EQ(loaded, 1);
  Env()->DeleteGlobalRef(shared);
}

// The module holds its loader weakly: once it is collected the module has
// no Java loader (CheckIfLoaded from the old loader, LoadService refused).
TEST_F(SvcLoad, ACollectedLoaderReadsAsNone) {
  auto module = GXPtr<GXServiceLoaderJ>::Adopt(new GXServiceLoaderJ());
  {
    GXJvmCallScope frame(Env(), 8);
    ASSERT_EQ(module->SetJavaServiceLoader(Env(), NewLoader()), GX_OK);
  }
  module->Init(context.get());
  bool gone = false;
  for (int i = 0; i < 50 && !gone; ++i) {
    execute_java_static_method(m_ee, Class("java/lang/System"), "gc", "()V");
    gone = module->LoadService(Id(1)) == GXE_NOTAVAILABLE;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(gone) << "the loader was not collected";
  char loaded = 0;
  EXPECT_EQ(module->CheckIfLoaded(const_cast<char*>("java-known"), &loaded), GX_OK);
  EXPECT_EQ(loaded, 0) << "no Java loader any more";
  EXPECT_EQ(module->CheckIfLoaded(const_cast<char*>("old-known"), &loaded), GX_OK);
  EXPECT_EQ(loaded, 1);
  module->Uninit(context.get());
}

}  // namespace
