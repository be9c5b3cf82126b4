// What the bridges' tests over real modules share for calling Java from C++:
// a call scope on the main thread's environment, calls by name with their
// results as handles or ints, and the COM objects a test made or got, all
// given back (COMClear) when the test ends. A fixture that derives from a
// module's own fixture takes it beside that one and calls StartJava and
// EndJava from its SetUp and TearDown.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gxjb_test_vm.h"

class GXJavaCalls {
 protected:
  void StartJava() {
    m_ee = EE();
    ASSERT_NE(m_ee, nullptr);
    m_scope.emplace(GXJvmEnv(m_ee), 512);
  }
  void EndJava() {
    if (!m_ee) return;
    EXPECT_FALSE(Env()->ExceptionCheck()) << "nothing left pending";
    Env()->ExceptionClear();
    for (HObject* o : m_kept) execute_java_dynamic_method(m_ee, o, "COMClear", "()I");
    m_kept.clear();
    m_scope.reset();
  }
  JNIEnv* Env() { return GXJvmEnv(m_ee); }
  bool Is(HObject* o, const char* cls) { return o && Env()->IsInstanceOf(o, Env()->FindClass(cls)); }
  // Keeps a COM object, to be given back when the test ends.
  HObject* Keep(HObject* o) {
    if (o) m_kept.push_back(o);
    return o;
  }
  jstring S(const char* s) { return s ? Env()->NewStringUTF(s) : nullptr; }
  // An instance method's object result; a COM result is kept.
  template <class... A>
  HObject* Obj(HObject* o, const char* m, const char* sig, A... a) {
    auto* r = GXJvmHandle<HObject>(reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, o, m, sig, a...)));
    if (Is(r, "com/tavoware/types/COM")) Keep(r);
    return r;
  }
  template <class... A>
  jint Int(HObject* o, const char* m, const char* sig, A... a) {
    return static_cast<jint>(execute_java_dynamic_method(m_ee, o, m, sig, a...));
  }
  // A Java byte[] of the bytes of `s`.
  jbyteArray Bytes(const std::string& s) {
    jbyteArray a = Env()->NewByteArray(static_cast<jsize>(s.size()));
    Env()->SetByteArrayRegion(a, 0, static_cast<jsize>(s.size()), reinterpret_cast<const jbyte*>(s.data()));
    return a;
  }
  // An int field of a Java object, by name.
  jint IntField(jobject o, const char* name) {
    return Env()->GetIntField(o, Env()->GetFieldID(Env()->GetObjectClass(o), name, "I"));
  }
  // A Java string as UTF-8, "(null)" for none.
  std::string Str(HObject* s) {
    if (!s) return "(null)";
    const char* chars = Env()->GetStringUTFChars(reinterpret_cast<jstring>(s), nullptr);
    std::string out = chars;
    Env()->ReleaseStringUTFChars(reinterpret_cast<jstring>(s), chars);
    return out;
  }

  // A holder's two natives on the object that really holds the service:
  // the service set from Java is what getObjectnative wraps, and the
  // service's references are back where they were once the wrapper is
  // cleared and the holder emptied. `cls` in slash form.
  void CheckHolderNatives(const char* cls, IUnknown* owner, IGXObject* service) {
    SCOPED_TRACE(cls);
    auto count = [](IUnknown* o) {
      o->AddRef();
      return o->Release();
    };
    const unsigned long before = count(service);
    HObject* holder = Keep(GXJavaConstructorCOM(cls, owner));
    ASSERT_NE(holder, nullptr);
    HObject* javaService = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", service));
    ASSERT_EQ(Int(holder, "setObjectnative", "(Lcom/tavoware/types/COM;)I", javaService), 0);
    HObject* got = Obj(holder, "getObjectnative", "()Lcom/tavoware/types/COM;");
    ASSERT_NE(got, nullptr);
    auto* same = static_cast<IUnknown*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(got), IID_IUnknown));
    auto* expected = static_cast<IUnknown*>(nullptr);
    service->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&expected));
    EXPECT_EQ(same, expected);
    if (same) same->Release();
    if (expected) expected->Release();
    Int(got, "COMClear", "()I");
    Int(javaService, "COMClear", "()I");
    EXPECT_EQ(Int(holder, "setObjectnative", "(Lcom/tavoware/types/COM;)I", nullptr), 0);
    EXPECT_EQ(Obj(holder, "getObjectnative", "()Lcom/tavoware/types/COM;"), nullptr);
    EXPECT_EQ(count(service), before);
  }

  ExecEnv* m_ee = nullptr;
  std::optional<GXJvmCallScope> m_scope;
  std::vector<HObject*> m_kept;
};
