// Starts the VM of the tests that need one: -Xcheck:jni (a misuse of JNI
// stops the test) and the class path that GX_JVM_TEST_CLASSES names.
#pragma once

#include <cstdlib>
#include <string>

#include "gx/results.h"
#include "gxjvm.h"

inline HRESULT GXStartTestVM() {
  const char* classes = std::getenv("GX_JVM_TEST_CLASSES");
  if (!classes) return GXE_NOTAVAILABLE;
  static const std::string classPath = std::string("-Djava.class.path=") + classes;
  const char* options[] = {"-Xcheck:jni", classPath.c_str()};
  return GXJvmStart(options, 2);
}
