// GXJDBCModule: what a JDBC-style driver's module is apart from its client
// library. It keeps the module's error chain, the event manager slot (and the
// SQL parser's, for a driver that binds the parser), its own request manager
// with the thread limits read below the driver's key, and the administration
// object of its settings table. Its Start uses the event manager, reads the
// settings (ReadConfigParams), makes the request manager and sends it the
// thread limits, then sets up the client library (StartClient).
//
// GXJDBCOneRecordModule adds what a driver of one settings record keeps
// (GXJDBCDriverCore: the record in force and the connection cache) and the
// IGXData2Module answers of such a driver. A derived destructor that must end
// its client library after its cached connections calls Shutdown first.
#pragma once

#include <cstdarg>
#include <span>

#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_services.h"
#include "driver_kit/driver_settings.h"
#include "gx/context_functions.h"
#include "gx/data2.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/holder.h"
#include "gx/module_base.h"
#include "gx/msgdb.h"
#include "gx/results.h"
#include "gx/sqlparser.h"
#include "gx/trans.h"
#include "gx/value.h"
#include "jdbc/common/db_helpers.h"
#include "jdbc/common/driver_core.h"
#include "jdbc/common/jdbc_error.h"
#include "xa.h"

struct GXJDBCModuleSpec {
  const GXDriverAdminSpec& admin;
  GXDriverSettingTable settings;
  const char* settingsPath;  // where the thread limits are read
  uint32_t messages;         // the message set: 0x8029xxxx, 0x8031xxxx, 0x801Bxxxx
  bool sqlParser = false;    // the module binds the SQL parser service
};

// The surface of a JDBC-style driver module: its IGXData2Module under
// `names`, its message database, the cfdll code set, the event log, its
// settings and the driver kit's administration commands.
constexpr GXModuleSurface GXJDBCModuleSurface(std::span<const GXModuleName> names, const char* msgDB,
                                              GXSettingTable settings) {
  return {.ownIid = &IID_IGXData2Module,
          .names = names,
          .msgDB = msgDB,
          .codes = &GX_CFDLL_CODES,
          .eventLog = true,
          .settings = settings,
          .commands = kDriverCommands};
}

// Offset of the record every JDBC-style module logs when a value list
// cannot be made.
inline constexpr uint32_t kGXJDBCNoValList = 0x1A;

class GXJDBCModule : public GXModuleBase<IGXData2Module>, protected GXDriverAdminHost {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }

  // 0, and nothing set: the driver object is the front end's.
  HRESULT CreateJDBCDriver(IGXContext*, IGXDBDriver**) override { return GX_OK; }
  // GXE_NOTAVAILABLE: the driver table is the front end's.
  HRESULT GetDrivers(IGXValList** out) override {
    if (out) *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  HRESULT TxnCompletion(unsigned long) override { return GX_OK; }

  // Settings: the records of the driver, and the thread limits sent to the
  // module's request manager (GXE_CF_FAIL without one or without context).
  virtual HRESULT ReadConfigParams() = 0;
  HRESULT ReadConfigParamsRM() {
    GXPtr<IGXContext> context = Context();
    if (!RequestMgr() || !context) return GXE_CF_FAIL;
    for (uint16_t id : {uint16_t{10}, uint16_t{20}})
      m_reqMgr.SendThreadLimit(
          context.get(), id,
          GXDriverReadSetting(context.get(), m_spec.settingsPath, *GXDriverFindSetting(m_spec.settings, id)));
    return GX_OK;
  }

  // Message `id` of the module's message database with its (type, value)
  // pairs closed by GX_MSGARG_END, logged and appended to `error` (the
  // module's own chain when null).
  void LogNonDBError(GXJDBCDataError* error, unsigned long id, unsigned long kind, ...) {
    va_list args;
    va_start(args, kind);
    GXLogNonDBErrorVaArg(EventLog().get(), MsgDB(), error ? error : m_error.get(), id, kind, args);
    va_end(args);
  }
  GXJDBCDataError* Error() const { return m_error.get(); }

  GXPtr<IGXEventMgr> EventMgr() const { return m_eventMgr.Get(); }
  GXPtr<IGXSQLParser> SQLParser() const { return m_parser.Get(); }
  GXPtr<IGXRequestMgr> RequestMgr() const { return m_reqMgr.Get(); }
  HRESULT SetEventMgr(IGXObject* object) { return m_eventMgr.Set(object); }
  HRESULT GetEventMgr(IGXObject** out) { return m_eventMgr.GetObject(out); }
  HRESULT SetSQLParser(IGXObject* object) { return m_parser.Set(object); }
  HRESULT GetSQLParser(IGXObject** out) { return m_parser.GetObject(out); }

 protected:
  GXJDBCModule(const GXModuleSurface& surface, const GXJDBCModuleSpec& spec)
      : GXModuleBase(surface),
        m_spec(spec),
        m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {
    UseAdmin(new (std::nothrow) GXDriverAdmin(spec.admin, this, Self()));
  }
  ~GXJDBCModule() override { Shutdown(); }

  // The services let go and the request manager shut down (again: nothing
  // more).
  void Shutdown() {
    m_emc.Detach();
    m_spc.Detach();
    m_reqMgr.Drop();
  }

  // The request manager alone shut down (a start that fails after making
  // it: no Stop follows).
  void DropRequestMgr() { m_reqMgr.Drop(); }

  HRESULT Start(IGXContext* context) override {
    GXUseContext(Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
    if (ReadConfigParams() != GX_OK) return GXE_NOTAVAILABLE;
    m_reqMgr.Make(context, [this] { ReadConfigParamsRM(); });
    return StartClient(context);
  }
  // The client library's set-up at each start, after the request manager:
  // the start's result.
  virtual HRESULT StartClient(IGXContext*) { return GX_OK; }
  // The last Uninit: the request manager is shut down; work queued before
  // goes on running on its threads, which hold it.
  void Stop() override { m_reqMgr.Drop(); }
  IUnknown* Face(const GUID& iid) override {
    if (iid == IID_IGXError || iid == IID_IGXDBError) return m_error.get();
    if (iid == IID_IGXEventMgrClient) return &m_emc;
    if (m_spec.sqlParser && iid == IID_IGXSQLParserClient) return &m_spc;
    if (iid == IID_IGXMsgDB) return MsgDB();
    if (iid == IID_IGXEventLog) {
      GXPtr<IGXEventLog> log = EventLog();  // the holder keeps it while the module has it
      return log.get();
    }
    return nullptr;
  }

  // The context's transaction manager module: 0 (*manager null when the
  // context has none), GXE_NOTAVAILABLE without a context, or the lookup's
  // failure.
  HRESULT TxnManager(GXPtr<IGXTxnMgrModule>* manager) {
    GXPtr<IGXContext> context = Context();
    if (!context) return GXE_NOTAVAILABLE;
    return GXContextGetObject(context.get(), GX_TXNMGR_MODULE_NAME, IID_IGXTxnMgrModule, manager->put_void());
  }
  // The transaction manager module given `xaSwitch` for the resource
  // manager `name`: its answer; GXE_NOTAVAILABLE without a context or a
  // manager.
  HRESULT HandSwitch(const char* openString, const char* name, xa_switch_t* xaSwitch, unsigned long threadMode,
                     unsigned long* driver) {
    GXPtr<IGXTxnMgrModule> manager;
    if (HRESULT hr = TxnManager(&manager); hr != GX_OK) return hr;
    if (!manager) return GXE_NOTAVAILABLE;
    return manager->RegisterResource(openString, name, xaSwitch, threadMode, driver);
  }

  const GXJDBCModuleSpec& Spec() const { return m_spec; }
  // What the administration object asks of its module.
  void AdminThreadLimit(IGXContext* context, uint16_t id, uint32_t value) override {
    m_reqMgr.SendThreadLimit(context, id, value);
  }

 private:
  const GXJDBCModuleSpec& m_spec;
  GXPtr<GXJDBCDataError> m_error;

  mutex_t m_serviceMutex;
  GXServiceSlot<IGXEventMgr> m_eventMgr{IID_IGXEventMgr, m_serviceMutex};
  GXServiceSlot<IGXSQLParser> m_parser{IID_IGXSQLParser, m_serviceMutex};
  GXHolder<GXJDBCModule, IGXEventMgrClient, &GXJDBCModule::SetEventMgr, &GXJDBCModule::GetEventMgr, GX_CFDLL_CODES>
      m_emc{this};
  GXHolder<GXJDBCModule, IGXSQLParserClient, &GXJDBCModule::SetSQLParser, &GXJDBCModule::GetSQLParser> m_spc{this};

  GXDriverRequestMgr m_reqMgr;
};

class GXJDBCOneRecordModule : public GXJDBCModule {
 public:
  // An empty list: the driver lists no data sources.
  HRESULT GetDataSources(unsigned long, unsigned long, IGXValList** out) override {
    if (!out) return GXE_POINTER;
    *out = GXCreateValList();
    if (*out) return GX_OK;
    LogNonDBError(nullptr, Spec().messages | kGXJDBCNoValList, 2, GX_MSGARG_END);
    return GXE_OUTOFMEMORY;
  }

  // Every value of the settings table read below the driver's key.
  HRESULT ReadConfigParams() override {
    GXPtr<IGXContext> context = Context();
    if (!context) return GXE_CF_FAIL;
    m_core.Read(context.get());
    return GX_OK;
  }
  const dad_config_params& Config() const { return m_core.Config(); }
  GXDriverStats& Stats() { return m_core.stats; }

  // The module's connection cache, made at the first call.
  GXConnCache* ConnCache() {
    if (GXConnCache* ready = m_core.Ready()) return ready;
    BeforeCache();
    GXPtr<IGXEventMgr> events = EventMgr();
    return m_core.Cache(Self(), events.get(), Spec().messages);
  }

 protected:
  // The record of the table's defaults in force until the first read, with
  // `first` applied to it.
  GXJDBCOneRecordModule(const GXModuleSurface& surface, const GXJDBCModuleSpec& spec, void (*first)(dad_config_params&))
      : GXJDBCModule(surface, spec), m_core(spec.settings, spec.settingsPath, first) {}
  ~GXJDBCOneRecordModule() override { Shutdown(); }

  // The services let go, the cache dropped and the request manager shut
  // down (again: nothing more).
  void Shutdown() {
    m_core.DropCache();
    GXJDBCModule::Shutdown();
  }
  // What the client library needs before the first connection is cached.
  virtual void BeforeCache() {}
  // The last Uninit: the free cached connections are closed as well (they
  // hold the module).
  void Stop() override {
    GXJDBCModule::Stop();
    m_core.CloseFree();
  }

 private:
  void AdminReload() override {
    ReadConfigParams();
    ReadConfigParamsRM();
    m_core.RestartCleaner();
  }
  void AdminGiveUpTime(uint32_t seconds) override { m_core.SetGiveUpTime(seconds); }
  GXDriverStats& AdminStats() override { return m_core.stats; }

  GXJDBCDriverCore m_core;
};
