// The natives of com.tavoware.rlop.ObjectPoolManager and ObjectPool, by
// hand: the manager's and the pools' operations with Java policies, pools,
// keys and pooled objects wrapped as native objects (java_object.h). A
// native called before initnative, or on an object that holds no native
// interface, answers GXE_NOTAVAILABLE or null without calling anything.
#include <memory>

#include "com_tavoware_rlop_ObjectPool.h"
#include "com_tavoware_rlop_ObjectPoolManager.h"
#include "gx/ptr.h"
#include "gxjvm.h"
#include "java_object.h"
#include "jxhelper.h"

namespace {

constexpr char kPoolClass[] = "com/tavoware/rlop/ObjectPool";

template <class Interface>
GXPtr<Interface> Own(jobject self, const GUID& iid) {
  return GXPtr<Interface>::Adopt(
      static_cast<Interface*>(GXJavaGetInterfaceOfSelf(GXJvmHandle<Hcom_tavoware_types_COM>(self), iid)));
}

// A Java string as a native one (null for null); the holder frees it.
struct CText {
  explicit CText(jstring s) : text(s ? GXJavaStringToCString(GXJvmHandle<Hjava_lang_String>(s)) : nullptr) {}
  ~CText() { delete[] text; }
  char* text;
};

jobject WrapPool(IGXObjectPool* pool) {
  return pool ? GXJvmRef(GXJavaConstructorCOM(kPoolClass, pool)) : nullptr;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_tavoware_rlop_ObjectPoolManager_initnative(JNIEnv* env, jobject self, jobject) {
  return GXJvmEntry(env, [&]() -> jint { return gx::rlop::InitStore(env, self) ? 0 : static_cast<jint>(GXE_NOTAVAILABLE); });
}

JNIEXPORT jobject JNICALL Java_com_tavoware_rlop_ObjectPoolManager_createObjectPoolnative(JNIEnv* env, jobject self,
                                                                                          jstring name, jstring config,
                                                                                          jobject evaluation) {
  return GXJvmEntry(env, [&]() -> jobject {
    auto manager = Own<IGXObjectPoolManager>(self, IID_IGXObjectPoolManager);
    if (!manager || !gx::rlop::StoreReady()) return nullptr;
    CText n(name), c(config);
    auto policy = GXPtr<IGXObjectEvaluation>::Adopt(GXMakeCObjectEvaluation(env, evaluation));
    if (!policy) return nullptr;
    GXPtr<IGXObjectPool> pool;
    if (manager->CreateObjectPool(n.text, c.text, policy.get(), nullptr, pool.put()) != GX_OK) return nullptr;
    return WrapPool(pool.get());
  });
}

JNIEXPORT jint JNICALL Java_com_tavoware_rlop_ObjectPoolManager_releaseObjectPoolnative(JNIEnv* env, jobject self,
                                                                                        jstring name) {
  return GXJvmEntry(env, [&]() -> jint {
    auto manager = Own<IGXObjectPoolManager>(self, IID_IGXObjectPoolManager);
    if (!manager) return static_cast<jint>(GXE_NOTAVAILABLE);
    CText n(name);
    return static_cast<jint>(manager->ReleaseObjectPool(n.text));
  });
}

JNIEXPORT jobject JNICALL Java_com_tavoware_rlop_ObjectPoolManager_getObjectPoolnative(JNIEnv* env, jobject self,
                                                                                       jstring name) {
  return GXJvmEntry(env, [&]() -> jobject {
    auto manager = Own<IGXObjectPoolManager>(self, IID_IGXObjectPoolManager);
    if (!manager) return nullptr;
    CText n(name);
    GXPtr<IGXObjectPool> pool;
    if (manager->GetObjectPool(n.text, pool.put()) != GX_OK) return nullptr;
    return WrapPool(pool.get());
  });
}

JNIEXPORT jint JNICALL Java_com_tavoware_rlop_ObjectPoolManager_addObjectPoolnative(JNIEnv* env, jobject self,
                                                                                    jstring name, jobject javaPool) {
  return GXJvmEntry(env, [&]() -> jint {
    auto manager = Own<IGXObjectPoolManager>(self, IID_IGXObjectPoolManager);
    if (!manager || !gx::rlop::StoreReady()) return static_cast<jint>(GXE_NOTAVAILABLE);
    auto pool = GXPtr<IGXObjectPool>::Adopt(GXMakeCObjectPool(env, javaPool));
    if (!pool) return static_cast<jint>(GXE_NOTAVAILABLE);
    CText n(name);
    return static_cast<jint>(manager->AddObjectPool(n.text, pool.get()));
  });
}

JNIEXPORT jobject JNICALL Java_com_tavoware_rlop_ObjectPool_reserveObjectnative(JNIEnv* env, jobject self, jobject key) {
  return GXJvmEntry(env, [&]() -> jobject {
    auto pool = Own<IGXObjectPool>(self, IID_IGXObjectPool);
    if (!pool || !gx::rlop::StoreReady()) return nullptr;
    GXPtr<IGXObject> wrapper;
    if (key) {
      wrapper = GXPtr<IGXObject>::Adopt(GXMakeCObject(env, key));
      if (!wrapper) return nullptr;
    }
    GXPtr<IGXPoolObject> object;
    if (pool->ReserveObject(wrapper.get(), object.put()) != GX_OK || !object) return nullptr;
    return CUnwrap(env, object.get());
  });
}

JNIEXPORT jint JNICALL Java_com_tavoware_rlop_ObjectPool_returnObjectnative(JNIEnv* env, jobject self, jobject object) {
  return GXJvmEntry(env, [&]() -> jint {
    auto pool = Own<IGXObjectPool>(self, IID_IGXObjectPool);
    if (!pool || !gx::rlop::StoreReady()) return static_cast<jint>(GXE_NOTAVAILABLE);
    // The pool takes back only the very object it lent: the wrapper it lent
    // for this Java object, found by the element the Java object hands back.
    // A Java object it never lent gets a fresh wrapper, which the pool refuses.
    auto wrapper = GXPtr<IGXPoolObject>::Adopt(GXLentPoolObject(env, object));
    if (!wrapper) wrapper = GXPtr<IGXPoolObject>::Adopt(GXMakeCPoolObject(env, object));
    if (!wrapper) return static_cast<jint>(GXE_NOTAVAILABLE);
    return static_cast<jint>(pool->ReturnObject(wrapper.get()));
  });
}

}  // extern "C"
