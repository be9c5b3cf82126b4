// What the tests of libjbtidl over the real model share: a temporary
// directory with the definition files they write, and the steps of
// gxtidltest.TidlProbe called from C++, each giving its transcript.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gxjb_test_vm.h"

namespace jbtidltest {

namespace fs = std::filesystem;

struct TempDir {
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "jbtidl-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    const fs::path file = path / name;
    std::ofstream(file) << text;
    return file.string();
  }
  fs::path path;
};

// The transcript of the static probe step `step` taking no argument or
// one String; "(threw)" after describing an exception.
inline std::string Probe(ExecEnv* ee, const char* step, const char* arg = nullptr) {
  JNIEnv* env = GXJvmEnv(ee);
  ClassClass* probe = FindClass(ee, "gxtidltest/TidlProbe", 1);
  if (!probe) return "(no probe)";
  jobject got = arg ? reinterpret_cast<jobject>(execute_java_static_method(
                          ee, probe, step, "(Ljava/lang/String;)Ljava/lang/String;", env->NewStringUTF(arg)))
                    : reinterpret_cast<jobject>(execute_java_static_method(ee, probe, step, "()Ljava/lang/String;"));
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    return "(threw)";
  }
  const char* chars = got ? env->GetStringUTFChars(static_cast<jstring>(got), nullptr) : nullptr;
  std::string out = chars ? chars : "(null)";
  if (chars) env->ReleaseStringUTFChars(static_cast<jstring>(got), chars);
  return out;
}

}  // namespace jbtidltest
