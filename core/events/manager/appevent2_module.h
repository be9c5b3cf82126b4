// GXAppEvent2Module (libappevents2): makes the engine's application event
// manager and registers it as "IID_IGXAppEventMgr"; the main engine serves
// the other engines' calls of kind 11 through it.
#pragma once

#include "appevent_mgr.h"
#include "event_module.h"
#include "gx/appevents.h"
#include "gx/protmgr.h"

inline constexpr GXModuleName kAppEvent2Names[] = {
    {GX_MODULEAPPEVENT2_NAME, &IID_IGXModuleAppEvent2},
};
inline constexpr GXModuleSurface kAppEvent2Surface{
    .ownIid = &IID_IGXModuleAppEvent2,
    .names = kAppEvent2Names,
    .msgDB = "gxappevent2",
    .eventLog = true,
    .settings = gx::ae::kEventSettings,
};

class GXAppEvent2Module final
    : public gx::ae::GXEventModule<IGXModuleAppEvent2, gx::ae2::GXAppEventMgr, IGXAppEventMgr, gx::ae2::MgrServices> {
 public:
  GXAppEvent2Module() : GXEventModule(kAppEvent2Surface, GX_APPEVENTMGR_NAME, GXPROT_KIND_APPEVENT2) {}

  HRESULT CreateAppEventMgr(IGXObject** out) override { return Make(out); }
  // The manager the first Init made, with a reference, or empty.
  GXPtr<gx::ae2::GXAppEventMgr> Manager() { return Owned(); }

 private:
  ~GXAppEvent2Module() override = default;
};
