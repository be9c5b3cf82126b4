// The helper set's objects: the interface behind a Java COM object, Java
// objects made from native code, the Java twin of a native object, and the
// calls and exceptions of the set.
#include <gtest/gtest.h>

#include "counting_object.h"
#include "gx/results.h"
#include "gxjb_test_vm.h"

namespace {

class KitObjects : public BridgeTest {
 protected:
  long HeldCount(HObject* com) {
    JNIEnv* env = Env();
    jclass cls = env->FindClass("com/tavoware/types/COM");
    jobject held = env->GetObjectField(com, env->GetFieldID(cls, "held", "Lcom/tavoware/types/COM$Held;"));
    jclass heldClass = env->FindClass("com/tavoware/types/COM$Held");
    return env->GetIntField(held, env->GetFieldID(heldClass, "count", "I"));
  }
};

TEST_F(KitObjects, LookupFindsOnlyTheInterfaceOfACom) {
  CountingObject native;
  HObject* com = GXJavaConstructorCOM("com/tavoware/types/COM", &native);
  ASSERT_NE(com, nullptr);
  EXPECT_EQ(native.refs, 2) << "the COM holds one";
  EXPECT_EQ(HeldCount(com), 1);

  auto* found = static_cast<IGXObject*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(com), IID_IGXObject));
  EXPECT_EQ(found, &native);
  EXPECT_EQ(native.refs, 3);
  found->Release();

  struct Case {
    const char* name;
    HObject* object;
    const GUID* iid;
  } cases[] = {
      {"null handle", nullptr, &IID_IGXObject},
      {"a COM of pointer 0", GXJavaConstructor("com/tavoware/types/COM"), &IID_IGXObject},
      {"an object that is no COM", CallObject("gxkittest/KitProbe", "plainObject", "()Ljava/lang/Object;"), &IID_IGXObject},
      {"an id the object does not answer", com, &IID_IGXValList},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(c.object), *c.iid), nullptr) << c.name;
  EXPECT_EQ(native.refs, 2);
}

TEST_F(KitObjects, ObjectsThatCannotBeMadeGiveNullWithNothingPending) {
  CountingObject native;
  struct Case {
    const char* className;
    IUnknown* pointer;
  } cases[] = {
      {"gxkittest/Absent", &native},
      {"gxkittest/KitProbe$Thrower", &native},
      {"java/lang/Object", &native},  // no COM: it cannot hold a pointer
      {nullptr, &native},
      {"com/tavoware/types/COM", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GXJavaConstructorCOM(c.className, c.pointer), nullptr) << (c.className ? c.className : "null");
    EXPECT_FALSE(Env()->ExceptionCheck());
  }
  EXPECT_EQ(native.refs, 1) << "no reference taken for what was not made";
  EXPECT_EQ(GXJavaConstructor("gxkittest/KitProbe$Thrower"), nullptr);
  EXPECT_EQ(GXJavaConstructor("gxkittest/Absent"), nullptr);
  EXPECT_FALSE(Env()->ExceptionCheck());

  HObject* wrap = GXJavaConstructorCOM("gxkittest/KitProbe$Wrap", &native);
  ASSERT_NE(wrap, nullptr);
  EXPECT_EQ(Text(CallObject<Hjava_lang_String>("gxkittest/KitProbe", "className", "(Ljava/lang/Object;)Ljava/lang/String;", wrap)),
            "gxkittest.KitProbe$Wrap");
  EXPECT_EQ(execute_java_dynamic_method(m_ee, wrap, "COMClear", "()I"), 0);
  EXPECT_EQ(native.refs, 1);
}

// A class whose constructor took a native object of its own: the object
// made around another pointer gives that one back and holds only the new.
TEST_F(KitObjects, AnObjectMadeAroundAPointerGivesUpWhatItsConstructorTook) {
  JNIEnv* env = Env();
  CountingObject taken, given;
  HObject* source = GXJavaConstructorCOM("com/tavoware/types/COM", &taken);
  ASSERT_NE(source, nullptr);
  jclass selfHeld = env->FindClass("com/tavoware/types/SelfHeld");
  ASSERT_NE(selfHeld, nullptr);
  jfieldID sourceField = env->GetStaticFieldID(selfHeld, "source", "Lcom/tavoware/types/COM;");
  env->SetStaticObjectField(selfHeld, sourceField, source);
  HObject* made = GXJavaConstructorCOM("com/tavoware/types/SelfHeld", &given);
  env->SetStaticObjectField(selfHeld, sourceField, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(taken.refs, 1) << "the constructor's reference is given back";
  EXPECT_EQ(given.refs, 2);
  EXPECT_EQ(HeldCount(made), 1);
  auto* found = static_cast<IGXObject*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(made), IID_IGXObject));
  EXPECT_EQ(found, &given);
  if (found) found->Release();
  EXPECT_EQ(execute_java_dynamic_method(m_ee, made, "COMClear", "()I"), 0);
  EXPECT_EQ(given.refs, 1);
  EXPECT_EQ(taken.refs, 1);
}

// A native object with a twin, as engines' classes combine the mix-in with
// IGXJavaWrapper.
class Twinned final : public IGXJavaWrapper, public GXJavaWrapper {
 public:
  explicit Twinned(IGXJavaFinalizer* finalizer = nullptr) : GXJavaWrapper(finalizer) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IGXJavaWrapper) return GXE_CF_NOINTERFACE;
    *out = static_cast<IGXJavaWrapper*>(this);
    return GX_OK;  // not counted: the test owns it
  }
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }
  HRESULT GetJavaHandle(void** out) override { return GXJavaWrapper::GetJavaHandle(out); }
};

class RecordingFinalizer final : public IGXJavaFinalizer {
 public:
  HRESULT QueryInterface(const GUID&, void** out) override {
    *out = nullptr;
    return GXE_CF_NOINTERFACE;
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }
  HRESULT NativeReleased(void*) override { return GX_OK; }
  HRESULT TwinReleased(void* twin) override {
    JNIEnv* env = GXJvmCurrentEnv();
    jclass com = env->FindClass("com/tavoware/types/COM");
    pointerSeen = env->GetLongField(static_cast<jobject>(twin), env->GetFieldID(com, "pointer", "J"));
    ++calls;
    return GX_OK;
  }
  long refs = 1;
  int calls = 0;
  jlong pointerSeen = -1;
};

TEST_F(KitObjects, TwinIsAddedAndRemoved) {
  const long before = execute_java_static_method(m_ee, Class("gxkittest/KitProbe"), "twins", "()I");
  void* handle = nullptr;
  jobject kept = nullptr;  // the twin as Java code that keeps it sees it
  {
    Twinned native;
    EXPECT_EQ(native.GetJavaHandle(nullptr), GXE_POINTER);
    native.SetJavaImpl("gxkittest/KitProbe$Wrap", &native);
    ASSERT_EQ(native.GetJavaHandle(&handle), GX_OK);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GXJavaGetJavaObject(&native), handle);
    EXPECT_EQ(execute_java_static_method(m_ee, Class("gxkittest/KitProbe"), "twins", "()I"), before + 1);
    // The twin stands for the native object and holds no reference on it.
    auto* found = GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(static_cast<jobject>(handle)), IID_IGXJavaWrapper);
    EXPECT_EQ(found, static_cast<IGXJavaWrapper*>(&native));
    kept = Env()->NewLocalRef(static_cast<jobject>(handle));
  }
  EXPECT_EQ(execute_java_static_method(m_ee, Class("gxkittest/KitProbe"), "twins", "()I"), before) << "removed";
  EXPECT_EQ(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(kept), IID_IGXJavaWrapper), nullptr)
      << "a twin kept by Java no longer stands for the freed object";

  RecordingFinalizer finalizer;
  {
    Twinned native(&finalizer);
    EXPECT_EQ(finalizer.refs, 2);
    native.SetJavaImpl("com/tavoware/types/COM", &native);
  }
  EXPECT_EQ(finalizer.calls, 1);
  EXPECT_EQ(finalizer.pointerSeen, 0) << "the twin no longer stands for the object";
  EXPECT_EQ(finalizer.refs, 1);
  CountingObject plain;
  EXPECT_EQ(GXJavaGetJavaObject(&plain), nullptr);
  EXPECT_EQ(GXJavaGetJavaObject(nullptr), nullptr);
}

TEST_F(KitObjects, CallsAndExceptions) {
  HObject* tag = GXJavaConstructor("com/tavoware/types/GXVALtag");
  ASSERT_NE(tag, nullptr);
  execute_java_dynamic_method(m_ee, tag, "dblVal", "(D)V", 2.75);
  EXPECT_EQ(execute_double_java_dynamic_method(m_ee, tag, "dblVal", "()D"), 2.75);
  EXPECT_EQ(execute_double_java_dynamic_method(m_ee, tag, "absent", "()D"), 0.0);
  EXPECT_FALSE(Env()->ExceptionCheck()) << "cleared";

  EXPECT_EQ(GXJavaExceptionToRC(), GX_OK);
  execute_java_dynamic_method(m_ee, tag, "absent", "()V");
  EXPECT_EQ(GXJavaExceptionToRC(), GXE_NOTAVAILABLE);
  EXPECT_FALSE(Env()->ExceptionCheck());
}

}  // namespace
