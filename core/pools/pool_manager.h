// PoolManager: the object pool module (libobjpoolmgr). It makes pools from
// their settings in the configuration directory, hands them out by name and
// lets callers register pools of their own. Each pool it makes has a
// monitor thread (pool_monitor.h); its last Uninit stops them.
//
// Registered at the first Init: "IID_IGXObjectPoolManager" (the module's
// IGXObjectPoolManager face). It takes the thread service
// ("IID_IGXModuleThread") and the event log ("IID_IGXEventLog") from the
// context; without the thread service no pool can be made.
#pragma once

#include <memory>
#include <mutex>

#include "gx/clock.h"
#include "gx/hash.h"
#include "gx/log_args.h"
#include "gx/module_base.h"
#include "gx/objpool.h"
#include "pool_internal.h"
#include "resource_lock.h"

class PoolHash;

inline constexpr GXModuleName kPoolManagerNames[] = {
    {GX_OBJECTPOOLMANAGER_NAME, &IID_IGXObjectPoolManager},
};
// A pool's settings, read when the pool is made and again each monitor
// cycle once it has run for 30 seconds; in PoolSettings's reading order
// (pool_config.cpp). The first four are required: a pool without one is
// not made.
inline constexpr char kPoolSettingsPath[] = "POOLS\\<pool>";
inline constexpr GXSettingRow kPoolSettingRows[] = {
    {.path = kPoolSettingsPath,
     .name = "MaxPoolSize",
     .min = 0,
     .max = 0xFFFFFFFF,
     .effect = GXSettingEffect::EachUse,
     .description = "most objects the pool holds (required)"},
    {.path = kPoolSettingsPath,
     .name = "SteadyPoolSize",
     .min = 0,
     .max = 0xFFFFFFFF,
     .effect = GXSettingEffect::EachUse,
     .description = "idle objects the pool keeps however long unused (required)"},
    {.path = kPoolSettingsPath,
     .name = "MaxWait",
     .min = 0,
     .max = 0xFFFFFFFF,
     .effect = GXSettingEffect::EachUse,
     .description = "seconds a requester may wait for an object in all (required)"},
    {.path = kPoolSettingsPath,
     .name = "UnusedMaxLife",
     .min = 0,
     .max = 0xFFFFFFFF,
     .effect = GXSettingEffect::EachUse,
     .description = "seconds an idle object may stay (required)"},
    {.path = kPoolSettingsPath,
     .name = "MonitorInterval",
     .defaultValue = 30,
     .min = 0,
     .max = 0xFFFFFFFF,
     .effect = GXSettingEffect::EachUse,
     .description = "seconds between the monitor's cycles (at least 1)"},
    {.path = kPoolSettingsPath,
     .name = "DebugLevel",
     .min = 0,
     .max = 0xFFFFFFFF,
     .effect = GXSettingEffect::EachUse,
     .description = "1: the pool's counts are logged each cycle; 2: every reservation and return too"},
};
inline constexpr size_t kPoolRequiredSettings = 4;  // the first rows

inline constexpr GXModuleSurface kPoolManagerSurface{
    .names = kPoolManagerNames,
    .msgDB = "objpoolmgr",
    .codes = &kPoolCodes,
    .eventLog = true,
    .settings = kPoolSettingRows,
};

class PoolManager final : public GXModuleBase<IGXModule>, public IGXObjectPoolManager {
 public:
  PoolManager();

  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }

  HRESULT CreateObjectPool(const char* name, const char* configName, IGXObjectEvaluation* evaluation,
                           IGXPoolAlgo* algorithm, IGXObjectPool** out) override;
  HRESULT ReleaseObjectPool(const char* name) override;
  HRESULT GetObjectPool(const char* name, IGXObjectPool** out) override;
  HRESULT AddObjectPool(const char* name, IGXObjectPool* pool) override;

  // A pool's settings below POOLS\<configName or name>; GXE_NOTAVAILABLE
  // (logged) when a key or a required value is missing.
  HRESULT GetConfigParams(const char* name, const char* configName, PoolSettings* out);

  // The clock pools made from now on measure waits and idle times on (the
  // real clock unless set), so that tests drive them with the thread service.
  void SetClock(std::shared_ptr<GXClock> clock);
  GXPtr<IGXModuleThread> Threads() const;

  template <class... Args>
  void Log(unsigned long id, const Args&... args) {
    GXLogMsg(EventLog().get(), MsgDB(), id, GX_SEV_INFO, 1, args...);
  }

 private:
  ~PoolManager() override;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;
  IUnknown* Face(const GUID& iid) override;
  // Takes the entry of `name` out of the table (the caller holds the lock)
  // and hands it to the caller, who destroys it after letting the lock go.
  GXHashEl* Detach(const char* name);

  mutable std::mutex m_serviceMutex;
  GXPtr<IGXModuleThread> m_threads;
  std::shared_ptr<GXClock> m_clock;

  ResourceLock m_lock;  // the table
  GXHashTable m_pools{GX_HASHKEY_TEXT, 41, 1};
};
