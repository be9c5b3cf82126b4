// The lock and transaction natives from a Java loop beside the same calls
// from C++ in the same run (a VM of OpenJDK 17 in this process, without
// -Xcheck:jni): a named lock of the lock manager taken and released
// (TETLock.locknative and unlocknative with an 8-byte key; Lock and Unlock
// on the same lock), and a transaction of the coordinator made, begun and
// committed (TransModule.createTransnative, Trans.beginnative and
// commitnative; CreateTrans, Begin, Commit). In turns, five rounds after a
// warm-up of each; the best of each.
//
// Printed: CPU nanoseconds (the calling thread's) a lock and release and a
// transaction, the ratios of rates (Java / C++), then the load average.
//
//   jbstate_bench [iterations per measurement, default 200000]
#include <jni.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench_vm.h"
#include "gx/context_functions.h"
#include "gx/extensions.h"
#include "gx/ptr.h"
#include "lock_manager.h"
#include "trans_module.h"

namespace {

double NativeLock(IGXLock* lock, uint8_t* key, int n, int* failures) {
  const double t0 = BenchThreadCpuNs();
  for (int i = 0; i < n; ++i) {
    if (lock->Lock(GXLOCK_EXCL, key, 8) != GX_OK) ++*failures;
    if (lock->Unlock(GXLOCK_EXCL, key, 8) != GX_OK) ++*failures;
  }
  return BenchThreadCpuNs() - t0;
}

double NativeTransactions(IGXModuleTrans* module, int n, int* failures) {
  const double t0 = BenchThreadCpuNs();
  for (int i = 0; i < n; ++i) {
    IGXTrans* trans = nullptr;
    if (module->CreateTrans(&trans) != GX_OK || !trans) {
      ++*failures;
      continue;
    }
    IGXObject* out = nullptr;
    if (trans->Begin() != GX_OK) ++*failures;
    if (trans->Commit(0, &out) != GX_OK || out) ++*failures;
    trans->Release();
  }
  return BenchThreadCpuNs() - t0;
}

// The best of five rounds of each, in turns, after a warm-up: ns an iteration.
template <class Java, class Native>
void Compare(const char* what, int n, Java java, Native native) {
  java();
  native();
  double javaBest = 1e300, nativeBest = 1e300;
  for (int i = 0; i < 5; ++i) {
    javaBest = std::min(javaBest, java() / n);
    nativeBest = std::min(nativeBest, native() / n);
  }
  std::printf("%-44s %9.1f ns CPU  C++ %9.1f ns  ratio %.2f\n", what, javaBest, nativeBest, nativeBest / javaBest);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 200000;
  JNIEnv* env = BenchStartVm("jbstate_bench", GX_BENCH_CLASS_PATH, GX_BENCH_LIBRARY_PATH);
  if (!env) return 1;
  GXJvmCallScope scope(env, 256);
  jclass bench = env->FindClass("gxbench/JbstateBench");
  if (!bench) {
    std::fprintf(stderr, "jbstate_bench: the bench class is missing\n");
    return 1;
  }
  jfieldID javaFailures = env->GetStaticFieldID(bench, "failures", "I");
  int failures = 0;

  auto manager = GXPtr<GXLockManager>::Adopt(new GXLockManager());
  GXPtr<IGXLock> lock;
  if (manager->CreateLock(const_cast<char*>("bench"), lock.put()) != GX_OK) return 1;
  uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  jbyteArray jkey = env->NewByteArray(8);
  env->SetByteArrayRegion(jkey, 0, 8, reinterpret_cast<const jbyte*>(key));
  jobject jlock = GXJavaConstructorCOM("com/tavoware/lockmgr/TETLock", static_cast<IGXLock*>(lock.get()));
  jmethodID lockLoop = env->GetStaticMethodID(bench, "lock", "(Lcom/tavoware/lockmgr/TETLock;[BI)J");
  if (!jlock || !lockLoop) return 1;
  std::printf("%d iterations a measurement, best of five in turns\n", n);
  Compare(
      "named lock (locknative, unlocknative; 8-byte key)", n,
      [&] {
        jvalue args[3] = {{.l = jlock}, {.l = jkey}, {.i = n}};
        return static_cast<double>(env->CallStaticLongMethodA(bench, lockLoop, args));
      },
      [&] { return NativeLock(lock.get(), key, n, &failures); });

  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  auto module = GXPtr<GXTransModule>::Adopt(new GXTransModule());
  if (module->Init(context.get()) != GX_OK) return 1;
  jobject jmodule = GXJavaConstructorCOM("com/tavoware/trans/TransModule", static_cast<IGXModuleTrans*>(module.get()));
  jmethodID transLoop = env->GetStaticMethodID(bench, "transactions", "(Lcom/tavoware/trans/TransModule;I)J");
  if (!jmodule || !transLoop) return 1;
  const int m = std::max(1000, n / 4);
  Compare(
      "transaction (create, begin, commit)", m,
      [&] {
        jvalue args[2] = {{.l = jmodule}, {.i = m}};
        return static_cast<double>(env->CallStaticLongMethodA(bench, transLoop, args));
      },
      [&] { return NativeTransactions(module.get(), m, &failures); });

  failures += env->GetStaticIntField(bench, javaFailures);
  if (failures) {
    std::fprintf(stderr, "jbstate_bench: %d operations failed\n", failures);
    return 1;
  }
  BenchPrintLoad();
  jmethodID clear = env->GetMethodID(env->FindClass("com/tavoware/types/COM"), "COMClear", "()I");
  env->CallIntMethod(jlock, clear);
  env->CallIntMethod(jmodule, clear);
  module->Uninit(context.get());
  return 0;
}
