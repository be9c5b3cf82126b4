// GXJavaWrapper: a native object's Java twin, made and kept by Creator.
#include "jx_internal.h"

using namespace gx::jb;

GXJavaWrapper::GXJavaWrapper(IGXJavaFinalizer* finalizer) : m_finalizer(finalizer) {
  if (m_finalizer) m_finalizer->AddRef();
}

void GXJavaWrapper::SetJavaImpl(const char* className, IUnknown* pointer) {
  JNIEnv* env = Env();
  const Kit& k = K();
  if (!env || !className || !pointer || !m_Creator || m_twin || env->ExceptionCheck()) return;
  GXJvmCallScope scope(env);
  Hjava_lang_String* name = GXMakeJavaString(className);
  jobject twin = env->CallStaticObjectMethod(m_Creator, k.creatorCreate, GXJvmRef(name), reinterpret_cast<jlong>(pointer));
  if (!env->ExceptionCheck() && twin) {
    env->CallStaticIntMethod(m_Creator, k.creatorAdd, twin, reinterpret_cast<jlong>(pointer));
    if (!env->ExceptionCheck()) {
      m_twin = env->NewGlobalRef(twin);
      m_pointer = pointer;
    }
  }
  env->ExceptionClear();
}

GXJavaWrapper::~GXJavaWrapper() {
  JNIEnv* env = m_twin ? Env() : nullptr;
  if (env && m_Creator) {
    GXJvmCallScope scope(env);
    jthrowable pending = env->ExceptionOccurred();  // the owner's, kept for it
    if (pending) env->ExceptionClear();
    // The twin stops standing for this object before anyone else sees it:
    // Java code that still holds the twin finds no pointer in it.
    WithPointer(env, m_twin, [&](IUnknown*) -> void* {
      env->SetLongField(m_twin, K().comPointer, 0);
      return nullptr;
    });
    if (m_finalizer) {
      m_finalizer->TwinReleased(m_twin);
    } else {
      // Creator keeps the twin by the pointer it was given.
      env->CallStaticIntMethod(m_Creator, K().creatorRemove, reinterpret_cast<jlong>(m_pointer));
      env->ExceptionClear();
    }
    if (pending) env->Throw(pending);
  }
  if (env) env->DeleteGlobalRef(m_twin);
  if (m_finalizer) m_finalizer->Release();
}

HRESULT GXJavaWrapper::GetJavaHandle(void** out) {
  if (!out) return GXE_POINTER;
  *out = m_twin;
  return GX_OK;
}

void* GXJavaWrapper::GetJavaImpl() { return m_twin; }
