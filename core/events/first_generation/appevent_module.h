// GXAppEventModule (libappevents): makes the first-generation event service
// and registers it as "IID_IGXAppEvent"; the main engine serves the other
// engines' calls of kind 9 through it.
#pragma once

#include <memory>
#include <mutex>

#include "appevent_service.h"
#include "gx/appevents.h"
#include "gx/clock.h"
#include "gx/holder.h"
#include "gx/module_base.h"

inline constexpr GXModuleName kAppEventNames[] = {
    {GX_MODULEAPPEVENT_NAME, &IID_IGXModuleAppEvent},
};
inline constexpr GXModuleSurface kAppEventSurface{
    .ownIid = &IID_IGXModuleAppEvent,
    .names = kAppEventNames,
    .msgDB = "gxappevent",
    .eventLog = true,
};

class GXAppEventModule final : public GXModuleBase<IGXModuleAppEvent> {
 public:
  GXAppEventModule() : GXModuleBase(kAppEventSurface) {}

  HRESULT CreateAppEvent(IGXObject** out) override;

  HRESULT SetEventMgr(IGXObject* o) { return m_events.Set(o); }
  HRESULT GetEventMgr(IGXObject** out) { return m_events.GetObject(out); }
  // The clock of the services made from now on (tests drive it beside the
  // event manager's); the real clock by default.
  void SetClock(std::shared_ptr<GXClock> clock);
  // The service the first Init made, with a reference, or empty.
  GXPtr<gx::ae1::GXAppEvent> Service();

 private:
  ~GXAppEventModule() override;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;
  IUnknown* Face(const GUID& iid) override;

  mutex_t m_serviceMutex;
  GXServiceSlot<IGXEventMgr> m_events{IID_IGXEventMgr, m_serviceMutex};
  GXHolder<GXAppEventModule, IGXEventMgrClient, &GXAppEventModule::SetEventMgr, &GXAppEventModule::GetEventMgr>
      m_emc{this};

  std::mutex m_mutex;
  std::shared_ptr<GXClock> m_clock;
  GXPtr<gx::ae1::GXAppEvent> m_service;
};
