#include "svcload_module.h"

#include "gxjvm.h"
#include "jxhelper.h"

namespace {

constexpr char kCheckIfLoaded[] = "checkIfLoaded";
constexpr char kCheckIfLoadedSignature[] = "(Ljava/lang/String;)Z";
constexpr char kLoadService[] = "loadService";
constexpr char kLoadServiceSignature[] = "(Lcom/tavoware/types/GUID;)Z";


// The Java loader as a local reference of the current frame, or null (no
// VM, none set, or collected).
jobject JavaLoader(JNIEnv* env, jweak weak) {
  if (!env || !weak) return nullptr;
  return env->NewLocalRef(weak);
}

}  // namespace

GXServiceLoaderJ::~GXServiceLoaderJ() {
  if (jweak weak = m_java.exchange(nullptr)) {
    if (JNIEnv* env = GXJvmEnv(EE())) env->DeleteWeakGlobalRef(weak);
  }
}

HRESULT GXServiceLoaderJ::SetJavaServiceLoader(JNIEnv* env, jobject loader) {
  if (!env || !loader) return GX_OK;
  jweak weak = env->NewWeakGlobalRef(loader);
  if (!weak) {
    env->ExceptionClear();
    return GXE_NOTAVAILABLE;
  }
  jweak none = nullptr;
  if (!m_java.compare_exchange_strong(none, weak)) env->DeleteWeakGlobalRef(weak);
  return GX_OK;
}

GXPtr<IGXModuleServiceLoader> GXServiceLoaderJ::Fallback() const {
  std::lock_guard<std::mutex> hold(m_fallbackMutex);
  return m_fallback;
}

// The loader registered before becomes the fallback (never this module
// itself, which would ask itself without end), then this module takes the
// name.
HRESULT GXServiceLoaderJ::Start(IGXContext* context) {
  GXPtr<IGXObject> found;
  if (context->GetObject(GX_SERVICELOADER_NAME, 0, 0, 0, found.put(), 0) == GX_OK && found) {
    GXPtr<IGXModuleServiceLoader> previous;
    if (found->QueryInterface(IID_IGXModuleServiceLoader, previous.put_void()) == GX_OK && previous &&
        previous.get() != static_cast<IGXModuleServiceLoader*>(this)) {
      std::lock_guard<std::mutex> hold(m_fallbackMutex);
      m_fallback = previous;
    }
  }
  return Register(GX_SERVICELOADER_NAME, Self());
}

// The name goes back to the fallback (or away) when this module still holds it.
void GXServiceLoaderJ::Stop() {
  GXPtr<IGXContext> context = Context();
  if (!context) return;
  GXPtr<IGXObject> current;
  if (context->GetObject(GX_SERVICELOADER_NAME, 0, 0, 0, current.put(), 0) != GX_OK || current.get() != Self())
    return;
  GXPtr<IGXModuleServiceLoader> fallback = Fallback();
  if (fallback) context->SetObject(GX_SERVICELOADER_NAME, 0, 0, 0, fallback.get(), 0, 0, 0);
  else context->RemoveObject(GX_SERVICELOADER_NAME);
}

HRESULT GXServiceLoaderJ::CheckIfLoaded(char* contextName, char* loaded) {
  if (!loaded) return GXE_CF_POINTER;
  *loaded = 0;
  if (jweak weak = m_java.load()) {
    JNIEnv* env = GXJvmEnv(EE());
    GXJvmCallScope frame(env, 8);  // an engine thread has no Java frame of its own
    if (jobject loader = env != nullptr ? JavaLoader(env, weak) : nullptr) {
      Hjava_lang_String* name = GXMakeJavaString(contextName);
      const long answer = execute_java_dynamic_method(reinterpret_cast<ExecEnv*>(0), GXJvmHandle<HObject>(loader),
                                                      kCheckIfLoaded, kCheckIfLoadedSignature, name);
      if (HRESULT hr = GXJavaExceptionToRC()) return hr;
      if (answer) {
        *loaded = 1;
        return GX_OK;
      }
    }
  }
  if (GXPtr<IGXModuleServiceLoader> fallback = Fallback()) return fallback->CheckIfLoaded(contextName, loaded);
  return GX_OK;
}

HRESULT GXServiceLoaderJ::LoadService(const GUID& classId) {
  jweak weak = m_java.load();
  if (!weak) return GXE_NOTAVAILABLE;
  JNIEnv* env = GXJvmEnv(EE());
  GXJvmCallScope frame(env, 8);  // an engine thread has no Java frame of its own
  jobject loader = env != nullptr ? JavaLoader(env, weak) : nullptr;
  if (!loader) return GXE_NOTAVAILABLE;
  GUID id = classId;
  Hcom_tavoware_types_GUID* javaId = GXMakeJavaGUID(&id);
  if (!javaId) {
    env->ExceptionClear();
    return GXE_NOTAVAILABLE;
  }
  const long answer = execute_java_dynamic_method(reinterpret_cast<ExecEnv*>(0), GXJvmHandle<HObject>(loader),
                                                  kLoadService, kLoadServiceSignature, javaId);
  if (HRESULT hr = GXJavaExceptionToRC()) return hr;
  return answer ? GX_OK : GXE_NOTAVAILABLE;
}
