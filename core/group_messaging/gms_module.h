// GXGMSModule (libgroupmsg): joins groups, at most one per name in a
// process, and keeps them until the module goes.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "gms_group.h"
#include "gx/gms.h"
#include "gx/holder.h"
#include "gx/module_base.h"

inline constexpr GXModuleName kGMSNames[] = {
    {GX_MODULEGMS_NAME, &IID_IGXModuleGMS},
};
inline constexpr GXModuleSurface kGMSSurface{
    .ownIid = &IID_IGXModuleGMS,
    .names = kGMSNames,
    .msgDB = "gxgms",
    .eventLog = true,
};

class GXGMSModule final : public GXModuleBase<IGXModuleGMS> {
 public:
  GXGMSModule() : GXModuleBase(kGMSSurface) {}

  HRESULT LookupGMSGroup(const char* name, IGXGMSGroup** out) override;
  HRESULT JoinGMSGroup(const char* name, uint32_t multicastAddress, uint32_t multicastPort, uint32_t unicastPort,
                       uint32_t fourth, uint32_t fifth, uint32_t ownHost, uint32_t ownPort,
                       IGXGMSGroup** out) override;

  // These four take and give plain IGXObject pointers because the holders below are built on them;
  // the slots deal with the interface types.
  HRESULT SetThreads(IGXObject* o) { return m_threads.Set(o); }
  HRESULT GetThreads(IGXObject** out) { return m_threads.GetObject(out); }
  HRESULT SetEventMgr(IGXObject* o) { return m_events.Set(o); }
  HRESULT GetEventMgr(IGXObject** out) { return m_events.GetObject(out); }

 private:
  ~GXGMSModule() override;
  HRESULT Start(IGXContext* context) override;
  IUnknown* Face(const GUID& iid) override;
  gx::gms::GroupServices Services();

  // Must stay above the two slots, which are constructed with a reference to it, and the slots
  // above the holders, whose setters reach into them.
  mutex_t m_serviceMutex;
  GXServiceSlot<IGXModuleThread> m_threads{IID_IGXModuleThread, m_serviceMutex};
  GXServiceSlot<IGXEventMgr> m_events{IID_IGXEventMgr, m_serviceMutex};
  // The two holders are the interfaces that Face gives out by IID. The destructor detaches both
  // before it empties the group table.
  GXHolder<GXGMSModule, IGXModuleThreadClient, &GXGMSModule::SetThreads, &GXGMSModule::GetThreads> m_tc{this};
  GXHolder<GXGMSModule, IGXEventMgrClient, &GXGMSModule::SetEventMgr, &GXGMSModule::GetEventMgr> m_emc{this};

  std::mutex m_mutex;  // the group table
  // Holds a reference to each group, so a caller that releases its own pointer does not stop the
  // core, and a later join finds the group still running with its first values.
  std::map<std::string, GXPtr<gx::gms::GXGMSGroup>> m_groups;
};
