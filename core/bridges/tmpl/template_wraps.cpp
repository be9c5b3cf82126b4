// Template data and template maps written in Java: the native objects the
// template engine calls (GXTDWrap, GXTMWrap), and the natives that make them
// (TemplateDataWrap.nativeCreate, TemplateMapWrap.nativeCreate).
//
// A wrap holds its Java object by a weak global reference: the Java object
// holds the wrap (its COM pointer), so a strong one would keep both alive
// for good. Once the Java object is collected, or has given its pointer
// back, every data call answers 0x80240011. The engine calls a wrap on
// whatever thread generates the page: a thread the VM does not know is
// attached (EE()), and each call runs in a call scope of its own, so its
// local references end with it. A Java exception is taken and cleared right
// after the Java call, before any other JNI call, so none stays pending on
// the engine's thread.
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "com_tavoware_tmpl_TemplateDataWrap.h"
#include "com_tavoware_tmpl_TemplateMapWrap.h"
#include "gx/basic.h"
#include "gx/iids.h"
#include "gx/nls.h"
#include "gx/results.h"
#include "gx/template_data.h"
#include "gxjvm.h"
#include "jxhelper.h"

namespace {

// The Java object of a wrap, with what each call needs.
class JavaTwin {
 public:
  JavaTwin(JNIEnv* env, jobject object) : m_object(env->NewWeakGlobalRef(object)) {}
  ~JavaTwin() {
    ExecEnv* ee = EE();
    if (!ee) return;
    JNIEnv* env = GXJvmEnv(ee);
    if (m_object) env->DeleteWeakGlobalRef(m_object);
    for (const Name& n : m_names) env->DeleteGlobalRef(n.string);
  }
  JavaTwin(const JavaTwin&) = delete;
  JavaTwin& operator=(const JavaTwin&) = delete;

  // One call into Java on the calling thread: the Java object while it
  // lives and holds a pointer, else null.
  class Call {
   public:
    explicit Call(const JavaTwin& twin) {
      ExecEnv* ee = EE();
      if (!ee) return;
      m_env = GXJvmEnv(ee);
      m_scope.emplace(m_env, 8);
      jobject o = m_env->NewLocalRef(twin.m_object);
      if (!o) return;  // collected
      if (!GXJavaHoldsPointer(GXJvmHandle<Hcom_tavoware_types_COM>(o))) return;  // gave its pointer back
      object = o;
      m_twin = &twin;
    }
    JNIEnv* Env() const { return m_env; }
    jstring String(const char* text) { return m_twin->Kept(m_env, text); }
    // True when the Java call threw; the exception is cleared.
    bool Threw() {
      if (!m_env->ExceptionCheck()) return false;
      m_env->ExceptionClear();
      return true;
    }
    // The buffer a Java answer holds (a COM asked for IGXBuffer), or null.
    IGXBuffer* Buffer(jobject answer) {
      if (!answer) return nullptr;
      return static_cast<IGXBuffer*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(answer), IID_IGXBuffer));
    }
    jobject object = nullptr;

   private:
    const JavaTwin* m_twin = nullptr;
    JNIEnv* m_env = nullptr;
    std::optional<GXJvmCallScope> m_scope;
  };

 private:
  struct Name {
    std::string text;
    jstring string;  // a global reference
  };
  static constexpr size_t kKeptNames = 32;

  // The Java string of a name: a kept one, or a new local one.
  jstring Kept(JNIEnv* env, const char* text) const {
    if (GXIsInternational()) return GXJvmRef(GXMakeJavaString(text));
    std::lock_guard<std::mutex> hold(m_namesMutex);
    for (const Name& n : m_names)
      if (n.text == text) return n.string;
    jstring made = GXJvmRef(GXMakeJavaString(text));
    if (made && m_names.size() < kKeptNames) {
      auto* global = static_cast<jstring>(env->NewGlobalRef(made));
      if (global) m_names.push_back({text, global});
    }
    return made;
  }

  jweak m_object;
  mutable std::mutex m_namesMutex;
  mutable std::vector<Name> m_names;
};

class GXTDWrap final : public IGXTemplateData {
 public:
  GXTDWrap(JNIEnv* env, jobject object, jmethodID isEmpty, jmethodID moveNext, jmethodID getValue)
      : m_twin(env, object), m_isEmpty(isEmpty), m_moveNext(moveNext), m_getValue(getValue) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_CF_POINTER;
    if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXTemplateData) {
      *out = static_cast<IGXTemplateData*>(this);
      AddRef();
      return GX_OK;
    }
    *out = nullptr;
    return GXE_CF_NOINTERFACE;
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  HRESULT IsEmpty(const char* group, char* isEmpty) override {
    if (!isEmpty) return GXE_CF_POINTER;
    *isEmpty = 1;
    if (!group) return GXE_CF_POINTER;
    JavaTwin::Call call(m_twin);
    if (!call.object) return GXE_CF_FAIL;
    jstring g = call.String(group);
    if (!g) return GXE_OUTOFMEMORY;
    const jboolean answer = call.Env()->CallBooleanMethod(call.object, m_isEmpty, g);
    if (call.Threw()) return GXE_NOTAVAILABLE;
    *isEmpty = answer ? 1 : 0;
    return GX_OK;
  }
  HRESULT MoveNext(const char* group) override {
    if (!group) return GXE_CF_POINTER;
    JavaTwin::Call call(m_twin);
    if (!call.object) return GXE_CF_FAIL;
    jstring g = call.String(group);
    if (!g) return GXE_OUTOFMEMORY;
    const jint answer = call.Env()->CallIntMethod(call.object, m_moveNext, g);
    if (call.Threw()) return GXE_NOTAVAILABLE;
    return static_cast<HRESULT>(static_cast<uint32_t>(answer));
  }
  HRESULT GetValue(const char* name, IGXBuffer** value) override {
    if (!value) return GXE_CF_POINTER;
    *value = nullptr;
    if (!name) return GXE_CF_POINTER;
    JavaTwin::Call call(m_twin);
    if (!call.object) return GXE_CF_FAIL;
    jstring n = call.String(name);
    if (!n) return GXE_OUTOFMEMORY;
    jobject answer = call.Env()->CallObjectMethod(call.object, m_getValue, n);
    if (call.Threw()) return GX_OK;
    *value = call.Buffer(answer);
    return GX_OK;
  }
  HRESULT SetHint(const char*, unsigned long, unsigned long, IGXValList*) override { return GX_OK; }

 private:
  ~GXTDWrap() = default;
  GXBasic m_ref;
  JavaTwin m_twin;
  jmethodID m_isEmpty, m_moveNext, m_getValue;
};

class GXTMWrap final : public IGXTemplateMap {
 public:
  GXTMWrap(JNIEnv* env, jobject object, jmethodID get) : m_twin(env, object), m_get(get) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_CF_POINTER;
    if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXTemplateMap) {
      *out = static_cast<IGXTemplateMap*>(this);
      AddRef();
      return GX_OK;
    }
    *out = nullptr;
    return GXE_CF_NOINTERFACE;
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  // The two objects are not passed on: Java gets two nulls.
  HRESULT Get(const char* name, IGXObject*, IGXObject*, IGXBuffer** value) override {
    if (!value) return GXE_POINTER;
    *value = nullptr;
    if (!name || !*name) return GX_OK;
    JavaTwin::Call call(m_twin);
    if (!call.object) return GXE_CF_FAIL;
    jstring n = call.String(name);
    if (!n) return GXE_OUTOFMEMORY;
    jobject answer = call.Env()->CallObjectMethod(call.object, m_get, n, nullptr, nullptr);
    if (call.Threw()) return GX_OK;
    *value = call.Buffer(answer);
    return GX_OK;
  }

 private:
  ~GXTMWrap() = default;
  GXBasic m_ref;
  JavaTwin m_twin;
  jmethodID m_get;
};

// The methods of the Java object's class, or false (nothing pending).
template <size_t N>
bool Methods(JNIEnv* env, jobject object, const char* const (&names)[N][2], jmethodID (&out)[N]) {
  jclass cls = env->GetObjectClass(object);
  for (size_t i = 0; i < N; ++i) {
    out[i] = env->GetMethodID(cls, names[i][0], names[i][1]);
    if (!out[i]) {
      env->ExceptionClear();
      env->DeleteLocalRef(cls);
      return false;
    }
  }
  env->DeleteLocalRef(cls);
  return true;
}

// The COM a new wrap goes back to Java in; the Java object holds the wrap
// too when it holds nothing yet. The creation reference is given back.
jobject Hand(jobject object, IUnknown* wrap) {
  GXJavaHoldPointer(GXJvmHandle<Hcom_tavoware_types_COM>(object), wrap);
  jobject made = GXJvmRef(GXJavaConstructorCOM("com/tavoware/types/COM", wrap));
  wrap->Release();
  return made;
}

}  // namespace

extern "C" JNIEXPORT jobject JNICALL Java_com_tavoware_tmpl_TemplateDataWrap_nativeCreate(JNIEnv* env, jclass,
                                                                                         jobject data) {
  return GXJvmEntry(env, [&]() -> jobject {
    static constexpr const char* kNames[3][2] = {{"isEmpty", "(Ljava/lang/String;)Z"},
                                                 {"moveNext", "(Ljava/lang/String;)I"},
                                                 {"getValuewrap", "(Ljava/lang/String;)Lcom/tavoware/types/COM;"}};
    jmethodID ids[3];
    if (!data || !Methods(env, data, kNames, ids)) return nullptr;
    auto* wrap = new (std::nothrow) GXTDWrap(env, data, ids[0], ids[1], ids[2]);
    if (!wrap) return nullptr;
    return Hand(data, static_cast<IGXTemplateData*>(wrap));
  });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_tavoware_tmpl_TemplateMapWrap_nativeCreate(JNIEnv* env, jclass,
                                                                                        jobject map) {
  return GXJvmEntry(env, [&]() -> jobject {
    static constexpr const char* kNames[1][2] = {
        {"getwrap", "(Ljava/lang/String;Lcom/tavoware/IObject;Lcom/tavoware/IObject;)Lcom/tavoware/types/COM;"}};
    jmethodID ids[1];
    if (!map || !Methods(env, map, kNames, ids)) return nullptr;
    auto* wrap = new (std::nothrow) GXTMWrap(env, map, ids[0]);
    if (!wrap) return nullptr;
    return Hand(map, static_cast<IGXTemplateMap*>(wrap));
  });
}
