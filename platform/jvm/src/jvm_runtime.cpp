// Finding or starting the VM, and the calling thread's environment.
#include <dlfcn.h>
#include <jni.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "gx/results.h"
#include "gxjvm.h"
#include "jvm_internal.h"

namespace {

using GetCreatedVMs = jint (*)(JavaVM**, jsize, jsize*);
using CreateVM = jint (*)(JavaVM**, void**, void*);

std::atomic<JavaVM*> g_vm{nullptr};
std::mutex g_startMutex;

std::string LibraryPath() { return std::string(GX_JVM_HOME) + "/lib/server/libjvm.so"; }

// A VM library already in the process: the one the Java launcher loaded
// (global symbols), or ours loaded by an embedder. Nothing is loaded here.
GetCreatedVMs FindLoadedVMs() {
  if (void* sym = dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs")) return reinterpret_cast<GetCreatedVMs>(sym);
  void* handle = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  void* sym = dlsym(handle, "JNI_GetCreatedJavaVMs");
  dlclose(handle);  // drops the count RTLD_NOLOAD took; the library stays loaded
  return reinterpret_cast<GetCreatedVMs>(sym);
}

JavaVM* CurrentVM() {
  if (JavaVM* vm = g_vm.load(std::memory_order_acquire)) return vm;
  GetCreatedVMs created = FindLoadedVMs();
  if (!created) return nullptr;
  JavaVM* vm = nullptr;
  jsize count = 0;
  if (created(&vm, 1, &count) != JNI_OK || count < 1 || !vm) return nullptr;
  g_vm.store(vm, std::memory_order_release);
  return vm;
}

// A thread this library attached is detached again when it ends (its
// thread-local objects are destroyed on the thread itself).
struct Attachment {
  JavaVM* vm = nullptr;
  ~Attachment() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local Attachment t_attachment;

}  // namespace

extern "C" ExecEnv* EE() {
  JavaVM* vm = CurrentVM();
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8);
  if (r == JNI_EDETACHED) {
    char name[] = "gx native thread";
    JavaVMAttachArgs args{JNI_VERSION_1_8, name, nullptr};
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
    t_attachment.vm = vm;
  } else if (r != JNI_OK) {
    return nullptr;
  }
  return reinterpret_cast<ExecEnv*>(env);
}

JNIEnv* GXJvmEnv(ExecEnv* ee) { return gx::jvm::Env(ee); }

HRESULT GXJvmStart(const char* const* options, size_t count) {
  std::lock_guard<std::mutex> hold(g_startMutex);
  if (CurrentVM()) return GX_OK;
  void* handle = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) return GXE_NOTAVAILABLE;
  auto create = reinterpret_cast<CreateVM>(dlsym(handle, "JNI_CreateJavaVM"));
  if (!create) return GXE_NOTAVAILABLE;
  std::vector<JavaVMOption> vmOptions(count);
  for (size_t i = 0; i < count; ++i) vmOptions[i].optionString = const_cast<char*>(options[i]);
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(count);
  args.options = vmOptions.data();
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK || !vm) return GXE_NOTAVAILABLE;
  g_vm.store(vm, std::memory_order_release);
  return GX_OK;
}
