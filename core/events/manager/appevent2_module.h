// GXAppEvent2Module (libappevents2): makes the engine's application event
// manager and registers it as "IID_IGXAppEventMgr".
#pragma once

#include <memory>
#include <mutex>

#include "appevent_mgr.h"
#include "gx/appevents.h"
#include "gx/clock.h"
#include "gx/holder.h"
#include "gx/module_base.h"

inline constexpr GXModuleName kAppEvent2Names[] = {
    {GX_MODULEAPPEVENT2_NAME, &IID_IGXModuleAppEvent2},
};
inline constexpr GXModuleSurface kAppEvent2Surface{
    .ownIid = &IID_IGXModuleAppEvent2,
    .names = kAppEvent2Names,
    .msgDB = "gxappevent2",
    .eventLog = true,
};

class GXAppEvent2Module final : public GXModuleBase<IGXModuleAppEvent2> {
 public:
  GXAppEvent2Module() : GXModuleBase(kAppEvent2Surface) {}

  HRESULT CreateAppEventMgr(IGXObject** out) override;

  HRESULT SetEventMgr(IGXObject* o) { return m_events.Set(o); }
  HRESULT GetEventMgr(IGXObject** out) { return m_events.GetObject(out); }
  // The clock of the managers made from now on (tests drive it beside the
  // event manager's); the real clock by default.
  void SetClock(std::shared_ptr<GXClock> clock);
  // The manager the first Init made, with a reference, or empty.
  GXPtr<gx::ae2::GXAppEventMgr> Manager();

 private:
  ~GXAppEvent2Module() override;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;
  IUnknown* Face(const GUID& iid) override;

  mutex_t m_serviceMutex;
  GXServiceSlot<IGXEventMgr> m_events{IID_IGXEventMgr, m_serviceMutex};
  GXHolder<GXAppEvent2Module, IGXEventMgrClient, &GXAppEvent2Module::SetEventMgr, &GXAppEvent2Module::GetEventMgr>
      m_emc{this};

  std::mutex m_mutex;
  std::shared_ptr<GXClock> m_clock;
  GXPtr<gx::ae2::GXAppEventMgr> m_manager;
};
