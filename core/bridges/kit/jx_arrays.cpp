// String arrays and byte arrays between Java and native code.
#include <cstring>
#include <new>

#include "jx_internal.h"

using namespace gx::jb;

char** GXJavaStringArrayToCStringArray(HArrayOfString* array) {
  JNIEnv* env = Env();
  if (!array || !env || env->ExceptionCheck()) return nullptr;
  const jsize n = env->GetArrayLength(GXJvmRef(array));
  char** out = new (std::nothrow) char*[n > 0 ? n : 1];
  if (!out) return nullptr;
  for (jsize i = 0; i < n; ++i) {
    jobject element = env->GetObjectArrayElement(GXJvmRef(array), i);
    out[i] = element ? GXJavaStringToCString(GXJvmHandle<Hjava_lang_String>(element)) : nullptr;
    if (element) env->DeleteLocalRef(element);
  }
  return out;
}

namespace {

template <class Text>
HArrayOfString* MakeStringArray(Text** list) {
  JNIEnv* env = Env();
  if (!list || !env || env->ExceptionCheck() || !K().string) return nullptr;
  jsize n = 0;
  while (list[n]) ++n;
  jobjectArray array = env->NewObjectArray(n + 1, K().string, nullptr);
  if (!array) {
    env->ExceptionClear();
    return nullptr;
  }
  for (jsize i = 0; i < n; ++i) {
    Hjava_lang_String* s = GXMakeJavaString(list[i]);
    env->SetObjectArrayElement(array, i, GXJvmRef(s));
    if (s) env->DeleteLocalRef(GXJvmRef(s));
  }
  return GXJvmHandle<HArrayOfString>(array);
}

}  // namespace

HArrayOfString* GXMakeJavaStringArray(char** list) { return MakeStringArray(list); }

HArrayOfString* GXMakeJavaStringArray(const char** list) { return MakeStringArray(list); }

unsigned char* GXJavaUnhandArrayOfByte(HArrayOfByte* array) {
  GXJvmCallScope* scope = GXJvmCallScope::Current();
  if (!array || !scope) return nullptr;
  return reinterpret_cast<unsigned char*>(scope->Pin(GXJvmRef(array)));
}

void GXJavaUnhandArrayOfByteAndAssign(HArrayOfByte* array, const void* source, long count) {
  JNIEnv* env = Env();
  if (!array || !source || count < 0 || !env || env->ExceptionCheck()) return;
  if (count > env->GetArrayLength(GXJvmRef(array))) return;  // more than it holds: nothing copied
  env->SetByteArrayRegion(GXJvmRef(array), 0, static_cast<jsize>(count), static_cast<const jbyte*>(source));
}

long GXJavaArrayOfByteSize(HArrayOfByte* array) {
  JNIEnv* env = Env();
  if (!array || !env) return 0;
  return env->GetArrayLength(GXJvmRef(array));
}

HArrayOfByte* GXMakeJavaArrayOfByte(void* bytes, long count) {
  JNIEnv* env = Env();
  if (count < 0 || count > INT32_MAX || !env || env->ExceptionCheck()) return nullptr;
  jbyteArray array = env->NewByteArray(static_cast<jsize>(count));
  if (!array) {
    env->ExceptionClear();
    return nullptr;
  }
  if (bytes && count) env->SetByteArrayRegion(array, 0, static_cast<jsize>(count), static_cast<const jbyte*>(bytes));
  return GXJvmHandle<HArrayOfByte>(array);
}
