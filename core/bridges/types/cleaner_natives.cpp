// libjbcleaner: the native of com.tavoware.JavaCleaner, which gives the
// cleaner its trigger (c_trigger.h).
#include <jni.h>

#include <new>

#include "c_trigger.h"
#include "com_tavoware_JavaCleaner.h"
#include "gxjvm.h"

// Makes the trigger (the cleaner holds its creation reference) and stores it
// in the cleaner's `trigger` field, 0 when it cannot be made. Always 0.
jint com_tavoware_JavaCleaner_createCOMTrigger(HObject* Object) {
  JNIEnv* env = GXJvmCurrentEnv();
  if (!Object) return 0;
  jclass cls = env->GetObjectClass(Object);
  jfieldID field = env->GetFieldID(cls, "trigger", "J");
  if (!field) {
    env->ExceptionClear();
    return 0;
  }
  CTrigger* trigger = new (std::nothrow) CTrigger(env, Object);
  env->SetLongField(Object, field, reinterpret_cast<jlong>(static_cast<IUnknown*>(trigger)));
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_com_tavoware_JavaCleaner_createCOMTrigger(JNIEnv* env, jobject self) {
  return GXJvmEntry(env, [&] { return com_tavoware_JavaCleaner_createCOMTrigger(GXJvmHandle<HObject>(self)); });
}
