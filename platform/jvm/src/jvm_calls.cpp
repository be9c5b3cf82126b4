// Classes, static calls and exceptions on the calling thread's environment.
#include <jni.h>

#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "jvm_internal.h"

using gx::jvm::Env;

namespace {

constexpr size_t kMaxArguments = 32;

// Classes by name, as global references: a lookup from a native thread makes
// a local reference that nothing would free, so each class is kept once.
std::mutex g_classMutex;
std::map<std::string, jclass>& Classes() {
  static auto* classes = new std::map<std::string, jclass>();  // never freed: the VM outlives it
  return *classes;
}

// Raises an IllegalArgumentException for a call this library cannot make.
void Refuse(JNIEnv* env, const char* why) {
  if (jclass c = env->FindClass("java/lang/IllegalArgumentException")) {
    env->ThrowNew(c, why);
    env->DeleteLocalRef(c);
  }
}

// Reads the arguments of `signature` from `args`; the result type in *result.
// False for a signature this library does not take.
bool ReadArguments(const char* signature, va_list args, jvalue* values, size_t* count, char* result) {
  const char* p = signature;
  if (*p++ != '(') return false;
  size_t n = 0;
  while (*p && *p != ')') {
    if (n == kMaxArguments) return false;
    switch (*p) {
      case 'Z': values[n].z = static_cast<jboolean>(va_arg(args, int) != 0); break;
      case 'B': values[n].b = static_cast<jbyte>(va_arg(args, int)); break;
      case 'C': values[n].c = static_cast<jchar>(va_arg(args, int)); break;
      case 'S': values[n].s = static_cast<jshort>(va_arg(args, int)); break;
      case 'I': values[n].i = static_cast<jint>(va_arg(args, int)); break;
      case 'J': values[n].j = static_cast<jlong>(va_arg(args, long)); break;
      case 'F': values[n].f = static_cast<jfloat>(va_arg(args, double)); break;
      case 'D': values[n].d = va_arg(args, double); break;
      case 'L':
      case '[': {
        values[n].l = va_arg(args, jobject);
        while (*p == '[') ++p;
        if (*p == 'L') {
          p = std::strchr(p, ';');
          if (!p) return false;
        } else if (!*p || *p == ')') {
          return false;
        }
        break;
      }
      default: return false;
    }
    ++p;
    ++n;
  }
  if (*p != ')') return false;
  *result = p[1];
  if (!*result || p[2]) return false;
  *count = n;
  return true;
}

}  // namespace

extern "C" ClassClass* FindClass(ExecEnv* ee, const char* name, int) {
  JNIEnv* env = Env(ee);
  // A pending exception is the caller's to handle first.
  if (!env || !name || env->ExceptionCheck()) return nullptr;
  {
    std::lock_guard<std::mutex> hold(g_classMutex);
    auto it = Classes().find(name);
    if (it != Classes().end()) return reinterpret_cast<ClassClass*>(it->second);
  }
  jclass local = env->FindClass(name);
  if (!local) return nullptr;
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  if (!global) return nullptr;
  std::lock_guard<std::mutex> hold(g_classMutex);
  auto [it, added] = Classes().emplace(name, global);
  if (!added) env->DeleteGlobalRef(global);  // another thread kept it first
  return reinterpret_cast<ClassClass*>(it->second);
}

extern "C" long execute_java_static_method(ExecEnv* ee, ClassClass* cls, const char* name, const char* signature,
                                           ...) {
  JNIEnv* env = Env(ee);
  if (!env || env->ExceptionCheck()) return 0;
  if (!cls || !name || !signature) {
    Refuse(env, "no class, method name or signature");
    return 0;
  }
  auto clazz = reinterpret_cast<jclass>(cls);
  jvalue values[kMaxArguments];
  size_t count = 0;
  char result = 0;
  va_list args;
  va_start(args, signature);
  const bool readable = ReadArguments(signature, args, values, &count, &result);
  va_end(args);
  if (!readable || !std::strchr("ZBCSIJV", result)) {
    Refuse(env, "a signature the native call cannot take");
    return 0;
  }
  jmethodID method = env->GetStaticMethodID(clazz, name, signature);
  if (!method) return 0;  // NoSuchMethodError pending
  // Whatever local references the call leaves are freed with its frame.
  if (env->PushLocalFrame(16) != JNI_OK) return 0;
  long out = 0;
  switch (result) {
    case 'Z': out = env->CallStaticBooleanMethodA(clazz, method, values) ? 1 : 0; break;
    case 'B': out = env->CallStaticByteMethodA(clazz, method, values); break;
    case 'C': out = env->CallStaticCharMethodA(clazz, method, values); break;
    case 'S': out = env->CallStaticShortMethodA(clazz, method, values); break;
    case 'I': out = env->CallStaticIntMethodA(clazz, method, values); break;
    case 'J': out = static_cast<long>(env->CallStaticLongMethodA(clazz, method, values)); break;
    default: env->CallStaticVoidMethodA(clazz, method, values); break;
  }
  env->PopLocalFrame(nullptr);
  if (env->ExceptionCheck()) return 0;
  return out;
}

extern "C" int exceptionOccurred(ExecEnv* ee) {
  JNIEnv* env = Env(ee);
  return env && env->ExceptionCheck() ? 1 : 0;
}

extern "C" void exceptionDescribe(ExecEnv* ee) {
  if (JNIEnv* env = Env(ee); env && env->ExceptionCheck()) env->ExceptionDescribe();
}

extern "C" void exceptionClear(ExecEnv* ee) {
  if (JNIEnv* env = Env(ee)) env->ExceptionClear();
}

bool GXJvmTakeException(ExecEnv* ee, char* buffer, size_t size) {
  JNIEnv* env = Env(ee);
  if (!env || !env->ExceptionCheck()) return false;
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  std::string text = "java exception";
  if (thrown && env->PushLocalFrame(8) == JNI_OK) {
    jclass throwable = env->GetObjectClass(thrown);
    jmethodID toString = throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    auto s = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
      s = nullptr;
    }
    if (s) {
      if (const char* chars = env->GetStringUTFChars(s, nullptr)) {
        text = chars;
        env->ReleaseStringUTFChars(s, chars);
      }
    }
    env->PopLocalFrame(nullptr);
  }
  if (thrown) env->DeleteLocalRef(thrown);
  if (buffer && size) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return true;
}
