// GXServiceLoader (libsvcloader): makes a service module by its class id
// through the engine's binder and starts it with the server context, and
// tells whether a service is present under a context name. It keeps no list
// of what it loaded: a service lives as long as the context holds it.
#pragma once

#include "gx/extensions.h"
#include "gx/module_base.h"

inline constexpr GXModuleName kServiceLoaderNames[] = {
    {GX_SERVICELOADER_NAME, &IID_IGXModuleServiceLoader},
};
inline constexpr GXModuleSurface kServiceLoaderSurface{
    .ownIid = &IID_IGXModuleServiceLoader,
    .names = kServiceLoaderNames,
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
};

// The binder's flags for a service module.
inline constexpr unsigned long kServiceBindFlags = 0x10000;

class GXServiceLoader final : public GXModuleBase<IGXModuleServiceLoader> {
 public:
  GXServiceLoader() : GXModuleBase(kServiceLoaderSurface) {}

  HRESULT CheckIfLoaded(char* contextName, char* loaded) override;
  HRESULT LoadService(const GUID& classId) override;

 private:
  ~GXServiceLoader() override = default;
};
