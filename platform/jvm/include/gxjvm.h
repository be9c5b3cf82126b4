// libgxjvm: the old (1.1-style) native calls by which the system's native
// code reaches the Java VM, provided on top of JNI (OpenJDK 17).
//
// The VM is the one already in the process (an engine started by the Java
// launcher), found without loading a VM into a process that has none, or one
// that GXJvmStart starts. Without a VM, EE() gives null and callers do
// without Java.
//
// A thread that calls EE() without being attached to the VM is attached as a
// daemon thread, and detached again when it ends. Every call runs on the
// calling thread's environment (an environment of 0 means the calling
// thread's); a Java exception stays pending until the caller describes or
// clears it (exceptionOccurred tells).
//
// Java objects are reached through handles: JNI references, typed so that a
// string is not passed where an array is expected. A handle that a call
// returns is a local reference of the calling native method's frame.
#pragma once

#include <jni.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <type_traits>

#include "gx/types.h"

// The calling thread's environment in the VM (a JNIEnv underneath).
struct ExecEnv;
// A Java class, kept by the library for the life of the process.
struct ClassClass;

// Handles of Java objects.
struct HObject : _jobject {};
struct Hjava_lang_String : HObject {};
struct HArrayOfByte : HObject {};
struct HArrayOfChar : HObject {};
struct HArrayOfObject : HObject {};
struct HArrayOfString : HArrayOfObject {};
using unicode = uint16_t;

// A handle from a JNI reference and back.
template <class Handle>
Handle* GXJvmHandle(jobject object) {
  return reinterpret_cast<Handle*>(object);
}
inline jobject GXJvmRef(HObject* handle) { return handle; }
inline jstring GXJvmRef(Hjava_lang_String* handle) { return reinterpret_cast<jstring>(handle); }
inline jbyteArray GXJvmRef(HArrayOfByte* handle) { return reinterpret_cast<jbyteArray>(handle); }
inline jcharArray GXJvmRef(HArrayOfChar* handle) { return reinterpret_cast<jcharArray>(handle); }
inline jobjectArray GXJvmRef(HArrayOfObject* handle) { return reinterpret_cast<jobjectArray>(handle); }

// Array element types of ArrayAlloc.
enum : int {
  GX_T_CLASS = 2,  // object references
  GX_T_CHAR = 5,
  GX_T_BYTE = 8,
};

// The JDK whose VM GXJvmStart loads; no other one of the machine is used.
inline constexpr const char* GX_JVM_HOME = "/usr/lib/jvm/java-17-openjdk-amd64";

extern "C" {

// The calling thread's environment, attaching the thread on first use;
// null when the process has no VM or the thread cannot be attached.
ExecEnv* EE();

// The class of a slash-separated name ("java/lang/String"), null with an
// exception pending when it cannot be found. `resolve` is kept for the
// callers' sake: JNI initialises a class on its first static call.
ClassClass* FindClass(ExecEnv* ee, const char* name, int resolve);

// Method calls by name and signature ("(IZ)V", any argument and result
// types) with the arguments that follow, in the signature's order: int for
// Z, B, C, S and I; long for J; double for F and D (a float is promoted); a
// handle (or any JNI reference) for L... and [. At most 32 arguments.
//
// The result as a 64-bit word: a Z, B, C, S or I result sign-extended (Z and
// C are 0..65535), a J result as it is, the bits of an F result in the low
// half, the bits of a D result, an object result as its handle (a local
// reference), 0 for V. A method that cannot be found, a signature that
// cannot be read, or a method that throws: 0 with an exception pending. With
// an exception already pending nothing is called.
long execute_java_static_method(ExecEnv* ee, ClassClass* cls, const char* name, const char* signature, ...);
long execute_java_dynamic_method(ExecEnv* ee, HObject* object, const char* name, const char* signature, ...);
// The same with the arguments in a va_list: `object` is the instance, or
// the class (a ClassClass) when `isStatic`. The high half of the result is
// also stored in *otherBits when that is not null. The method block and the
// short-floats flag are not used (floats always come as doubles).
long do_execute_java_method_vararg(ExecEnv* ee, void* object, const char* name, const char* signature,
                                   void* methodBlock, int isStatic, va_list args, long* otherBits,
                                   int shortFloats);

// A new object of the class `className` (slash form), or of `cls` when it is
// not null, made by the constructor of `signature` ("()", "([B)") with the
// arguments that follow; null with an exception pending when that fails.
HObject* execute_java_constructor(ExecEnv* ee, const char* className, ClassClass* cls, const char* signature,
                                  ...);

// Strings, one byte a character: makeJavaString widens each byte to a
// character (0-255; no character set is applied); javaString2CString keeps
// the low byte of each character, cut to `size` - 1 and ended with NUL, and
// returns `buffer`. javaString2unicode copies at most `length` characters as
// UTF-16 units and returns `buffer`. A null string has length 0.
Hjava_lang_String* makeJavaString(const char* bytes, int length);
char* javaString2CString(Hjava_lang_String* string, char* buffer, int size);
int javaStringLength(Hjava_lang_String* string);
unicode* javaString2unicode(Hjava_lang_String* string, unicode* buffer, int length);

// A new array of `length` elements of `type` (GX_T_CLASS, GX_T_CHAR,
// GX_T_BYTE); null for another type or a negative length (nothing pending),
// or with an OutOfMemoryError pending.
HObject* ArrayAlloc(int type, int length);

// Raises an exception of the class (slash form) with the message; the VM
// throws it when the native method returns. An unknown class raises a
// NoClassDefFoundError instead.
void SignalError(ExecEnv* ee, const char* className, const char* message);

// Whether an exception is pending on the thread.
int exceptionOccurred(ExecEnv* ee);
// Prints the pending exception and its stack to standard error, and clears it.
void exceptionDescribe(ExecEnv* ee);
void exceptionClear(ExecEnv* ee);

}  // extern "C"

// The JNI environment behind an ExecEnv (the calling thread's for 0).
JNIEnv* GXJvmEnv(ExecEnv* ee);

// Takes the pending exception: its text (the exception's toString(), or its
// class name when that fails) into `buffer`, cut to fit, and clears it.
// False when none was pending.
bool GXJvmTakeException(ExecEnv* ee, char* buffer, size_t size);

// Starts a VM of GX_JVM_HOME in this process with the given options
// ("-Djava.class.path=...", "-Xcheck:jni"). 0 when started, or when the
// process has a VM already (the options are then not used); GXE_NOTAVAILABLE when
// the VM library cannot be loaded or the VM does not start.
HRESULT GXJvmStart(const char* const* options, size_t count);

// ---------------------------------------------------------------------------
// One native method call, from its JNI entry to its return.

// The local frame for the references the call makes, the byte arrays it
// pins (released at the end without copying back: the call only reads
// them), and the calling thread's environment for the helpers. Scopes nest.
// At a JNI entry (`entry`) the frame is the one the VM gives the native
// method, with room made for `capacity` references; elsewhere (a native
// thread, a nested call) the scope pushes a frame of its own.
class GXJvmCallScope {
 public:
  explicit GXJvmCallScope(JNIEnv* env, int capacity = 32, bool entry = false);
  ~GXJvmCallScope();
  GXJvmCallScope(const GXJvmCallScope&) = delete;
  GXJvmCallScope& operator=(const GXJvmCallScope&) = delete;

  // Ends the scope with `result`, which stays valid in the caller's frame.
  jobject Return(jobject result);
  JNIEnv* Env() const { return m_env; }
  // The innermost scope of the calling thread, or null.
  static GXJvmCallScope* Current();
  // The bytes of `array` for the rest of the call (read only), or null.
  jbyte* Pin(jbyteArray array);

 private:
  void End(jobject result, jobject* out);

  static constexpr int kInlinePins = 4;
  struct PinnedArray {
    jbyteArray array;
    jbyte* bytes;
  };
  JNIEnv* m_env;
  GXJvmCallScope* m_outer;
  bool m_framed = false;
  bool m_ended = false;
  int m_pinCount = 0;
  PinnedArray m_pins[kInlinePins];
  PinnedArray* m_morePins = nullptr;  // beyond the inline ones
  int m_moreCapacity = 0;
};

// The environment of the helpers: the current scope's, else the calling
// thread's (EE()).
JNIEnv* GXJvmCurrentEnv();

// Runs a native method's body in a scope: the result of an object-returning
// body stays valid for the caller; a C++ exception (allocation failure) ends
// the call with a zero result and a line on standard error, and never
// reaches the VM.
template <class Body>
auto GXJvmEntry(JNIEnv* env, Body&& body) -> decltype(body()) {
  using Result = decltype(body());
  try {
    GXJvmCallScope scope(env, 16, true);
    if constexpr (std::is_pointer_v<Result> && std::is_convertible_v<Result, jobject>) {
      return reinterpret_cast<Result>(scope.Return(body()));
    } else if constexpr (std::is_void_v<Result>) {
      body();
    } else {
      return body();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "native method failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "native method failed\n");
  }
  if constexpr (!std::is_void_v<Result>) return Result{};
}

// ---------------------------------------------------------------------------
// The guard of native pointers held by Java objects: what a Java object
// holds of a native pointer is read and changed under the lock of that
// pointer's stripe. One set of stripes serves the process, so every bridge
// library takes the same lock. The locked part must not call into Java.
void GXJvmLockPointer(const void* pointer);
void GXJvmUnlockPointer(const void* pointer);

class GXJvmPointerHold {
 public:
  explicit GXJvmPointerHold(const void* pointer) : m_pointer(pointer) { GXJvmLockPointer(m_pointer); }
  ~GXJvmPointerHold() { GXJvmUnlockPointer(m_pointer); }
  GXJvmPointerHold(const GXJvmPointerHold&) = delete;
  GXJvmPointerHold& operator=(const GXJvmPointerHold&) = delete;

 private:
  const void* m_pointer;
};
