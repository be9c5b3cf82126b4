// GXDSODBCModule: the ODBC data source driver (libodbcsrc). Its first Init
// registers it as "IID_IGXModuleData_ODBC", reads one settings block per
// supported driver (odbc_config.h), makes its own request manager and sends
// it the thread limits, loads the configured ODBC or CLI library of each
// driver (DAE\DRIVERS\<id> LIBRARY) with every entry point resolved by name,
// binds the SQL parser and starts the connection cache's cleaner.
//
// A loaded driver's internal id is its place among the libraries that
// loaded; each has one ODBC environment handle, made on first use.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_map>
#include <cstdarg>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gx/clock.h"
#include "gx/dataaccess.h"
#include "gx/eventmgr.h"
#include "gx/holder.h"
#include "gx/module_base.h"
#include "gx/request.h"
#include "gx/sqlparser.h"
#include "driver_kit/conn_cache.h"
#include "driver_kit/connect_cascade.h"
#include "driver_kit/data_source_names.h"
#include "driver_kit/driver_services.h"
#include "odbc_async.h"
#include "odbc_config.h"
#include "odbc_conn.h"
#include "odbc_error.h"
#include "odbc_library.h"
#include "odbc_trans.h"



// {2F522100-60D5-11CF-96FB-0020AFED9A65}
inline constexpr GUID CLSID_GXModuleDataSource_ODBC_Basic =
    GX_GUID(0x2F522100, 0x60D5, 0x11CF, 0x96, 0xFB, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

inline constexpr char GX_ODBC_MODULE_NAME[] = "IID_IGXModuleData_ODBC";

inline constexpr GXModuleName kOdbcModuleNames[] = {
    {GX_ODBC_MODULE_NAME, &IID_IGXModuleData},
};
inline constexpr GXModuleSurface kOdbcModuleSurface{
    .ownIid = &IID_IGXModuleData,
    .names = kOdbcModuleNames,
    .msgDB = "gxodbc",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
    .settings = kOdbcSettings,
    .commands = kDriverCommands,
};

// Message ids of the module's start (the cache's are in kit/conn_cache.h).
enum : uint32_t {
  GXM_ODBC_NOVALLIST = 0x801B001A,
  GXM_ODBC_NOCONTEXT = 0x801B004E,
  GXM_ODBC_NOENTRY = 0x801B004F,
  GXM_ODBC_NOLIBRARY = 0x801B0050,
  GXM_ODBC_NOLOADED = 0x801B0051,
  GXM_ODBC_NOOPEN = 0x801B0053,
  GXM_ODBC_NOPARSER = 0x801B0054,
};

constexpr HRESULT GXE_ODBC_NOENV = 0x8024000F;  // the driver's ODBC environment cannot be made

// The module's counters (administration command 140).
using GXDSODBCStats = GXDriverStats;

class GXDSODBCModule final : public GXModuleBase<IGXModuleData>,
                             public GXDSODBCErrorFace,
                             private GXDriverAdminHost {
 public:
  using Cache = GXConnCache<GXDSODBCModule, GXDSODBCConn>;
  using CacheItem = Cache::Item;

  GXDSODBCModule();

  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }

  HRESULT CreateQuery(IGXQuery** out) override;
  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                     IGXDataConn** out) override;
  HRESULT GetDrivers(IGXValList** out) override;
  HRESULT DriverSupported(unsigned long driver, unsigned long* out) override;
  HRESULT GetDataSources(unsigned long flags, unsigned long driver, IGXValList** out) override;

  // Settings and libraries.
  HRESULT ReadConfigParams();
  HRESULT ReadConfigParamsRM();
  HRESULT LoadVectorTable();
  // Starts the periodic cleaner of the connection cache, cancelling the one
  // of an earlier start or reload first.
  HRESULT StartCacheCleaner();
  HRESULT LoadSQLParser();
  // Command 100 to the module's own request manager (thread limits 10 and 20).
  void SendThreadLimit(IGXContext* context, uint16_t id, uint32_t value);

  // One new ODBC connection of internal driver `id`, tried `retries` times
  // while the data source is busy (then 0x80240019); odbc_connect.cpp.
  HRESULT OpenConnection(const std::string& dsn, const GXCacheLogin& login, int retries, int32_t id,
                         GXDSODBCConn** out);
  void ConnectError(const std::string& dsn, const std::string& db, const std::string& user,
                    const std::string& password, const char* label, int32_t driver);
  // Enrols the connection in the transaction; 0 for no transaction.
  HRESULT RegisterTrans(int32_t, IGXTrans* trans, GXDSODBCConn* conn) {
    return m_transactions.Register(this, trans, conn);
  }
  // Whether the connection is enrolled in a transaction.
  bool InTrans(const GXDSODBCConn* conn) { return m_transactions.Holds(conn); }
  // What the kit's transaction table asks of its module (odbc_trans.cpp).
  GXTransTable<GXDSODBCConn>& Transactions() { return m_transactions; }
  HRESULT TransAutoCommit(GXDSODBCConn* conn, bool on, const char* context);
  HRESULT TransEnd(GXDSODBCConn* conn, bool commit);
  void TransLog(GXDSODBCConn* conn, GXTransEvent what);

  // The module's own data source list: every name and description the
  // library of internal driver `id` lists (0x80240011 without its ODBC
  // environment), and one pair added.
  HRESULT InitDataSources(int32_t id);
  void AddDataSourceName(const char* name, const char* description);
  const GXDataSourceNames& DataSourceNames() const { return m_dataSources; }

  // The position of `driverId` among the loaded libraries, or -1.
  int32_t GetInternalDriverId(unsigned long driverId) const;
  int32_t LoadedDriverCount() const { return m_libraries.Count(); }
  const odbc_vector_t* Vector(int32_t id) const { return m_libraries.At(id); }
  // The driver's environment handle, made on first use; 0x8024000F when it
  // cannot be made.
  HRESULT ValidateODBCEnvironment(int32_t id);
  SQLHENV Environment(int32_t id) const;
  // The display name of a driver for the log ("ODBC" for -1 or an unknown id).
  std::string DriverName(int32_t id) const;

  // The settings block of a loaded driver: the one read under its own name
  // (the first block for -1 or an unknown id).
  const GXDSODBCConfigBlock& Config(int32_t id) const;
  // The block of row `row` of GX_ODBC_SUPPORTED_DRIVERS.
  const GXDSODBCConfigBlock& ConfigRow(size_t row) const;
  GXDSODBCConfigBlock& FirstBlock() { return (*m_config.load())[0]; }

  GXDSODBCStats& Stats() { return m_stats; }
  Cache& ConnCache() { return m_cache; }
  GXPtr<IGXEventMgr> EventMgr() const { return m_eventMgr.Get(); }
  GXPtr<IGXSQLParser> SQLParser() const { return m_parser.Get(); }
  // Empty before the start and after the stop.
  GXPtr<IGXRequestMgr> RequestMgr() const { return m_reqMgr.Get(); }
  // What the kit's asynchronous steps ask of their module: a step connects
  // with the driver id of its flags.
  static constexpr uint32_t kAsyncMessages[4] = {GXM_ODBC_ASYNC_QUERY, GXM_ODBC_ASYNC_INSERT, GXM_ODBC_ASYNC_UPDATE,
                                                 GXM_ODBC_ASYNC_DELETE};
  HRESULT AsyncConnect(unsigned long flags, IGXValList* props, IGXDataConn** out) {
    return CreateConn(0, flags >> 2, props, out);
  }
  void AsyncLog(unsigned long flags, uint32_t id, const char* call);

  // The live connections by handle, so that a failure logged on a handle
  // marks its connection dead (the connection cache's health hook).
  void Opened(SQLHDBC hdbc, GXDSODBCConn* conn);
  void Closed(SQLHDBC hdbc);
  void ConnectionLost(SQLHDBC hdbc);
  // After a failed call on `hdbc`: a connection-class SQLSTATE, or the
  // driver's own word that the connection is dead (SQL_ATTR_CONNECTION_DEAD,
  // where the library has SQLGetConnectAttr), marks it dead.
  void CheckConnection(int32_t driver, SQLHDBC hdbc, const char* sqlstate);

  // Event-log records: message `id` of "gxodbc" with its argument pairs.
  void LogRecord(int32_t driver, uint32_t severity, const std::string& text);
  void LogNoDiagnostic(int32_t driver);
  char* MessageText(uint32_t id, uint32_t severity, va_list args);

  // What the connection cache asks of its module.
  uint32_t CacheMaxConn(int32_t driver) const { return Config(driver).cacheMaxConn; }
  uint32_t CacheConnTimeOut(int32_t driver) const { return Config(driver).cacheConnTimeOut; }
  uint32_t CacheNowSeconds() const { return static_cast<uint32_t>(m_clock->WallMs() / 1000); }
  void CacheLog(int32_t driver, uint32_t id, uint32_t severity, bool debugOnly, const GXCacheLogArg& arg);
  void CacheClean() { m_cache.Clean(); }
  // What the connect cascade asks of its module (driver_kit/connect_cascade.h).
  uint64_t CascadeNowMs() const { return m_clock->NowMs(); }
  uint32_t CascadeGiveUpSeconds(int32_t) const { return (*m_config.load())[0].giveUpTime; }
  GXCacheItemSizes CascadeItemSizes(int32_t driver) const;
  void CascadeWaitLog(int32_t driver, bool noEvent, uint32_t giveUpSeconds);

  // What the administration object asks of its module.
  void AdminReload() override;
  void AdminThreadLimit(IGXContext* context, uint16_t id, uint32_t value) override {
    SendThreadLimit(context, id, value);
  }
  void AdminGiveUpTime(uint32_t seconds) override { FirstBlock().giveUpTime = seconds; }
  GXDriverStats& AdminStats() override { return m_stats; }

  // Tests drive the cache's clock.
  void SetClock(std::shared_ptr<GXClock> clock) { m_clock = std::move(clock); }

  HRESULT SetEventMgr(IGXObject* object) { return m_eventMgr.Set(object); }
  HRESULT GetEventMgr(IGXObject** out) { return m_eventMgr.GetObject(out); }
  HRESULT SetSQLParser(IGXObject* object) { return m_parser.Set(object); }
  HRESULT GetSQLParser(IGXObject** out) { return m_parser.GetObject(out); }

 private:
  ~GXDSODBCModule() override;

  HRESULT Start(IGXContext* context) override;
  // The last Uninit: shuts down the request manager the start made and
  // lets it and the context go (the context holds the module under its
  // name, the manager holds the request module, which holds the context).
  // Operations asked after it are refused as without a manager.
  void Stop() override;
  IUnknown* Face(const GUID& iid) override;

  using Blocks = std::array<GXDSODBCConfigBlock, GX_ODBC_SUPPORTED_DRIVERS.size()>;
  // Every set read stays allocated, since running requests may still read
  // one a reload replaced; m_config points at the one in force.
  std::vector<std::unique_ptr<Blocks>> m_configSets;
  std::atomic<Blocks*> m_config;

  GXDSODBCLibraries m_libraries;  // fixed after the first Init

  GXDSODBCStats m_stats;
  GXDataSourceNames m_dataSources;
  std::shared_ptr<GXClock> m_clock;
  Cache m_cache{this};

  mutex_t m_serviceMutex;
  GXServiceSlot<IGXEventMgr> m_eventMgr{IID_IGXEventMgr, m_serviceMutex};
  GXServiceSlot<IGXSQLParser> m_parser{IID_IGXSQLParser, m_serviceMutex};
  GXHolder<GXDSODBCModule, IGXEventMgrClient, &GXDSODBCModule::SetEventMgr, &GXDSODBCModule::GetEventMgr,
           GX_CFDLL_CODES>
      m_emc{this};
  GXHolder<GXDSODBCModule, IGXSQLParserClient, &GXDSODBCModule::SetSQLParser, &GXDSODBCModule::GetSQLParser>
      m_spc{this};

  std::mutex m_openMutex;
  std::unordered_map<SQLHDBC, GXDSODBCConn*> m_open;

  // The transactions with a connection enrolled (odbc_trans.cpp).
  GXTransTable<GXDSODBCConn> m_transactions;

  GXDriverRequestMgr m_reqMgr;
  GXDSODBCAsync m_async{this};
  GXDriverCleaner<GXDSODBCModule> m_cleaner;
};
