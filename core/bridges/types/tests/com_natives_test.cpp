// The natives of com.tavoware.types.COM (libjbtypes) and the trigger of
// com.tavoware.JavaCleaner (libjbcleaner), in a VM with both loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "counting_object.h"
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gxjb_test_vm.h"

namespace {

constexpr const char* kProbe = "gxtypestest/TypesProbe";

// A native object that ends at its last Release, as real ones do, so that
// the address sanitizer sees a use after it.
class Ending final : public IUnknown {
 public:
  explicit Ending(std::atomic<int>* ended) : m_ended(ended) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown) return GXE_CF_NOINTERFACE;
    AddRef();
    *out = this;
    return GX_OK;
  }
  unsigned long AddRef() override { return ++m_refs; }
  unsigned long Release() override {
    const unsigned long n = --m_refs;
    if (n == 0) {
      ++*m_ended;
      delete this;
    }
    return n;
  }

 private:
  ~Ending() = default;
  std::atomic<unsigned long> m_refs{1};
  std::atomic<int>* m_ended;
};

jint JNICALL Lookups(JNIEnv* env, jclass, jobject com, jint times) {
  return GXJvmEntry(env, [&] {
    jint found = 0;
    for (jint i = 0; i < times; ++i) {
      if (auto* p = static_cast<IUnknown*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(com), IID_IUnknown))) {
        ++found;
        p->Release();
      }
    }
    return found;
  });
}

class ComNatives : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    static bool registered = false;
    if (!registered) {
      JNINativeMethod lookups{const_cast<char*>("lookups"), const_cast<char*>("(Lcom/tavoware/types/COM;I)I"),
                              reinterpret_cast<void*>(&Lookups)};
      ASSERT_EQ(Env()->RegisterNatives(reinterpret_cast<jclass>(Class(kProbe)), &lookups, 1), 0);
      registered = true;
    }
  }
  long Call(HObject* com, const char* native) { return execute_java_dynamic_method(m_ee, com, native, "()I"); }
  jlong Pointer(HObject* com) {
    jclass cls = Env()->FindClass("com/tavoware/types/COM");
    return Env()->GetLongField(com, Env()->GetFieldID(cls, "pointer", "J"));
  }
};

TEST_F(ComNatives, ReferencesAreCountedAndEachReleasedOnce) {
  CountingObject native;
  HObject* com = GXJavaConstructorCOM("com/tavoware/types/COM", &native);
  ASSERT_EQ(native.refs, 2);
  EXPECT_EQ(Call(com, "COMAddRef"), 0);
  EXPECT_EQ(Call(com, "COMAddRef"), 0);
  EXPECT_EQ(native.refs, 4);
  EXPECT_EQ(Call(com, "COMDecRef"), 0);
  EXPECT_EQ(native.refs, 3);
  EXPECT_NE(Pointer(com), 0) << "still holding";
  EXPECT_EQ(Call(com, "COMClear"), 0);
  EXPECT_EQ(native.refs, 1) << "both held references given back";
  EXPECT_EQ(Pointer(com), 0);
  struct Case {
    const char* native;
    long result;
  } after[] = {{"COMClear", 0}, {"COMDecRef", -1}, {"COMAddRef", -1}};
  for (const Case& c : after) EXPECT_EQ(Call(com, c.native), c.result) << c.native;
  EXPECT_EQ(native.refs, 1);

  // The last DecRef drops the pointer as a clear does.
  HObject* second = GXJavaConstructorCOM("com/tavoware/types/COM", &native);
  EXPECT_EQ(Call(second, "COMDecRef"), 0);
  EXPECT_EQ(Pointer(second), 0);
  EXPECT_EQ(Call(second, "COMDecRef"), -1);
  EXPECT_EQ(native.refs, 1);

  // A COM made plainly holds nothing.
  HObject* empty = GXJavaConstructor("com/tavoware/types/COM");
  EXPECT_EQ(Call(empty, "COMClear"), 0);
  EXPECT_EQ(Call(empty, "COMDecRef"), -1);
}

// Lookups on eight Java threads while the one reference is cleared: every
// lookup either takes the object before it ends or finds nothing.
TEST_F(ComNatives, ClearRacingLookupsNeverFreesWhatALookupUses) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> ended{0};
    auto* native = new Ending(&ended);
    HObject* com = GXJavaConstructorCOM("com/tavoware/types/COM", native);
    native->Release();  // the COM's is the only one now
    const long found = execute_java_static_method(m_ee, Class(kProbe), "race", "(Lcom/tavoware/types/COM;II)I", com, 8, 2000);
    EXPECT_GE(found, 0);
    EXPECT_EQ(ended, 1) << round;
    EXPECT_EQ(Pointer(com), 0);
    Env()->DeleteLocalRef(com);
  }
}

TEST_F(ComNatives, AnUnreachableComGivesItsReferencesBack) {
  // A COM that COMClear gave back leaves the cleaner; one that is then made
  // to hold a pointer again must be looked after once more.
  for (const bool clearedFirst : {false, true}) {
    CountingObject native, before;
    {
      GXJvmCallScope inner(Env());
      HObject* com = GXJavaConstructorCOM("com/tavoware/types/COM", clearedFirst ? &before : &native);
      if (clearedFirst) {
        Call(com, "COMClear");
        EXPECT_EQ(before.refs, 1);
        ASSERT_TRUE(GXJavaHoldPointer(reinterpret_cast<Hcom_tavoware_types_COM*>(com), &native));
      }
      execute_java_dynamic_method(m_ee, com, "COMAddRef", "()I");
      EXPECT_EQ(native.refs, 3);
    }
    for (int i = 0; i < 500 && native.refs != 1; ++i) {
      execute_java_static_method(m_ee, Class(kProbe), "gc", "()V");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(native.refs, 1) << "the cleaner gave both back" << (clearedFirst ? " after a clear and a new hold" : "");
    EXPECT_EQ(before.refs, 1);
  }
}

IUnknown* TriggerOf(JNIEnv* env, HObject* cleaner) {
  jclass cls = env->FindClass("com/tavoware/JavaCleaner");
  return reinterpret_cast<IUnknown*>(env->GetLongField(cleaner, env->GetFieldID(cls, "trigger", "J")));
}

TEST_F(ComNatives, TriggerCallsClearAllNowAtItsLastReleaseOnAnyThread) {
  jclass probe = reinterpret_cast<jclass>(Class(kProbe));
  jfieldID clears = Env()->GetStaticFieldID(probe, "clears", "I");
  Env()->SetStaticIntField(probe, clears, 0);
  HObject* cleaner = CallObject(kProbe, "counting", "()Lcom/tavoware/JavaCleaner;");
  IUnknown* trigger = TriggerOf(Env(), cleaner);
  ASSERT_NE(trigger, nullptr);

  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(trigger->QueryInterface(IID_IGXObject, &out), GXE_CF_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(trigger->QueryInterface(IID_IUnknown, nullptr), GXE_POINTER);
  ASSERT_EQ(trigger->QueryInterface(IID_IUnknown, &out), GX_OK);
  EXPECT_EQ(out, trigger);
  trigger->Release();  // the query's

  trigger->AddRef();   // native code's own
  trigger->Release();  // the cleaner's creation reference, given up
  EXPECT_EQ(Env()->GetStaticIntField(probe, clears), 0);
  std::thread([trigger] { trigger->Release(); }).join();  // a thread the VM has not seen
  EXPECT_EQ(Env()->GetStaticIntField(probe, clears), 1);
}

TEST_F(ComNatives, AnExceptionOfClearAllNowIsLoggedAndCleared) {
  auto log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
  GXSetDefaultEventLog(log.get());
  HObject* cleaner = CallObject(kProbe, "throwing", "()Lcom/tavoware/JavaCleaner;");
  IUnknown* trigger = TriggerOf(Env(), cleaner);
  ASSERT_NE(trigger, nullptr);
  bool pending = true;
  std::thread([&] {
    trigger->Release();
    pending = GXJvmEnv(EE())->ExceptionCheck();
  }).join();
  GXSetDefaultEventLog(nullptr);
  EXPECT_FALSE(pending);
  ASSERT_EQ(log->Count(), 1u);
  EXPECT_NE(log->Records()[0].text.find("cleaner failure"), std::string::npos) << log->Records()[0].text;
}

}  // namespace
