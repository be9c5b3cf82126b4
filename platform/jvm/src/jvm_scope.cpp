// GXJvmCallScope: one native call's frame and pinned arrays.
#include <jni.h>

#include <new>

#include "jvm_internal.h"

namespace {

// Initial-exec: every native and helper reads it, and the general model
// costs a call into the dynamic linker each time. Eight bytes fit the room
// the loader keeps for libraries loaded after the start (the bridges).
thread_local GXJvmCallScope* t_scope __attribute__((tls_model("initial-exec"))) = nullptr;

}  // namespace

GXJvmCallScope::GXJvmCallScope(JNIEnv* env, int capacity, bool entry) : m_env(env), m_outer(t_scope) {
  // Without room for the frame the call still runs, in the caller's frame.
  if (env && !entry) {
    m_framed = env->PushLocalFrame(capacity) == JNI_OK;
    if (!m_framed) env->ExceptionClear();
  } else if (env && capacity > 16 && env->EnsureLocalCapacity(capacity) != JNI_OK) {
    env->ExceptionClear();
  }
  t_scope = this;
}

GXJvmCallScope::~GXJvmCallScope() { End(nullptr, nullptr); }

jobject GXJvmCallScope::Return(jobject result) {
  jobject out = nullptr;
  End(result, &out);
  return out;
}

void GXJvmCallScope::End(jobject result, jobject* out) {
  if (m_ended) return;
  m_ended = true;
  if (m_env) {
    for (int i = 0; i < m_pinCount; ++i) {
      const PinnedArray& p = i < kInlinePins ? m_pins[i] : m_morePins[i - kInlinePins];
      m_env->ReleaseByteArrayElements(p.array, p.bytes, JNI_ABORT);
    }
  }
  delete[] m_morePins;
  m_morePins = nullptr;
  m_pinCount = 0;
  jobject kept = result;
  if (m_framed) kept = m_env->PopLocalFrame(result);
  if (out) *out = kept;
  t_scope = m_outer;
}

GXJvmCallScope* GXJvmCallScope::Current() { return t_scope; }

jbyte* GXJvmCallScope::Pin(jbyteArray array) {
  if (!m_env || !array || m_ended) return nullptr;
  if (m_pinCount >= kInlinePins + m_moreCapacity) {
    const int capacity = m_moreCapacity ? 2 * m_moreCapacity : 8;
    auto* more = new (std::nothrow) PinnedArray[capacity];
    if (!more) return nullptr;
    for (int i = 0; i < m_pinCount - kInlinePins; ++i) more[i] = m_morePins[i];
    delete[] m_morePins;
    m_morePins = more;
    m_moreCapacity = capacity;
  }
  jbyte* bytes = m_env->GetByteArrayElements(array, nullptr);
  if (!bytes) return nullptr;
  PinnedArray& slot = m_pinCount < kInlinePins ? m_pins[m_pinCount] : m_morePins[m_pinCount - kInlinePins];
  slot = {array, bytes};
  ++m_pinCount;
  return bytes;
}

JNIEnv* GXJvmCurrentEnv() {
  if (GXJvmCallScope* scope = t_scope; scope && scope->Env()) return scope->Env();
  return reinterpret_cast<JNIEnv*>(EE());
}
