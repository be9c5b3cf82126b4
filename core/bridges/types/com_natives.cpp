// libjbtypes: the natives of com.tavoware.types.COM, through which Java code
// takes and gives back the references a COM object holds on its native
// pointer. A COM counts what it holds (the reference it was made with and
// each COMAddRef); only those are ever released. The pointer and the count
// change under the process's guard of the pointer, which every lookup of a
// bridge takes too, so a clear never frees what a lookup is taking.
#include <jni.h>

#include "com_tavoware_types_COM.h"
#include "gx/unknown.h"
#include "gxjvm.h"
#include "jx_handles.h"

namespace {

struct Fields {
  jfieldID pointer = nullptr;      // COM.pointer
  jfieldID held = nullptr;         // COM.held
  jfieldID heldPointer = nullptr;  // Held.pointer
  jfieldID heldCount = nullptr;    // Held.count
} g_fields;

IUnknown* PointerOf(JNIEnv* env, jobject object, jfieldID field) {
  return reinterpret_cast<IUnknown*>(env->GetLongField(object, field));
}

// Runs `change(count)` on the held count under the pointer's guard when the
// object still holds `p`; `change` gives the new count, or -1 to leave it
// as it is. The count it found, or -1 when the pointer was gone.
template <class ChangeFn>
int Change(JNIEnv* env, jobject object, jobject held, IUnknown* p, ChangeFn&& change) {
  GXJvmPointerHold hold(p);
  if (PointerOf(env, object, g_fields.pointer) != p) return -1;
  const int count = env->GetIntField(held, g_fields.heldCount);
  const int next = change(count);
  if (next >= 0) env->SetIntField(held, g_fields.heldCount, next);
  if (next == 0) {
    env->SetLongField(object, g_fields.pointer, 0);
    env->SetLongField(held, g_fields.heldPointer, 0);
  }
  return count;
}

void ReleaseTimes(IUnknown* p, int times) {
  for (int i = 0; i < times; ++i) p->Release();
}

}  // namespace

jint com_tavoware_types_COM_COMAddRef(Hcom_tavoware_types_COM* Object) {
  JNIEnv* env = GXJvmCurrentEnv();
  IUnknown* p = Object ? PointerOf(env, Object, g_fields.pointer) : nullptr;
  if (!p) return -1;
  jobject held = env->GetObjectField(Object, g_fields.held);
  const int found = Change(env, Object, held, p, [&](int count) {
    p->AddRef();
    env->SetLongField(held, g_fields.heldPointer, reinterpret_cast<jlong>(p));
    return count + 1;
  });
  return found < 0 ? -1 : 0;
}

jint com_tavoware_types_COM_COMDecRef(Hcom_tavoware_types_COM* Object) {
  JNIEnv* env = GXJvmCurrentEnv();
  IUnknown* p = Object ? PointerOf(env, Object, g_fields.pointer) : nullptr;
  if (!p) return -1;
  jobject held = env->GetObjectField(Object, g_fields.held);
  const int found = Change(env, Object, held, p, [](int count) { return count > 0 ? count - 1 : -1; });
  if (found <= 0) return -1;  // nothing held (a twin holds none)
  p->Release();
  return 0;
}

jint com_tavoware_types_COM_COMClear(Hcom_tavoware_types_COM* Object) {
  JNIEnv* env = GXJvmCurrentEnv();
  IUnknown* p = Object ? PointerOf(env, Object, g_fields.pointer) : nullptr;
  if (!p) return 0;
  jobject held = env->GetObjectField(Object, g_fields.held);
  const int found = Change(env, Object, held, p, [](int) { return 0; });
  if (found > 0) ReleaseTimes(p, found);
  return 0;
}

// The cleaner's action for a COM that became unreachable: what it still
// holds is given back.
void com_tavoware_types_COM_releaseHeld(HObject* held) {
  JNIEnv* env = GXJvmCurrentEnv();
  IUnknown* p = held ? PointerOf(env, held, g_fields.heldPointer) : nullptr;
  if (!p) return;
  int count;
  {
    GXJvmPointerHold hold(p);
    if (PointerOf(env, held, g_fields.heldPointer) != p) return;
    count = env->GetIntField(held, g_fields.heldCount);
    env->SetIntField(held, g_fields.heldCount, 0);
    env->SetLongField(held, g_fields.heldPointer, 0);
  }
  ReleaseTimes(p, count);
}

extern "C" {

JNIEXPORT jint JNICALL Java_com_tavoware_types_COM_COMAddRef(JNIEnv* env, jobject self) {
  return GXJvmEntry(env, [&] { return com_tavoware_types_COM_COMAddRef(GXJvmHandle<Hcom_tavoware_types_COM>(self)); });
}

JNIEXPORT jint JNICALL Java_com_tavoware_types_COM_COMDecRef(JNIEnv* env, jobject self) {
  return GXJvmEntry(env, [&] { return com_tavoware_types_COM_COMDecRef(GXJvmHandle<Hcom_tavoware_types_COM>(self)); });
}

// COMClear's native part (COMClear then leaves the cleaner).
JNIEXPORT void JNICALL Java_com_tavoware_types_COM_clearHeld(JNIEnv* env, jobject self) {
  GXJvmEntry(env, [&] { com_tavoware_types_COM_COMClear(GXJvmHandle<Hcom_tavoware_types_COM>(self)); });
}

JNIEXPORT void JNICALL Java_com_tavoware_types_COM_releaseHeld(JNIEnv* env, jclass, jobject held) {
  GXJvmEntry(env, [&] { com_tavoware_types_COM_releaseHeld(GXJvmHandle<HObject>(held)); });
}

// Runs in COM's static initialisation, which loads this library.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) != JNI_OK) return JNI_ERR;
  jclass com = env->FindClass("com/tavoware/types/COM");
  jclass held = env->FindClass("com/tavoware/types/COM$Held");
  if (!com || !held) return JNI_ERR;
  g_fields.pointer = env->GetFieldID(com, "pointer", "J");
  g_fields.held = env->GetFieldID(com, "held", "Lcom/tavoware/types/COM$Held;");
  g_fields.heldPointer = env->GetFieldID(held, "pointer", "J");
  g_fields.heldCount = env->GetFieldID(held, "count", "I");
  env->DeleteLocalRef(com);
  env->DeleteLocalRef(held);
  if (!g_fields.pointer || !g_fields.held || !g_fields.heldPointer || !g_fields.heldCount) return JNI_ERR;
  return JNI_VERSION_1_8;
}

}  // extern "C"
