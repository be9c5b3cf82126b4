#include "java_object.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "gx/object.h"
#include "gxjvm.h"

jobject CUnwrapHeld(IUnknown* object);

namespace {

// The store: a global reference and its two methods, set once.
struct Store {
  std::mutex mutex;  // the id counter; the store's setting
  jobject object = nullptr;
  jmethodID insert = nullptr;
  jmethodID remove = nullptr;
  uint32_t lastId = 0;
};
Store& TheStore() {
  static Store* store = new Store();  // lives as long as the library
  return *store;
}
std::atomic<bool> g_ready{false};

// The calling thread's environment, kept for the thread: a thread stays
// attached until it ends (gxjvm.h), and asking the VM again each call was a
// measurable part of a callback.
JNIEnv* Env() {
  thread_local JNIEnv* t_env = nullptr;
  if (!t_env) t_env = GXJvmEnv(EE());
  return t_env;
}


// 0, or GXE_NOTAVAILABLE with the pending exception cleared.
HRESULT Cleared(JNIEnv* env) {
  if (!env->ExceptionCheck()) return GX_OK;
  env->ExceptionClear();
  return GXE_NOTAVAILABLE;
}

jstring Text(JNIEnv* env, const char* text) {
  if (!text) return nullptr;
  jstring s = static_cast<jstring>(GXJvmRef(makeJavaString(text, static_cast<int>(std::strlen(text)))));
  env->ExceptionClear();
  return s;
}

// The part every kind shares: the count, the Java object and its id.
template <class Interface, const GUID* Extra>
class CJavaObject : public Interface, public IJavaObject {
 public:
  // Null `java` or no store: the object is not usable (Valid() false).
  CJavaObject(JNIEnv* env, jobject java) {
    Store& store = TheStore();
    if (!env || !java || !g_ready.load()) return;
    GXJvmCallScope frame(env, 8);  // an engine thread has no Java frame of its own
    m_java = env->NewGlobalRef(java);
    if (!m_java) {
      env->ExceptionClear();
      return;
    }
    {
      std::lock_guard<std::mutex> hold(store.mutex);
      m_id = ++store.lastId;
    }
    env->CallVoidMethod(store.object, store.insert, static_cast<jint>(m_id), m_java);
    if (Cleared(env) != GX_OK) {
      env->DeleteGlobalRef(m_java);
      m_java = nullptr;
    }
  }
  bool Valid() const { return m_java != nullptr; }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IGXObject || (Extra && iid == *Extra))
      *out = static_cast<Interface*>(this);
    else if (iid == IID_IJavaObject)
      *out = static_cast<IJavaObject*>(this);
    if (!*out) return GXE_CF_NOINTERFACE;
    AddRef();
    return GX_OK;
  }
  unsigned long AddRef() override { return m_ref.fetch_add(1) + 1; }
  unsigned long Release() override {
    const unsigned long n = m_ref.fetch_sub(1) - 1;
    if (n == 0) delete this;
    return n;
  }
  // A reference for a finder that saw the object in a table: none once the
  // count has reached 0 (the object is on its way out).
  bool TryAddRef() {
    unsigned long n = m_ref.load();
    while (n != 0)
      if (m_ref.compare_exchange_weak(n, n + 1)) return true;
    return false;
  }
  jobject GetJavaObject() override { return m_java; }

 protected:
  virtual ~CJavaObject() {
    if (!m_java) return;
    JNIEnv* env = Env();
    if (!env) return;
    GXJvmCallScope frame(env, 8);  // an engine thread has no Java frame of its own
    Store& store = TheStore();
    env->CallVoidMethod(store.object, store.remove, static_cast<jint>(m_id));
    env->ExceptionClear();
    env->DeleteGlobalRef(m_java);
  }

  // One call into Java: `call(env, javaObject)`, which passes global
  // references and deletes each local one it gets (an engine thread has no
  // Java frame to free them, and a frame of its own a call cost a tenth of
  // the round trip); the exception it leaves is cleared and answered
  // GXE_NOTAVAILABLE (checked once
  // here: a call that threw gives 0, false or null, which the calls take
  // as their "no" before this answer replaces their result).
  template <class Call>
  HRESULT Java(Call&& call) {
    if (!m_java) return GXE_NOTAVAILABLE;
    JNIEnv* env = Env();
    if (!env) return GXE_NOTAVAILABLE;
    HRESULT hr = call(env, m_java);
    if (HRESULT thrown = Cleared(env)) return thrown;
    return hr;
  }
  // The method of the Java object's class, looked up once per wrapper
  // (slot: the kind's own number for it); null leaves NoSuchMethodError
  // pending, which Java() clears.
  jmethodID Method(JNIEnv* env, int slot, const char* name, const char* signature) {
    if (jmethodID known = m_methods[slot].load(std::memory_order_acquire)) return known;
    jclass cls = env->GetObjectClass(m_java);
    jmethodID m = env->GetMethodID(cls, name, signature);
    env->DeleteLocalRef(cls);
    if (m) m_methods[slot].store(m, std::memory_order_release);
    return m;
  }

 private:
  std::atomic<unsigned long> m_ref{1};
  std::atomic<jmethodID> m_methods[8] = {};
  jobject m_java = nullptr;
  uint32_t m_id = 0;
};

template <class T>
T* Made(T* object) {
  if (object && !object->Valid()) {
    object->Release();
    return nullptr;
  }
  return object;
}

class CObject final : public CJavaObject<IGXObject, nullptr> {
 public:
  using CJavaObject::CJavaObject;
};

class CPoolObject;

// The pooled objects by the element their pool gave them: a return from
// Java names its object by that element, and the pool takes back only the
// very object it lent.
struct ElementTable {
  std::mutex mutex;
  std::unordered_map<void*, CPoolObject*> byElement;
};
ElementTable& Elements() {
  static ElementTable* table = new ElementTable();
  return *table;
}

class CPoolObject final : public CJavaObject<IGXPoolObject, &IID_IGXPoolObject> {
 public:
  using CJavaObject::CJavaObject;
  ~CPoolObject() override { Enter(nullptr); }

  // The lent wrapper of `element` whose Java object is `java`, counted, or null.
  static CPoolObject* Lent(JNIEnv* env, void* element, jobject java) {
    if (!element) return nullptr;
    ElementTable& table = Elements();
    std::lock_guard<std::mutex> hold(table.mutex);
    auto found = table.byElement.find(element);
    if (found == table.byElement.end()) return nullptr;
    CPoolObject* object = found->second;
    if (!env->IsSameObject(object->GetJavaObject(), java) || !object->TryAddRef()) return nullptr;
    return object;
  }

  HRESULT SetPoolElement(void* element) override {
    Enter(element);
    return Java([&](JNIEnv* env, jobject self) {
      jmethodID m = Method(env, 0, "setPoolElement", "(J)I");
      if (m) env->CallIntMethod(self, m, static_cast<jlong>(reinterpret_cast<intptr_t>(element)));
      return GX_OK;
    });
  }
  // The element the pool gave this very wrapper, without a call into Java;
  // a wrapper the pool gave none (made for a return) asks its Java object.
  HRESULT GetPoolElement(void** element) override {
    if (!element) return GXE_POINTER;
    *element = m_given.load(std::memory_order_acquire);
    if (*element) return GX_OK;
    return Java([&](JNIEnv* env, jobject self) {
      jmethodID m = Method(env, 1, "getPoolElement", "()J");
      if (!m) return GX_OK;
      const jlong value = env->CallLongMethod(self, m);
      *element = reinterpret_cast<void*>(static_cast<intptr_t>(value));  // 0 when it threw
      return GX_OK;
    });
  }
  HRESULT SetPoolObjectDirty() override {
    return Java([&](JNIEnv* env, jobject self) {
      if (jmethodID m = Method(env, 2, "setPoolObjectDirty", "()I")) env->CallIntMethod(self, m);
      return GX_OK;
    });
  }
  HRESULT IsPoolObjectDirty(char* dirty) override {
    if (!dirty) return GXE_POINTER;
    return Java([&](JNIEnv* env, jobject self) {
      jmethodID m = Method(env, 3, "isPoolObjectDirty", "()Z");
      const jboolean answer = m ? env->CallBooleanMethod(self, m) : JNI_FALSE;
      *dirty = answer ? 1 : 0;  // false when it threw
      return GX_OK;
    });
  }

 private:
  // This object now stands under `element` (null: under none).
  void Enter(void* element) {
    ElementTable& table = Elements();
    std::lock_guard<std::mutex> hold(table.mutex);
    if (m_element) {
      auto at = table.byElement.find(m_element);
      if (at != table.byElement.end() && at->second == this) table.byElement.erase(at);
    }
    m_element = element;
    m_given.store(element, std::memory_order_release);
    if (element) table.byElement[element] = this;
  }
  void* m_element = nullptr;  // under the table's mutex
  std::atomic<void*> m_given{nullptr};  // the same, read without it
};

class CObjectEvaluation final : public CJavaObject<IGXObjectEvaluation, &IID_IGXObjectEvaluation> {
 public:
  using CJavaObject::CJavaObject;
  ~CObjectEvaluation() override {
    if (jobject name = m_poolName.load()) {
      if (JNIEnv* env = Env()) env->DeleteGlobalRef(name);
    }
  }
  HRESULT MatchObject(const char* pool, IGXObject* key, IGXPoolObject* object, char* match) override {
    return Decide(5, "matchObject", pool, key, object, match);
  }
  HRESULT StealObject(const char* pool, IGXObject* key, IGXPoolObject* object, char* steal) override {
    return Decide(6, "stealObject", pool, key, object, steal);
  }
  HRESULT GetHint(const char* pool, IGXObject* key, char* hint, unsigned long size) override {
    if (!hint || size == 0) return GXE_POINTER;
    hint[0] = 0;
    return Java([&](JNIEnv* env, jobject self) -> HRESULT {
      jmethodID m = Method(env, 0, "getHint", "(Ljava/lang/String;Lcom/tavoware/IObject;)Ljava/lang/String;");
      if (!m) return GXE_NOTAVAILABLE;
      jobject text = env->CallObjectMethod(self, m, Name(env, pool).ref, CUnwrapHeld(key));
      if (env->ExceptionCheck() || !text) return GXE_NOTAVAILABLE;
      // At most size - 1 bytes and the terminator.
      javaString2CString(GXJvmHandle<Hjava_lang_String>(text), hint, static_cast<int>(std::min<unsigned long>(size, 1u << 30)));
      env->DeleteLocalRef(text);
      return GX_OK;
    });
  }
  HRESULT CreateObject(const char* pool, IGXObject* key, IGXPoolObject** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    return Java([&](JNIEnv* env, jobject self) -> HRESULT {
      jmethodID m =
          Method(env, 1, "createObject", "(Ljava/lang/String;Lcom/tavoware/IObject;)Lcom/tavoware/IJavaPoolObject;");
      if (!m) return GXE_NOTAVAILABLE;
      jobject made = env->CallObjectMethod(self, m, Name(env, pool).ref, CUnwrapHeld(key));
      if (env->ExceptionCheck() || !made) return GXE_NOTAVAILABLE;
      *out = GXMakeCPoolObject(env, made);
      env->DeleteLocalRef(made);
      return *out ? GX_OK : GXE_NOTAVAILABLE;
    });
  }
  HRESULT InitObject(const char* pool, IGXObject* key, IGXPoolObject* object) override {
    return Java([&](JNIEnv* env, jobject self) -> HRESULT {
      jmethodID m = Method(env, 2, "initObject", "(Ljava/lang/String;Lcom/tavoware/IObject;Lcom/tavoware/IObject;)I");
      return m && env->CallIntMethod(self, m, Name(env, pool).ref, CUnwrapHeld(key), CUnwrapHeld(object)) == 0
                 ? GX_OK
                 : GXE_NOTAVAILABLE;
    });
  }
  HRESULT UninitObject(const char* pool, IGXPoolObject* object) override {
    return Java([&](JNIEnv* env, jobject self) -> HRESULT {
      jmethodID m = Method(env, 3, "uninitObject", "(Ljava/lang/String;Lcom/tavoware/IObject;)I");
      return m && env->CallIntMethod(self, m, Name(env, pool).ref, CUnwrapHeld(object)) == 0 ? GX_OK
                                                                                          : GXE_NOTAVAILABLE;
    });
  }
  HRESULT ReleaseObject(const char* pool, IGXPoolObject* object, unsigned long reserved) override {
    return Java([&](JNIEnv* env, jobject self) -> HRESULT {
      jmethodID m = Method(env, 4, "releaseObject", "(Ljava/lang/String;Lcom/tavoware/IObject;I)I");
      return m && env->CallIntMethod(self, m, Name(env, pool).ref, CUnwrapHeld(object), static_cast<jint>(reserved)) == 0
                 ? GX_OK
                 : GXE_NOTAVAILABLE;
    });
  }

 private:
  // The pool's name as a Java string, made once: a policy serves its pool
  // under one name (another name gets a string of its own each call).
  struct NameRef {
    JNIEnv* env;
    jobject ref;
    bool local;
    ~NameRef() {
      if (local && ref) env->DeleteLocalRef(ref);
    }
  };
  NameRef Name(JNIEnv* env, const char* pool) {
    if (!pool) return {env, nullptr, false};
    if (jobject known = m_poolName.load(std::memory_order_acquire))
      return m_poolText == pool ? NameRef{env, known, false} : NameRef{env, Text(env, pool), true};
    std::lock_guard<std::mutex> hold(m_nameMutex);
    if (jobject known = m_poolName.load(std::memory_order_acquire))
      return m_poolText == pool ? NameRef{env, known, false} : NameRef{env, Text(env, pool), true};
    jstring local = Text(env, pool);
    jobject global = local ? env->NewGlobalRef(local) : nullptr;
    if (!global) return {env, local, true};
    env->DeleteLocalRef(local);
    m_poolText = pool;  // written once, before the name is published
    m_poolName.store(global, std::memory_order_release);
    return {env, global, false};
  }

  std::mutex m_nameMutex;
  std::string m_poolText;
  std::atomic<jobject> m_poolName{nullptr};

  HRESULT Decide(int slot, const char* name, const char* pool, IGXObject* key, IGXPoolObject* object, char* answer) {
    if (!answer) return GXE_POINTER;
    *answer = 0;
    return Java([&](JNIEnv* env, jobject self) {
      jmethodID m = Method(env, slot, name, "(Ljava/lang/String;Lcom/tavoware/IObject;Lcom/tavoware/IObject;)Z");
      const jboolean yes = m ? env->CallBooleanMethod(self, m, Name(env, pool).ref, CUnwrapHeld(key), CUnwrapHeld(object))
                             : JNI_FALSE;
      *answer = yes ? 1 : 0;  // false when it threw
      return GX_OK;
    });
  }
};

class CObjectPool final : public CJavaObject<IGXObjectPool, &IID_IGXObjectPool> {
 public:
  using CJavaObject::CJavaObject;
  HRESULT ReserveObject(IGXObject* key, IGXPoolObject** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    return Java([&](JNIEnv* env, jobject self) -> HRESULT {
      jmethodID m = Method(env, 0, "reserveObject", "(Lcom/tavoware/IObject;)Lcom/tavoware/IJavaPoolObject;");
      if (!m) return GXE_NOTAVAILABLE;
      jobject got = env->CallObjectMethod(self, m, CUnwrapHeld(key));
      if (env->ExceptionCheck() || !got) return GXE_NOTAVAILABLE;
      *out = GXMakeCPoolObject(env, got);
      env->DeleteLocalRef(got);
      return *out ? GX_OK : GXE_NOTAVAILABLE;
    });
  }
  HRESULT ReturnObject(IGXPoolObject* object) override {
    return Java([&](JNIEnv* env, jobject self) {
      jmethodID m = Method(env, 1, "returnObject", "(Lcom/tavoware/IJavaPoolObject;)I");
      if (m) env->CallIntMethod(self, m, CUnwrapHeld(object));
      return GX_OK;  // the Java answer is not looked at
    });
  }
};

}  // namespace

namespace gx::rlop {

bool InitStore(JNIEnv* env, jobject store) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> hold(s.mutex);
  if (s.object) return true;  // once: the counter and the store stay
  jclass cls = env->GetObjectClass(store);
  jmethodID insert = env->GetMethodID(cls, "insert", "(ILjava/lang/Object;)V");
  jmethodID remove = insert ? env->GetMethodID(cls, "remove", "(I)V") : nullptr;
  if (!insert || !remove) {
    env->ExceptionClear();
    return false;
  }
  s.object = env->NewGlobalRef(store);
  if (!s.object) {
    env->ExceptionClear();
    return false;
  }
  s.insert = insert;
  s.remove = remove;
  g_ready.store(true);
  return true;
}

bool StoreReady() { return g_ready.load(); }

uint32_t LastId() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> hold(s.mutex);
  return s.lastId;
}

}  // namespace gx::rlop

jobject CUnwrapHeld(IUnknown* object) {
  if (!object) return nullptr;
  IJavaObject* java = nullptr;
  if (object->QueryInterface(IID_IJavaObject, reinterpret_cast<void**>(&java)) != GX_OK || !java) return nullptr;
  jobject held = java->GetJavaObject();  // the caller holds `object`, which holds it
  java->Release();
  if (!held) std::puts("Empty C wrapper");
  return held;
}

jobject CUnwrap(JNIEnv* env, IUnknown* object) {
  if (!object || !env) return nullptr;
  IJavaObject* java = nullptr;
  if (object->QueryInterface(IID_IJavaObject, reinterpret_cast<void**>(&java)) != GX_OK || !java) return nullptr;
  jobject held = java->GetJavaObject();
  java->Release();
  if (!held) {
    std::puts("Empty C wrapper");
    return nullptr;
  }
  return env->NewLocalRef(held);
}

IGXObject* GXMakeCObject(JNIEnv* env, jobject key) {
  return Made(key ? new (std::nothrow) CObject(env, key) : nullptr);
}
IGXObjectEvaluation* GXMakeCObjectEvaluation(JNIEnv* env, jobject evaluation) {
  return Made(evaluation ? new (std::nothrow) CObjectEvaluation(env, evaluation) : nullptr);
}
IGXObjectPool* GXMakeCObjectPool(JNIEnv* env, jobject pool) {
  return Made(pool ? new (std::nothrow) CObjectPool(env, pool) : nullptr);
}
IGXPoolObject* GXMakeCPoolObject(JNIEnv* env, jobject object) {
  return Made(object ? new (std::nothrow) CPoolObject(env, object) : nullptr);
}

IGXPoolObject* GXLentPoolObject(JNIEnv* env, jobject object) {
  if (!env || !object) return nullptr;
  jclass cls = env->GetObjectClass(object);
  jmethodID m = env->GetMethodID(cls, "getPoolElement", "()J");
  env->DeleteLocalRef(cls);
  if (!m) {
    env->ExceptionClear();
    return nullptr;
  }
  const jlong element = env->CallLongMethod(object, m);
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return nullptr;
  }
  return CPoolObject::Lent(env, reinterpret_cast<void*>(static_cast<intptr_t>(element)), object);
}
