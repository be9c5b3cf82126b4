// The native of com.tavoware.svcload.ServiceLoaderJ: initCoreInt makes the
// loader's module once. Two threads calling it at once make one module (the
// object's monitor); a failed allocation or a C++ exception makes none and
// never reaches the VM.
#include <new>

#include "com_tavoware_svcload_ServiceLoaderJ.h"
#include "gxjvm.h"
#include "jxhelper.h"
#include "svcload_module.h"

extern "C" JNIEXPORT void JNICALL Java_com_tavoware_svcload_ServiceLoaderJ_initCoreInt(JNIEnv* env, jobject self) {
  GXJvmEntry(env, [&] {
    if (!self || env->MonitorEnter(self) != JNI_OK) return;
    auto* com = GXJvmHandle<Hcom_tavoware_types_COM>(self);
    if (!GXJavaHoldsPointer(com)) {
      if (auto* module = new (std::nothrow) GXServiceLoaderJ()) {
        // The Java object takes a reference of its own; the creation one goes.
        if (module->SetJavaServiceLoader(env, self) == GX_OK) GXJavaHoldPointer(com, static_cast<IGXObject*>(module));
        module->Release();
      }
    }
    env->MonitorExit(self);
  });
}
