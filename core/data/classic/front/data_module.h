// GXDataModule: the classic data-access front end (libdataaccess). Its first
// Init registers the module in the context as "IID_IGXModuleData", loads the
// message database "gxdata", takes the binder ("IID_IGXBinder") through its
// binder client and the event log through its log client, and reads the
// configured drivers into the order of trial:
//
//   DAE\DRIVERS\<id>   NAME      text, empty   the name data sources use
//                      GUID      braced GUID   the driver module's class id;
//                                              without it the driver is skipped
//                      PRIORITY  number, 0     the place in the order of trial
//                                              (front_kit/driver_priority.h)
//   DAE\DATASOURCES    <data source> = <NAME of its driver>
//
// A driver module is bound, asked for IGXModuleData and Init-ed on first use
// (LoadDAD) and kept until the front end's last Uninit, which gives each
// loaded driver its Uninit back, lets the drivers go and lets the context go
// (the context holds the front end under its name); CreateConn hands out a
// logical connection (data_conn.h) bound to the first driver of the order
// whose connection test succeeds.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "data_error.h"
#include "front_kit/driver_loader.h"
#include "front_kit/driver_table.h"
#include "gx/admin.h"
#include "gx/binder.h"
#include "gx/context.h"
#include "gx/dataaccess.h"
#include "gx/eventlog.h"
#include "gx/holder.h"
#include "gx/log_args.h"
#include "gx/module_base.h"
#include "gx/ptr.h"
#include "gx/sync.h"

class GXDataModuleAdmin;

// The front end's counters (administration command 140 reads them).
struct GXDataStats {
  std::atomic<uint32_t> queriesExecuted{0};
  std::atomic<uint32_t> queriesAlive{0};
  std::atomic<uint32_t> connectionsMade{0};
  std::atomic<uint32_t> connectionsAlive{0};
};

inline constexpr GXModuleName kDataModuleNames[] = {
    {GX_DATA_MODULE_NAME, &IID_IGXModuleData},
};
inline constexpr GXModuleSurface kDataModuleSurface{
    .ownIid = &IID_IGXModuleData,
    .names = kDataModuleNames,
    .msgDB = "gxdata",
    .eventLog = true,
};

// The module's administration object is GXDataModuleAdmin (data_admin.h);
// it answers IGXError with its error object and IGXBinderClient with the
// binder's holder, besides what the base answers.
class GXDataModule final : public GXModuleBase<IGXModuleData>, public GXDataErrorFace {
 public:
  GXDataModule();

  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }

  HRESULT CreateQuery(IGXQuery** out) override;
  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                     IGXDataConn** out) override;
  HRESULT GetDrivers(IGXValList** out) override;
  HRESULT DriverSupported(unsigned long driver, unsigned long* out) override;
  HRESULT GetDataSources(unsigned long flags, unsigned long driver, IGXValList** out) override;

  // Stores, under each driver name of the order of trial, its id (type 19).
  HRESULT GetDriversFill(IGXValList* list);
  // The driver module of the id (its low 12 bits) with one reference in
  // *out, from the cache or, when loadFlag is nonzero, loaded now. Codes:
  // 0x8016000A id 0, 0x80160009 no GUID configured, 0x80160008 a GUID that
  // is not one, 0x80160003 bind failed, 0x80160004 no IGXModuleData,
  // 0x80160005 its Init failed, GXE_NOTAVAILABLE not loaded and no load asked (or
  // no binder, or no context: not started or stopped). A null out: the module is loaded and 0 returned.
  HRESULT LoadDAD(unsigned long loadFlag, unsigned long flags, unsigned long driverId, IGXModuleData** out);

  HRESULT SetBinder(IGXObject* binder) { return m_binder.Set(binder); }
  HRESULT GetBinder(IGXObject** out) { return m_binder.GetObject(out); }

  // Logs a message of "gxdata" with its texts and numbers.
  template <class... Args>
  void Log(unsigned long id, unsigned long severity, unsigned long flag, const Args&... args) {
    GXLogMsg(EventLog().get(), MsgDB(), id, severity, flag, args...);
  }

  GXDataStats& Stats() { return m_stats; }
  const std::vector<unsigned long>& PriorityList() const { return m_drivers.order; }
  int32_t ConfiguredPriority(unsigned index) const { return m_drivers.drivers[index].priority; }
  std::vector<GXLoadedDriver> LoadedDrivers() { return m_loader.Loaded(); }
  uint32_t LoadedCount() { return static_cast<uint32_t>(m_loader.Count()); }

 private:
  ~GXDataModule() override;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;
  IUnknown* Face(const GUID& iid) override;
  void CreateDriverPriorityList(IGXContext* context);
  // The driver id that the "DSN" property's data source names, or 0 when
  // CreateConn must fail (logged).
  unsigned long DriverOfDataSource(IGXValList* properties);

  GXDataStats m_stats;
  mutex_t m_binderMutex;
  GXServiceSlot<IGXBinder> m_binder{IID_IGXBinder, m_binderMutex};
  GXHolder<GXDataModule, IGXBinderClient, &GXDataModule::SetBinder, &GXDataModule::GetBinder> m_bc{this};

  // Written by the first Init only, read without a lock afterwards.
  GXDriverTable m_drivers;

  GXDriverLoader m_loader{"DAE", IID_IGXModuleData};
};
