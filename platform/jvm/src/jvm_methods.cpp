// Calls of Java methods and constructors by name and signature, with the
// arguments read from a va_list in the signature's order.
#include <jni.h>

#include <cstdarg>
#include <cstring>

#include "jvm_internal.h"

using gx::jvm::Env;
using gx::jvm::Refuse;

namespace {

// Turns C variable arguments into JNI calls, with the signature string as the only guide to their
// types. The method entry points settle the environment and the target and go through Call, which
// reads the arguments into a jvalue array, looks the method up and lets Invoke pack the result
// into one 64-bit word. Constructors share the argument reader but create the object themselves.
// Nothing is called while an exception is pending, and a refused request returns zero or null with
// an IllegalArgumentException raised.
constexpr size_t kMaxArguments = 32;

// One parameter or result type: its first character ('L' and '[' both stand
// for a reference). The cursor moves past it; null for an unreadable type.
const char* SkipType(const char* p, char* kind) {
  if (*p == '[') {
    while (*p == '[') ++p;
    *kind = '[';
    // Only the closing semicolon is looked for; the class name itself is left for the VM's method
    // lookup to judge. "[[I" and "[Ljava/lang/String;" both come out as one '['.
    if (*p == 'L') {
      p = std::strchr(p, ';');
      return p ? p + 1 : nullptr;
    }
    // The test of *p is needed because strchr also finds the terminating NUL, so a signature that
    // breaks off would otherwise pass and the cursor would run beyond its end.
    return *p && std::strchr("ZBCSIJFD", *p) ? p + 1 : nullptr;
  }
  *kind = *p;
  if (*p == 'L') {
    p = std::strchr(p, ';');
    return p ? p + 1 : nullptr;
  }
  return *p && std::strchr("ZBCSIJFDV", *p) ? p + 1 : nullptr;
}

// Reads the arguments of `signature` from `args`; the result type in *result.
// False for a signature this library does not take.
bool ReadArguments(const char* signature, va_list args, jvalue* values, size_t* count, char* result) {
  // With "(I[B)V" the loop stores an int in values[0] and a reference in values[1], stops at ')'
  // and reads 'V' as the result, giving a count of 2. The caller must have passed arguments of
  // just these types, since va_arg cannot check them. The outputs are set only on success.
  const char* p = signature;
  if (*p++ != '(') return false;
  size_t n = 0;
  while (*p && *p != ')') {
    // Tested before the store, because the callers' arrays have exactly this many places.
    if (n == kMaxArguments) return false;
    char kind = 0;
    p = SkipType(p, &kind);
    if (!p || kind == 'V') return false;
    switch (kind) {
      // Compared with zero rather than just narrowed: 256 cut to eight bits would become false.
      // The small integer types are fetched as int because variable arguments are promoted to it.
      case 'Z': values[n].z = static_cast<jboolean>(va_arg(args, int) != 0); break;
      case 'B': values[n].b = static_cast<jbyte>(va_arg(args, int)); break;
      case 'C': values[n].c = static_cast<jchar>(va_arg(args, int)); break;
      case 'S': values[n].s = static_cast<jshort>(va_arg(args, int)); break;
      case 'I': values[n].i = static_cast<jint>(va_arg(args, int)); break;
      case 'J': values[n].j = static_cast<jlong>(va_arg(args, long)); break;
      case 'F': values[n].f = static_cast<jfloat>(va_arg(args, double)); break;
      case 'D': values[n].d = va_arg(args, double); break;
      default: values[n].l = va_arg(args, jobject); break;  // 'L' and '['
    }
    ++n;
  }
  // The loop also stops at the end of the string, so an unclosed argument list is caught here.
  if (*p != ')') return false;
  char kind = 0;
  const char* end = SkipType(p + 1, &kind);
  // Text after the result type makes the whole signature unreadable.
  if (!end || *end) return false;
  *result = kind;
  *count = n;
  return true;
}

// The bits are copied rather than converted, and the upper half stays zero: 1.0f gives 0x3F800000.
uint64_t FloatBits(jfloat f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

uint64_t DoubleBits(jdouble d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// The call itself, on a class (static) or an object; the result as the
// 64-bit word of the header. Object results are made local references of
// the caller's frame.
long Invoke(JNIEnv* env, jclass cls, jobject object, jmethodID method, char result, const jvalue* v) {
  // A null object is the sign for a static call, so an instance call must never arrive here
  // without its object.
  const bool isStatic = object == nullptr;
// The forms ending in A take the arguments as a jvalue array, which lets one table of cases serve
// any argument list.
#define GX_CALL(Type) (isStatic ? env->CallStatic##Type##MethodA(cls, method, v) : env->Call##Type##MethodA(object, method, v))
  long out = 0;
  switch (result) {
    case 'Z': out = GX_CALL(Boolean) ? 1 : 0; break;
    case 'B': out = GX_CALL(Byte); break;
    // jchar is unsigned, so 0xFFFF gives 65535, while the signed types extend their sign: a byte
    // of 0xFF gives -1.
    case 'C': out = GX_CALL(Char); break;
    case 'S': out = GX_CALL(Short); break;
    case 'I': out = GX_CALL(Int); break;
    case 'J': out = static_cast<long>(GX_CALL(Long)); break;
    case 'F': out = static_cast<long>(FloatBits(GX_CALL(Float))); break;
    case 'D': out = static_cast<long>(DoubleBits(GX_CALL(Double))); break;
    case 'V': isStatic ? env->CallStaticVoidMethodA(cls, method, v) : env->CallVoidMethodA(object, method, v); break;
    default: out = reinterpret_cast<long>(GX_CALL(Object)); break;
  }
#undef GX_CALL
  // After a throw the returned value means nothing, so it is replaced by zero and the exception
  // stays pending for the caller.
  if (env->ExceptionCheck()) {
    if (result == 'L' || result == '[') {
      if (out) env->DeleteLocalRef(reinterpret_cast<jobject>(out));
    }
    return 0;
  }
  return out;
}

// Reads the arguments, finds the method and calls it. `object` null: a
// static method of `cls`.
long Call(JNIEnv* env, jclass cls, jobject object, const char* name, const char* signature, va_list args) {
  // Comes before everything else, since JNI permits few calls while an exception is pending, and
  // raising another would hide the first.
  if (!env || env->ExceptionCheck()) return 0;
  if ((!cls && !object) || !name || !signature) {
    Refuse(env, "no class or object, method name or signature");
    return 0;
  }
  jvalue values[kMaxArguments];
  size_t count = 0;
  char result = 0;
  if (!ReadArguments(signature, args, values, &count, &result)) {
    Refuse(env, "a signature the native call cannot read");
    return 0;
  }
  jclass own = nullptr;  // an object's class, freed here
  // The lookup starts from the object's actual class, so methods that only a subclass declares are
  // found too.
  if (object) cls = own = env->GetObjectClass(object);
  jmethodID method = object ? env->GetMethodID(cls, name, signature) : env->GetStaticMethodID(cls, name, signature);
  long out = method && !env->ExceptionCheck() ? Invoke(env, cls, object, method, result, values) : 0;  // else NoSuchMethodError pending
  // Freed at once because a native thread may have no Java frame whose return would drop it. JNI
  // allows this call even with an exception pending.
  if (own) env->DeleteLocalRef(own);
  return out;
}

}  // namespace

extern "C" long execute_java_static_method(ExecEnv* ee, ClassClass* cls, const char* name, const char* signature,
                                           ...) {
  va_list args;
  va_start(args, signature);
  const long out = Call(Env(ee), reinterpret_cast<jclass>(cls), nullptr, name, signature, args);
  va_end(args);
  return out;
}

extern "C" long execute_java_dynamic_method(ExecEnv* ee, HObject* object, const char* name, const char* signature,
                                            ...) {
  JNIEnv* env = Env(ee);
  // Caught here for a more exact message than Call would give. With an exception already pending,
  // Call returns 0 by itself.
  if (env && !object && !env->ExceptionCheck()) {
    Refuse(env, "no object");
    return 0;
  }
  va_list args;
  va_start(args, signature);
  const long out = Call(env, nullptr, object, name, signature, args);
  va_end(args);
  return out;
}

extern "C" long do_execute_java_method_vararg(ExecEnv* ee, void* object, const char* name, const char* signature,
                                              void*, int isStatic, va_list args, long* otherBits, int) {
  JNIEnv* env = Env(ee);
  va_list copy;
  // Reading advances a va_list, so the work is done on a copy and the caller's list keeps its
  // position.
  va_copy(copy, args);
  long out;
  if (isStatic)
    out = Call(env, static_cast<jclass>(object), nullptr, name, signature, copy);
  else if (!object)
    out = env && !env->ExceptionCheck() ? (Refuse(env, "no object"), 0) : 0;
  else
    out = Call(env, nullptr, static_cast<jobject>(object), name, signature, copy);
  va_end(copy);
  // Shifted as unsigned, so zeros come in from the left: a result of 0x100000002 stores 1, and an
  // int result of -1 stores 0xFFFFFFFF.
  if (otherBits) *otherBits = static_cast<long>(static_cast<uint64_t>(out) >> 32);
  return out;
}

extern "C" HObject* execute_java_constructor(ExecEnv* ee, const char* className, ClassClass* cls,
                                             const char* signature, ...) {
  JNIEnv* env = Env(ee);
  if (!env || env->ExceptionCheck()) return nullptr;
  // A class found by name is a global reference kept by FindClass, so it is not freed here.
  if (!cls) cls = className ? FindClass(reinterpret_cast<ExecEnv*>(env), className, 1) : nullptr;
  if (!cls || !signature) {
    // A failed class lookup has left its own exception, which says more than this one and must
    // stay.
    if (!env->ExceptionCheck()) Refuse(env, "no class or signature");
    return nullptr;
  }
  jvalue values[kMaxArguments];
  size_t count = 0;
  char result = 0;
  va_list args;
  va_start(args, signature);
  const bool readable = ReadArguments(signature, args, values, &count, &result);
  va_end(args);
  if (!readable || result != 'V') {
    Refuse(env, "a constructor signature the native call cannot read");
    return nullptr;
  }
  auto clazz = reinterpret_cast<jclass>(cls);
  jmethodID constructor = env->GetMethodID(clazz, "<init>", signature);
  // The failed lookup has left its exception pending for the caller.
  if (!constructor) return nullptr;
  jobject made = env->NewObjectA(clazz, constructor, values);
  if (env->ExceptionCheck()) {
    if (made) env->DeleteLocalRef(made);
    return nullptr;
  }
  return GXJvmHandle<HObject>(made);
}
