// GXServiceLoaderJ (libjbsvcload): a service loader that asks a Java object
// of com.tavoware.svcload.ServiceLoaderJ whether a service is loaded and to
// load one. At its first Init it takes over the context name
// "IID_IGXModuleServiceLoader", keeping the loader registered there before
// as its fallback: what the Java loader does not know present is asked of
// the fallback. The last Uninit gives the name back to the fallback.
//
// The Java loader is held by a weak global reference: a loader that was
// collected reads as none (CheckIfLoaded goes to the fallback, LoadService
// fails). A Java exception raised by the loader is cleared and answered
// GXE_NOTAVAILABLE, so none is ever left pending on an engine thread. Without a
// VM in the process there is no Java loader.
#pragma once

#include <jni.h>

#include <atomic>

#include "gx/extensions.h"
#include "gx/module_base.h"

// {2ED71A90-4110-11D1-A1A6-006008293C54}
inline constexpr GUID CLSID_GXModuleServiceLoaderJ =
    GX_GUID(0x2ED71A90, 0x4110, 0x11D1, 0xA1, 0xA6, 0x00, 0x60, 0x08, 0x29, 0x3C, 0x54);

inline constexpr GXModuleSurface kServiceLoaderJSurface{
    .ownIid = &IID_IGXModuleServiceLoader,
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
};

class GXServiceLoaderJ final : public GXModuleBase<IGXModuleServiceLoader> {
 public:
  GXServiceLoaderJ() : GXModuleBase(kServiceLoaderJSurface) {}

  HRESULT CheckIfLoaded(char* contextName, char* loaded) override;
  HRESULT LoadService(const GUID& classId) override;

  // Keeps `loader` (a ServiceLoaderJ) by a weak global reference; a null
  // loader, or a second call, changes nothing. 0, or GXE_NOTAVAILABLE when the
  // reference cannot be made.
  HRESULT SetJavaServiceLoader(JNIEnv* env, jobject loader);
  // The loader kept at the first Init, counted, or empty.
  GXPtr<IGXModuleServiceLoader> Fallback() const;

 private:
  ~GXServiceLoaderJ() override;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;

  std::atomic<jweak> m_java{nullptr};
  mutable std::mutex m_fallbackMutex;
  GXPtr<IGXModuleServiceLoader> m_fallback;
};
