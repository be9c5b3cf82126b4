// Strings one byte a character, and arrays by element type.
#include <jni.h>

#include <algorithm>
#include <memory>
#include <new>

#include "jvm_internal.h"

namespace {

// Units on the stack up to this many characters, else on the heap.
constexpr int kStackUnits = 512;

}  // namespace

// Each byte becomes one UTF-16 unit of the same value. The result is null on a negative length, on
// null bytes with a length above zero, or when an exception is already pending.
extern "C" Hjava_lang_String* makeJavaString(const char* bytes, int length) {
  JNIEnv* env = GXJvmCurrentEnv();
  if (!env || env->ExceptionCheck() || length < 0 || (!bytes && length > 0)) return nullptr;
  jchar stack[kStackUnits];
  std::unique_ptr<jchar[]> heap;
  jchar* units = stack;
  if (length > kStackUnits) {
    heap.reset(new (std::nothrow) jchar[length]);
    if (!heap) return nullptr;
    units = heap.get();
  }
  // The cast to unsigned char keeps byte 0xE9 as unit 0x00E9; where char is signed, a plain
  // conversion would give 0xFFE9.
  for (int i = 0; i < length; ++i) units[i] = static_cast<unsigned char>(bytes[i]);
  return GXJvmHandle<Hjava_lang_String>(env->NewString(units, length));
}

extern "C" int javaStringLength(Hjava_lang_String* string) {
  JNIEnv* env = GXJvmCurrentEnv();
  if (!env || !string) return 0;
  return env->GetStringLength(GXJvmRef(string));
}

// The buffer is terminated before anything else can return, so a null string or a failed
// allocation leaves "" in it. At most size - 1 characters are copied.
extern "C" char* javaString2CString(Hjava_lang_String* string, char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  buffer[0] = '\0';
  JNIEnv* env = GXJvmCurrentEnv();
  if (!env || !string) return buffer;
  const jsize n = std::min<jsize>(env->GetStringLength(GXJvmRef(string)), size - 1);
  jchar stack[kStackUnits];
  std::unique_ptr<jchar[]> heap;
  jchar* units = stack;
  if (n > kStackUnits) {
    heap.reset(new (std::nothrow) jchar[n]);
    if (!heap) return buffer;
    units = heap.get();
  }
  env->GetStringRegion(GXJvmRef(string), 0, n, units);
  // Keeps the low byte of the unit, so 0x20AC becomes 0xAC.
  for (jsize i = 0; i < n; ++i) buffer[i] = static_cast<char>(units[i] & 0xFF);
  buffer[n] = '\0';
  return buffer;
}

// Writes no terminator and leaves the units past the string's end untouched, so the caller takes
// the length from javaStringLength.
extern "C" unicode* javaString2unicode(Hjava_lang_String* string, unicode* buffer, int length) {
  JNIEnv* env = GXJvmCurrentEnv();
  if (!env || !string || !buffer || length <= 0) return buffer;
  const jsize n = std::min<jsize>(env->GetStringLength(GXJvmRef(string)), length);
  env->GetStringRegion(GXJvmRef(string), 0, n, reinterpret_cast<jchar*>(buffer));
  return buffer;
}

extern "C" HObject* ArrayAlloc(int type, int length) {
  JNIEnv* env = GXJvmCurrentEnv();
  if (!env || env->ExceptionCheck() || length < 0) return nullptr;
  jobject made = nullptr;
  switch (type) {
    case GX_T_BYTE: made = env->NewByteArray(length); break;
    case GX_T_CHAR: made = env->NewCharArray(length); break;
    case GX_T_CLASS:
      // When the lookup fails, made stays null and the exception remains pending.
      if (jclass object = env->FindClass("java/lang/Object")) {
        made = env->NewObjectArray(length, object, nullptr);
        env->DeleteLocalRef(object);
      }
      break;
    // An unlisted type gives null without raising a Java exception.
    default: return nullptr;
  }
  return GXJvmHandle<HObject>(made);
}
