// The VM of the bridge benchmarks: OpenJDK 17 in the bench's own process
// (without -Xcheck:jni), the bench's jars on its class path and the build's
// libraries on its library path, the helper set loaded; and the calling
// thread's CPU time, which the Java loops measure too.
#pragma once

#include <jni.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "gxjvm.h"
#include "jxhelper.h"

// The main thread's environment, or null (with a line on standard error).
inline JNIEnv* BenchStartVm(const char* bench, const char* classPath, const char* libraryPath) {
  const std::string cp = std::string("-Djava.class.path=") + classPath;
  const std::string lp = std::string("-Djava.library.path=") + libraryPath;
  const char* options[] = {cp.c_str(), lp.c_str()};
  if (GXJvmStart(options, 2) != GX_OK) {
    std::fprintf(stderr, "%s: no VM\n", bench);
    return nullptr;
  }
  JNIEnv* env = GXJvmEnv(EE());
  if (!GXJavaKitLoad(env)) {
    std::fprintf(stderr, "%s: the shared Java types are missing\n", bench);
    return nullptr;
  }
  return env;
}

inline double BenchThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

inline void BenchPrintLoad() {
  double load[3] = {};
  if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}
