/*
 * Joins groups by name and keeps them in m_groups, so a second join or a lookup gives the same
 * object. Start connects the module to the thread service and event manager through the client
 * faces, and Services gathers what a new core needs. A join builds the core, wraps it, sets it up
 * and only then enters it in the table, all under m_mutex.
 */
#include "gms_module.h"

#include <new>

#include "gx/context_functions.h"
#include "gx/iids.h"

using gx::gms::GroupCore;
using gx::gms::GroupServices;
using gx::gms::GXGMSGroup;
using gx::gms::JoinValues;

GXGMSModule::~GXGMSModule() {
  m_tc.Detach();
  m_emc.Detach();
  // Declared before the lock, so it is destroyed after the unlock: groups whose last reference
  // goes here stop their cores without m_mutex held.
  std::map<std::string, GXPtr<GXGMSGroup>> groups;
  std::lock_guard<std::mutex> hold(m_mutex);
  groups.swap(m_groups);
}

IUnknown* GXGMSModule::Face(const GUID& iid) {
  if (iid == IID_IGXModuleThreadClient) return &m_tc;
  if (iid == IID_IGXEventMgrClient) return &m_emc;
  return nullptr;
}

HRESULT GXGMSModule::Start(IGXContext* context) {
  GXUseContext(Self(), context, "IID_IGXModuleThread", &IID_IGXModuleThreadClient);
  GXUseContext(Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
  return GX_OK;
}

GroupServices GXGMSModule::Services() {
  GroupServices s;
  s.log = EventLog();
  if (!s.log) s.log = GXPtr<IGXEventLog>::Adopt(GXGetDefaultEventLog());
  s.msgDB = GXPtr<IGXMsgDB>::Share(MsgDB());
  s.threads = m_threads.Get();
  if (!s.threads) GXCreateModuleThread(s.threads.put());  // a process without the engine's thread service
  s.events = m_events.Get();
  s.context = Context();
  return s;
}

HRESULT GXGMSModule::LookupGMSGroup(const char* name, IGXGMSGroup** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!name) return GXE_NOTAVAILABLE;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto it = m_groups.find(name);
  if (it == m_groups.end()) return GXE_NOTAVAILABLE;
  *out = GXPtr<GXGMSGroup>(it->second).detach();
  return GX_OK;
}

HRESULT GXGMSModule::JoinGMSGroup(const char* name, uint32_t multicastAddress, uint32_t multicastPort,
                                  uint32_t unicastPort, uint32_t fourth, uint32_t, uint32_t ownHost, uint32_t ownPort,
                                  IGXGMSGroup** out) {
  if (!name || !out) return GXE_POINTER;
  *out = nullptr;
  const JoinValues values{multicastAddress, multicastPort, unicastPort, fourth, ownHost, ownPort};
  GroupServices services = Services();
  std::lock_guard<std::mutex> hold(m_mutex);
  if (auto it = m_groups.find(name); it != m_groups.end()) {
    // A name can be joined again only with the same six values. The unnamed parameter is not among
    // them, so a difference there is ignored.
    if (!(it->second->Core().Values() == values)) {
      it->second->Core().Log(GXMSG_GMS_OTHERVALUES, GX_SEV_WARNING, name);
      return GXE_NOTAVAILABLE;
    }
    *out = GXPtr<GXGMSGroup>(it->second).detach();
    return GX_OK;
  }
  try {
    auto core = std::make_shared<GroupCore>(name, values, std::move(services));
    auto group = GXPtr<GXGMSGroup>::Adopt(new GXGMSGroup(core));
    // On failure the local group drops its only reference, which stops the core. The table was not
    // touched, so the name stays free for another try.
    if (HRESULT hr = core->Setup(); hr != GX_OK) return hr;
    // The table copies the pointer and so holds its own reference; detach hands the other one to
    // the caller.
    m_groups.emplace(name, group);
    *out = group.detach();
    return GX_OK;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
}
