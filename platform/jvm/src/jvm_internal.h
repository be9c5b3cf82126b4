// What the library's files share.
#pragma once

#include <jni.h>

#include "gxjvm.h"

namespace gx::jvm {

JNIEnv* Env(ExecEnv* ee);

}  // namespace gx::jvm
