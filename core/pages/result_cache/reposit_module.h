// GXRepositModule: the result cache module (librepository).
//
// The request step module looks "IID_IGXReposit" up in its own Init, so this
// module is started before it.
#pragma once

#include <memory>
#include <mutex>

#include "gx/clock.h"
#include "gx/module_base.h"
#include "gx/reposit.h"
#include "cluster_flush.h"

// Registered at the first Init: the module itself, then (Start) the
// engine's cache as "IID_IGXReposit", given the event log ("IID_IGXEventLog")
// and the event manager ("IID_IGXEventMgr"), with its refresh timer and
// its cluster flush (cluster_flush.h).
inline constexpr GXModuleName kRepositNames[] = {
    {GX_MODULEREPOSIT_NAME, &IID_IGXModuleReposit},
};
inline constexpr GXModuleSurface kRepositSurface{
    .ownIid = &IID_IGXModuleReposit,
    .names = kRepositNames,
    .msgDB = "gxreposit",
    .adminName = "Module Reposit Basic",
    .adminDescription = "provides data cache services",
    .settings = kRepositSettings,  // read by the cluster flush (cluster_flush.cpp)
    .commands = kRepositCommands,  // the cache's own administration (reposit_admin.cpp)
};

class GXRepositModule final : public GXModuleBase<IGXModuleReposit> {
 public:
  GXRepositModule() : GXModuleBase(kRepositSurface) {}

  HRESULT CreateReposit(IGXObject** out) override;

  // The clock that caches made from now on take their time from (the real
  // clock unless set), so that tests drive expiry and the refresh together.
  void SetClock(std::shared_ptr<GXClock> clock);

 private:
  ~GXRepositModule() override = default;
  HRESULT Start(IGXContext* context) override;

  std::mutex m_clockMutex;
  std::shared_ptr<GXClock> m_clock;
};
