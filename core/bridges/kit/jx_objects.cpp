// Interfaces behind Java objects, Java objects made from native code, and
// the calls and exceptions of the helper set.
#include <cstdarg>
#include <cstring>

#include "gx/context_functions.h"
#include "gx/iids.h"
#include "jx_internal.h"

using namespace gx::jb;

namespace {

// A new object of the class made with "()", or null with nothing pending.
jobject Construct(JNIEnv* env, const char* className) {
  if (!env || !className || env->ExceptionCheck()) return nullptr;
  HObject* made = execute_java_constructor(reinterpret_cast<ExecEnv*>(env), className, nullptr, "()V");
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return nullptr;
  }
  return made;
}

}  // namespace

void gx::jb::DropPointer(JNIEnv* env, jobject com, jobject held) {
  const Kit& k = K();
  auto* p = reinterpret_cast<IUnknown*>(env->GetLongField(com, k.comPointer));
  if (!p) return;
  int count = 0;
  {
    GXJvmPointerHold hold(p);
    if (reinterpret_cast<IUnknown*>(env->GetLongField(com, k.comPointer)) != p) return;  // cleared meanwhile
    count = env->GetIntField(held, k.heldCount);
    env->SetIntField(held, k.heldCount, 0);
    env->SetLongField(held, k.heldPointer, 0);
    env->SetLongField(com, k.comPointer, 0);
  }
  for (int i = 0; i < count; ++i) p->Release();
}

bool gx::jb::HoldPointer(JNIEnv* env, jobject com, IUnknown* pointer) {
  const Kit& k = K();
  jobject held = env->GetObjectField(com, k.comHeld);
  if (!held) return false;
  // A constructor that made a native object of its own gives it up here:
  // the object now stands for `pointer` alone.
  DropPointer(env, com, held);
  pointer->AddRef();
  env->SetLongField(com, k.comPointer, reinterpret_cast<jlong>(pointer));
  env->SetLongField(held, k.heldPointer, reinterpret_cast<jlong>(pointer));
  env->SetIntField(held, k.heldCount, 1);
  env->DeleteLocalRef(held);
  // An object that COMClear gave back registers with the cleaner again.
  if (!env->GetBooleanField(com, k.comWatched)) {
    env->CallVoidMethod(com, k.comWatch);
    if (env->ExceptionCheck()) env->ExceptionClear();
  }
  return true;
}

namespace {

void* Lookup(Hcom_tavoware_types_COM* object, const GUID& iid, bool known) {
  return WithPointer(
      Env(), GXJvmRef(object),
      [&](IUnknown* p) -> void* {
        void* out = nullptr;
        if (p->QueryInterface(iid, &out) != GX_OK) out = nullptr;
        return out;
      },
      known);
}

}  // namespace

void* GXJavaGetInterface(Hcom_tavoware_types_COM* object, const GUID& iid) { return Lookup(object, iid, false); }

void* GXJavaGetInterfaceOfSelf(Hcom_tavoware_types_COM* self, const GUID& iid) { return Lookup(self, iid, true); }

HObject* GXJavaConstructorCOM(const char* className, IUnknown* pointer) {
  JNIEnv* env = Env();
  if (!className || !pointer || !K().com) return nullptr;
  jobject made = Construct(env, className);
  if (!made) return nullptr;
  // Only a COM holds a pointer; and it takes its one reference here.
  if (!env->IsInstanceOf(made, K().com) || !HoldPointer(env, made, pointer)) {
    env->DeleteLocalRef(made);
    return nullptr;
  }
  return GXJvmHandle<HObject>(made);
}

bool GXJavaHoldsPointer(Hcom_tavoware_types_COM* known) {
  JNIEnv* env = Env();
  return env && known && K().com && env->GetLongField(GXJvmRef(known), K().comPointer) != 0;
}

bool GXJavaHoldPointer(Hcom_tavoware_types_COM* object, IUnknown* pointer) {
  JNIEnv* env = Env();
  const Kit& k = K();
  if (!env || !object || !pointer || !k.com || !env->IsInstanceOf(GXJvmRef(object), k.com)) return false;
  if (env->GetLongField(GXJvmRef(object), k.comPointer) != 0) return false;
  return HoldPointer(env, GXJvmRef(object), pointer);
}

HObject* GXJavaConstructorCOM(char* className, IUnknown* pointer) {
  return GXJavaConstructorCOM(static_cast<const char*>(className), pointer);
}

namespace {

// The kept class of `ref`, looked up when it is not yet; null (nothing
// pending) when it cannot be found or has no "()" constructor.
jclass Kept(JNIEnv* env, GXJavaClassRef& ref) {
  if (jclass cls = ref.cls.load(std::memory_order_acquire)) return cls;
  if (!env || !ref.name) return nullptr;
  jclass local = env->FindClass(ref.name);
  jmethodID make = local ? env->GetMethodID(local, "<init>", "()V") : nullptr;
  if (!local || !make) {
    env->ExceptionClear();
    if (local) env->DeleteLocalRef(local);
    return nullptr;
  }
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  const bool com = K().com && env->IsAssignableFrom(local, K().com);
  env->DeleteLocalRef(local);
  if (!global) return nullptr;
  ref.make = make;
  ref.com = com;
  jclass expected = nullptr;
  if (!ref.cls.compare_exchange_strong(expected, global, std::memory_order_acq_rel)) {
    env->DeleteGlobalRef(global);  // another thread kept it first
    return expected;
  }
  return global;
}

jobject NewOf(JNIEnv* env, GXJavaClassRef& ref) {
  if (!env || env->ExceptionCheck()) return nullptr;
  jclass cls = Kept(env, ref);
  if (!cls) return nullptr;
  jobject made = ref.plain ? env->AllocObject(cls) : env->NewObject(cls, ref.make);
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return nullptr;
  }
  return made;
}

}  // namespace

HObject* GXJavaConstructorCOM(GXJavaClassRef& ref, IUnknown* pointer) {
  JNIEnv* env = Env();
  if (!pointer || !K().com) return nullptr;
  jobject made = NewOf(env, ref);
  if (!made) return nullptr;
  if (!ref.com || !HoldPointer(env, made, pointer)) {
    env->DeleteLocalRef(made);
    return nullptr;
  }
  return GXJvmHandle<HObject>(made);
}

HObject* GXJavaConstructor(GXJavaClassRef& ref) { return GXJvmHandle<HObject>(NewOf(Env(), ref)); }

HObject* GXJavaConstructor(const char* className) { return GXJvmHandle<HObject>(Construct(Env(), className)); }

HObject* GXJavaConstructor(char* className) { return GXJavaConstructor(static_cast<const char*>(className)); }

HObject* GXJavaGetJavaObject(IUnknown* pointer) {
  if (!pointer) return nullptr;
  IGXJavaWrapper* wrapper = nullptr;
  if (pointer->QueryInterface(IID_IGXJavaWrapper, reinterpret_cast<void**>(&wrapper)) != GX_OK || !wrapper)
    return nullptr;
  void* handle = nullptr;
  if (wrapper->GetJavaHandle(&handle) != GX_OK) handle = nullptr;
  wrapper->Release();
  return static_cast<HObject*>(handle);
}

HObject* GXJavaWrapContextObject(Hcom_tavoware_types_COM* context, const char* name, const GUID& iid,
                                 GXJavaClassRef& wrapper) {
  auto* ctx = static_cast<IGXContext*>(GXJavaGetInterface(context, IID_IGXContext));
  if (!ctx) return nullptr;
  void* found = nullptr;
  const HRESULT hr = GXContextGetObject(ctx, name, iid, &found);
  ctx->Release();
  if (hr != GX_OK || !found) return nullptr;
  auto* object = static_cast<IUnknown*>(found);
  HObject* made = GXJavaConstructorCOM(wrapper, object);
  object->Release();
  return made;
}

double execute_double_java_dynamic_method(execenv* ee, HObject* object, const char* name, const char* signature,
                                          ...) {
  JNIEnv* env = GXJvmEnv(ee);
  if (!env) return 0.0;
  va_list args;
  va_start(args, signature);
  long high = 0;
  const long bits = do_execute_java_method_vararg(ee, object, name, signature, nullptr, 0, args, &high, 0);
  va_end(args);
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return 0.0;
  }
  const uint64_t word = (static_cast<uint64_t>(high) << 32) | (static_cast<uint64_t>(bits) & 0xFFFFFFFFu);
  double out;
  std::memcpy(&out, &word, sizeof out);
  return out;
}

HRESULT GXJavaExceptionToRC() {
  JNIEnv* env = Env();
  if (!env || !env->ExceptionCheck()) return GX_OK;
  env->ExceptionClear();
  return GXE_NOTAVAILABLE;
}

void GXJavaSignalError(execenv* ee, const char* className, const char* message) { SignalError(ee, className, message); }
