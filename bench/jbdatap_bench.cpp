// libjbdatap from a Java loop: 100 parents with 10 children each, executed
// and walked through the HierResultSet natives (every value read as a
// String), beside hierdata_bench's native walk of the same rows through
// libhierdata, in the same run (a VM of OpenJDK 17 in this process, without
// -Xcheck:jni).
//
// Printed: CPU microseconds (the calling thread's) a tree walked, from Java
// and natively, the ratio of rates (Java / native), then the load average.
//
//   jbdatap_bench [rounds, default 20]
#include <stdlib.h>

#include <algorithm>

#include "bench_vm.h"
#include "hier_database.h"

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
  JNIEnv* env = BenchStartVm("jbdatap_bench", GX_BENCH_CLASS_PATH, GX_BENCH_LIBRARY_PATH);
  if (!env) return 1;
  GXJvmCallScope scope(env, 256);
  BenchHierData data;
  jclass bench = env->FindClass("gxbench/JbdatapBench");
  jclass com = env->FindClass("com/tavoware/types/COM");
  if (!bench || !com) {
    std::fprintf(stderr, "jbdatap_bench: the bench classes are missing\n");
    return 1;
  }
  jmethodID walk = env->GetStaticMethodID(bench, "walk", "(Lcom/tavoware/datap/HierQuery;)J");
  jfieldID rowsRead = env->GetStaticFieldID(bench, "rows", "J");
  jobject jhq = GXJavaConstructorCOM("com/tavoware/datap/HierQuery", data.hq.get());
  if (!walk || !jhq) return 1;

  // The two walks in turns (the machine is shared, and turns let both see
  // the same load); the first rounds are a warm-up that lets the JIT
  // compile the Java loop. The best of each.
  double javaBest = 1e300, nativeBest = 1e300;
  const int warmUp = 5;
  for (int i = 0; i < warmUp + rounds; ++i) {
    jvalue arg{.l = jhq};
    const double java = static_cast<double>(env->CallStaticLongMethodA(bench, walk, &arg));
    if (env->ExceptionCheck() || env->GetStaticLongField(bench, rowsRead) != kParents * kChildren) {
      env->ExceptionDescribe();
      std::fprintf(stderr, "jbdatap_bench: the Java walk failed\n");
      return 1;
    }
    const double t0 = BenchThreadCpuNs();
    if (WalkHier(data.hq.get()) != kParents * kChildren) return 1;
    const double native = BenchThreadCpuNs() - t0;
    if (i >= warmUp) {
      javaBest = std::min(javaBest, java);
      nativeBest = std::min(nativeBest, native);
    }
  }
  std::printf("%d rounds after a warm-up of %d, best of each in turns\n", rounds, warmUp);
  std::printf("tree of %d x %d walked   Java %9.1f us CPU  native %9.1f us  ratio %.2f\n", kParents, kChildren,
              javaBest / 1e3, nativeBest / 1e3, nativeBest / javaBest);
  BenchPrintLoad();
  env->CallIntMethod(jhq, env->GetMethodID(com, "COMClear", "()I"));
  return 0;
}
