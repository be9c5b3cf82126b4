// GXData2Module: the JDBC-style data-access front end (libdataaccess2). Its
// first Init registers the module in the context as "IID_IGXData2Module",
// loads the message database "gxdata", takes the binder ("IID_IGXBinder")
// and the event log through their holders, and then:
//
//   - reads the configured drivers below DAE2\DRIVERS\<id> into the order of
//     trial (front_kit/driver_table.h);
//   - reads the resource managers below RESOURCEMGR (resource_mgr.h) and
//     registers each valid, enabled one through its driver module;
//   - finishes the transaction manager's start ("IID_IGXTxnMgrModule"), keeps
//     its transaction service and registers the completion listener
//     (txn_listener.h) with it.
//
// A driver module is bound, asked for IGXData2Module and Init-ed on first use
// (LoadDAD) and kept until the front end's last Uninit, which gives each its
// Uninit back and lets it go (a driver may hold the context, which holds the
// front end).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "front_kit/driver_loader.h"
#include "front_kit/driver_table.h"
#include "gx/binder.h"
#include "gx/data2.h"
#include "gx/holder.h"
#include "gx/module_base.h"
#include "gx/trans.h"
#include "jdbc/common/jdbc_error.h"
#include "resource_mgr.h"

inline constexpr const char* GX_DA2_ROOT = "DAE2";

// Message ids of "gxdata" (the driver table's are those of gx/dataaccess.h).
constexpr unsigned long GXM_DA2_CONFIGSTORE = 0x801600C8;  // a driver's configuration could not be stored

inline constexpr GXModuleName kData2ModuleNames[] = {
    {GX_DATA2_MODULE_NAME, &IID_IGXData2Module},
};
inline constexpr GXModuleSurface kData2ModuleSurface{
    .ownIid = &IID_IGXData2Module,
    .names = kData2ModuleNames,
    .msgDB = "gxdata",
    .eventLog = true,
};

// Answers, besides the base's: IGXError and IGXDBError with its error chain,
// IGXBinderClient with the binder's holder, IGXMsgDB and IGXEventLog with
// the message database and the event log it uses.
class GXData2Module final : public GXModuleBase<IGXData2Module> {
 public:
  GXData2Module();

  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                     IGXDBConnection** out) override;
  HRESULT CreateJDBCDriver(IGXContext* context, IGXDBDriver** out) override;
  // The front end registers resource managers through the drivers; this
  // one only says that it was called (on standard error).
  HRESULT RegisterResource(const char* openString, const char* name, unsigned long threadMode,
                           unsigned long* driver) override;
  HRESULT CreateGblConn(unsigned long flags, unsigned long driver, IGXValList* properties, const char* resource,
                        IGXDBConnection** out) override;
  // One entry per driver of the order of trial: its name, its id (type 19).
  HRESULT GetDrivers(IGXValList** out) override;
  HRESULT GetDataSources(unsigned long flags, unsigned long driver, IGXValList** out) override;
  // Tells the driver of every valid, enabled resource manager; always 0.
  HRESULT TxnCompletion(unsigned long tid) override;

  // The driver module of the id's low 12 bits (front_kit/driver_loader.h).
  // A null out: the module is loaded and 0 returned.
  HRESULT LoadDAD(unsigned long load, unsigned long flags, unsigned long driver, IGXData2Module** out);

  HRESULT SetBinder(IGXObject* binder) { return m_binder.Set(binder); }
  HRESULT GetBinder(IGXObject** out) { return m_binder.GetObject(out); }

  GXJDBCDataError* Error() const { return m_error.get(); }
  // What the first Init read (empty before it).
  const GXDriverTable& Drivers() const { return m_drivers; }
  GXResourceMgrLst* ResourceMgrs() const { return m_resourceMgrs.get(); }
  // The transaction service, or empty when there is none.
  GXPtr<IGXTxnMgr> TxnMgr() const;
  std::vector<GXLoadedDriver> LoadedDrivers() { return m_loader.Loaded(); }
  size_t LoadedCount() { return m_loader.Count(); }

 private:
  ~GXData2Module() override;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;
  IUnknown* Face(const GUID& iid) override;
  void CreateDriverPriorityList(IGXContext* context);
  void RegisterResourceMgrs(IGXContext* context);
  void RegisterTxnListener(IGXContext* context);
  // Logs `id` with the texts given (null: fewer) into the module's chain.
  void Log(unsigned long id, unsigned long kind, const char* text1 = nullptr, const char* text2 = nullptr);

  static constexpr size_t kDsnMax = 511;          // characters of a data source name used
  static constexpr size_t kDriverNameSize = 101;  // a driver NAME under DAE2\DATASOURCES, with its terminator
  static constexpr const char* kDataSourcesKey = "DAE2\\DATASOURCES";

  GXPtr<GXJDBCDataError> m_error;
  mutex_t m_binderMutex;
  GXServiceSlot<IGXBinder> m_binder{IID_IGXBinder, m_binderMutex};
  GXHolder<GXData2Module, IGXBinderClient, &GXData2Module::SetBinder, &GXData2Module::GetBinder> m_bc{this};

  // Written by the first Init only, read without a lock afterwards.
  GXDriverTable m_drivers;
  std::unique_ptr<GXResourceMgrLst> m_resourceMgrs;

  mutable std::mutex m_txnMutex;
  GXPtr<IGXTxnMgr> m_txnMgr;

  GXDriverLoader m_loader{GX_DA2_ROOT, IID_IGXData2Module};
};
