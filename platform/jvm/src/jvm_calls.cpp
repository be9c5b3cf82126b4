// Classes and exceptions on the calling thread's environment.
#include <jni.h>

#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "jvm_internal.h"

using gx::jvm::Env;

namespace {

// Classes by name, as global references: a lookup from a native thread makes
// a local reference that nothing would free, so each class is kept once.
std::mutex g_classMutex;
std::map<std::string, jclass>& Classes() {
  static auto* classes = new std::map<std::string, jclass>();  // never freed: the VM outlives it
  return *classes;
}

}  // namespace

void gx::jvm::Refuse(JNIEnv* env, const char* why) {
  if (jclass c = env->FindClass("java/lang/IllegalArgumentException")) {
    env->ThrowNew(c, why);
    env->DeleteLocalRef(c);
  }
}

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

extern "C" void SignalError(ExecEnv* ee, const char* className, const char* message) {
  JNIEnv* env = Env(ee);
  if (!env || !className) return;
  env->ExceptionClear();  // the error replaces whatever was pending
  jclass c = env->FindClass(className);
  if (!c) return;  // NoClassDefFoundError pending instead
  env->ThrowNew(c, message ? message : "");
  env->DeleteLocalRef(c);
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
