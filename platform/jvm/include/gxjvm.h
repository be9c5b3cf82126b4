// libgxjvm: the old (1.1-style) native calls by which the system's native
// code reaches the Java VM, provided on top of JNI (OpenJDK 17).
//
// The VM is the one already in the process (an engine started by the Java
// launcher), found without loading a VM into a process that has none, or one
// that GXJvmStart starts. Without a VM, EE() gives null and callers do
// without Java.
//
// A thread that calls EE() for the first time is attached to the VM as a
// daemon thread and stays attached. Every call runs on the calling thread's
// environment; a Java exception stays pending until the caller describes or
// clears it (exceptionOccurred tells).
#pragma once

#include <cstddef>

#include "gx/types.h"

// The calling thread's environment in the VM (a JNIEnv underneath).
struct ExecEnv;
// A Java class, kept by the library for the life of the process.
struct ClassClass;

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

// Calls a static method by name and signature ("(IZ)V") with the arguments
// that follow, in the signature's order: int for Z, B, C, S and I; long for
// J; double for F and D; a JNI object reference (jobject) for L... and [.
// The result of a Z, B, C, S, I or J method as a long; 0 for V. A method
// that cannot be found, an argument list it cannot take (more than 32
// arguments, a result of type F, D or an object), or a method that throws:
// 0 with an exception pending.
long execute_java_static_method(ExecEnv* ee, ClassClass* cls, const char* name, const char* signature, ...);

// Whether an exception is pending on the thread.
int exceptionOccurred(ExecEnv* ee);
// Prints the pending exception and its stack to standard error, and clears it.
void exceptionDescribe(ExecEnv* ee);
void exceptionClear(ExecEnv* ee);

}  // extern "C"

// Takes the pending exception: its text (the exception's toString(), or its
// class name when that fails) into `buffer`, cut to fit, and clears it.
// False when none was pending.
bool GXJvmTakeException(ExecEnv* ee, char* buffer, size_t size);

// Starts a VM of GX_JVM_HOME in this process with the given options
// ("-Djava.class.path=...", "-Xcheck:jni"). 0 when started, or when the
// process has a VM already (the options are then not used); 0x8024000D when
// the VM library cannot be loaded or the VM does not start.
HRESULT GXJvmStart(const char* const* options, size_t count);
