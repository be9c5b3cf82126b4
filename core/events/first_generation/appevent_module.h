// GXAppEventModule (libappevents): makes the first-generation event service
// and registers it as "IID_IGXAppEvent"; the main engine serves the other
// engines' calls of kind 9 through it.
#pragma once

#include "appevent_service.h"
#include "event_module.h"
#include "gx/appevents.h"
#include "gx/protmgr.h"

inline constexpr GXModuleName kAppEventNames[] = {
    {GX_MODULEAPPEVENT_NAME, &IID_IGXModuleAppEvent},
};
inline constexpr GXModuleSurface kAppEventSurface{
    .ownIid = &IID_IGXModuleAppEvent,
    .names = kAppEventNames,
    .msgDB = "gxappevent",
    .eventLog = true,
    .settings = gx::ae::kEventSettings,
};

class GXAppEventModule final
    : public gx::ae::GXEventModule<IGXModuleAppEvent, gx::ae1::GXAppEvent, IGXAppEvent, gx::ae1::ServiceParts> {
 public:
  GXAppEventModule() : GXEventModule(kAppEventSurface, GX_APPEVENT_NAME, GXPROT_KIND_APPEVENT) {}

  HRESULT CreateAppEvent(IGXObject** out) override { return Make(out); }
  // The service the first Init made, with a reference, or empty.
  GXPtr<gx::ae1::GXAppEvent> Service() { return Owned(); }

 private:
  ~GXAppEventModule() override = default;
};
