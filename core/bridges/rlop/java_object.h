// Native objects that stand for Java objects (libjbrlop): a key (CObject),
// a pool's policy (CObjectEvaluation), a pool written in Java (CObjectPool)
// and a pooled object (CPoolObject). Each holds its Java object by a global
// reference from its making to its last Release and registers it in the
// Java store (ObjectPoolManager.insert / remove) under an id taken under one
// mutex: ids start at 1 and never repeat.
//
// Every call into Java runs in a local frame of its own on the calling
// thread (an engine thread the VM did not make is attached); a Java
// exception is cleared and the operation answers GXE_NOTAVAILABLE, so none is left
// pending on an engine thread.
#pragma once

#include <jni.h>

#include <cstdint>

#include "gx/basic.h"
#include "gx/iids.h"
#include "gx/objpool.h"

// {307D6B70-98FA-11D1-98F9-0060082DACBE} is the Java object's interface in
// the older form; here it takes 0x3802 of the Java bridges' range of iids.h.
GX_DEFINE_IID(IJavaObject, 0x3802);

struct IJavaObject : IUnknown {
  // The Java object (a global reference the native object owns), or null.
  virtual jobject GetJavaObject() = 0;

 protected:
  ~IJavaObject() = default;
};

// The store and the id counter. Init makes `store` the store once (a later
// call changes nothing); false when its methods cannot be found.
namespace gx::rlop {
bool InitStore(JNIEnv* env, jobject store);
bool StoreReady();
// The last id given out (0 before the first).
uint32_t LastId();
}  // namespace gx::rlop

// The Java object behind a native object of this library as a new local
// reference of the current frame; null for null, a foreign object, or a
// wrapper without its Java object (which writes "Empty C wrapper").
jobject CUnwrap(JNIEnv* env, IUnknown* object);

// Makers: a new wrapper with one reference, or null (a null Java object, no
// store yet, or no memory).
IGXObject* GXMakeCObject(JNIEnv* env, jobject key);
IGXObjectEvaluation* GXMakeCObjectEvaluation(JNIEnv* env, jobject evaluation);
IGXObjectPool* GXMakeCObjectPool(JNIEnv* env, jobject pool);
IGXPoolObject* GXMakeCPoolObject(JNIEnv* env, jobject object);
// The wrapper its pool lent for the Java pooled object (found by the element
// the Java object hands back, and checked to stand for that very object),
// counted; null when it has none.
IGXPoolObject* GXLentPoolObject(JNIEnv* env, jobject object);
