// What the library's files share.
#pragma once

#include <jni.h>

#include "gxjvm.h"

namespace gx::jvm {

// The environment of `ee`, or of the calling thread when `ee` is null.
inline JNIEnv* Env(ExecEnv* ee) { return ee ? reinterpret_cast<JNIEnv*>(ee) : GXJvmCurrentEnv(); }

// Raises an IllegalArgumentException for a call this library cannot make.
void Refuse(JNIEnv* env, const char* why);

}  // namespace gx::jvm
