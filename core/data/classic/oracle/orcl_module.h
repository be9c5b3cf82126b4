// GXDSORCLModule: the classic driver over the OCI 7-shaped client library
// (liboraclesrc, driver id 16 "ORACLE_OCI"). Its first Init registers it as
// "IID_IGXModuleData_ORCL", reads its settings below DAE\ORACLE_OCI
// (orcl_config.h), makes its own request manager and sends it the thread
// limits, sets up the client library (opinit) and starts the connection
// cache's cleaner. Connections come from the kit's connect cascade over the
// kit's connection cache (orcl_connect.cpp).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "driver_kit/async_steps.h"
#include "driver_kit/conn_cache.h"
#include "driver_kit/connect_cascade.h"
#include "driver_kit/data_source_names.h"
#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_services.h"
#include "driver_kit/trans_table.h"
#include "gx/clock.h"
#include "gx/dataaccess.h"
#include "gx/eventmgr.h"
#include "gx/holder.h"
#include "gx/log_args.h"
#include "gx/module_base.h"
#include "orcl_config.h"
#include "orcl_conn.h"
#include "orcl_error.h"

// Messages of the asynchronous steps and of transactions.
constexpr uint32_t GXM_ORCL_ASYNC_QUERY = 0x80290003;
constexpr uint32_t GXM_ORCL_ASYNC_INSERT = 0x80290004;
constexpr uint32_t GXM_ORCL_ASYNC_UPDATE = 0x80290005;
constexpr uint32_t GXM_ORCL_ASYNC_DELETE = 0x80290006;
constexpr uint32_t GXM_ORCL_TRANS_SECOND = 0x80290051;
constexpr uint32_t GXM_ORCL_TRANS_REFUSED = 0x80290052;
constexpr uint32_t GXM_ORCL_TRANS_ABANDONED = 0x80290053;

// {957B5790-E768-11D0-8BB0-00A024D18033}
inline constexpr GUID CLSID_GXModuleDataSource_ORCL_Basic =
    GX_GUID(0x957B5790, 0xE768, 0x11D0, 0x8B, 0xB0, 0x00, 0xA0, 0x24, 0xD1, 0x80, 0x33);

inline constexpr char GX_ORCL_MODULE_NAME[] = "IID_IGXModuleData_ORCL";

inline constexpr GXModuleName kOrclModuleNames[] = {
    {GX_ORCL_MODULE_NAME, &IID_IGXModuleData},
};
inline constexpr GXModuleSurface kOrclModuleSurface{
    .ownIid = &IID_IGXModuleData,
    .names = kOrclModuleNames,
    .msgDB = "gxorcl",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
};

class GXDSORCLModule final : public GXModuleBase<IGXModuleData>, public GXDSORCLErrorFace, private GXDriverAdminHost {
 public:
  using Cache = GXConnCache<GXDSORCLModule, GXDSORCLConn>;
  using CacheItem = Cache::Item;

  GXDSORCLModule();

  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }

  // 0x80240011: queries are the front end's.
  HRESULT CreateQuery(IGXQuery** out) override;
  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                     IGXDataConn** out) override;
  // No list (0).
  HRESULT GetDrivers(IGXValList** out) override;
  // 1 for driver 16 only.
  HRESULT DriverSupported(unsigned long driver, unsigned long* out) override;
  // An empty list.
  HRESULT GetDataSources(unsigned long flags, unsigned long driver, IGXValList** out) override;

  // Settings (a new block in place of the one in use) and the thread limits.
  HRESULT ReadConfigParams();
  HRESULT ReadConfigParamsRM();
  HRESULT StartCacheCleaner();
  void AddDataSourceName(const char* name, const char* description);
  const GXDataSourceNames& DataSourceNames() const { return m_dataSources; }

  // One logon of `login` on the database alias `db`, tried `retries` times
  // while the server is busy (codes 20 and 568; then 0x80240019).
  HRESULT OpenConnection(const std::string& db, const GXCacheLogin& login, int retries, GXDSORCLConn** out);
  // The record of a cascade that ended in failure (password as 'x's), also
  // left in the module's error object under the code 27.
  void ConnectError(const std::string& dsn, const std::string& db, const std::string& user,
                    const std::string& password, const char* label);

  const GXDriverSettings& Config() const { return *m_config.load(); }
  uint32_t ThreadMin() const { return m_threadMin; }
  uint32_t ThreadMax() const { return m_threadMax; }
  GXDriverStats& Stats() { return m_stats; }
  Cache& ConnCache() { return m_cache; }
  GXPtr<IGXEventMgr> EventMgr() const { return m_eventMgr.Get(); }
  GXPtr<IGXRequestMgr> RequestMgr() const { return m_reqMgr.Get(); }

  // A record of message `id` with one text (none for null).
  void LogRecord(uint32_t id, const char* text);
  // A record of message `id` with its arguments (texts and numbers).
  template <class... Args>
  void Log(uint32_t id, uint32_t severity, const Args&... args) {
    GXLogMsg(EventLog().get(), MsgDB(), id, severity, 1, args...);
  }
  // The text of message `id` with its arguments.
  template <class... Args>
  std::string MessageText(uint32_t id, const Args&... args) {
    return GXMsgText(MsgDB(), id, args...);
  }

  // What the connection cache asks of its module.
  uint32_t CacheMaxConn(int32_t) const { return Config().cacheMaxConn; }
  uint32_t CacheConnTimeOut(int32_t) const { return Config().cacheConnTimeOut; }
  uint32_t CacheNowSeconds() const { return static_cast<uint32_t>(m_clock->WallMs() / 1000); }
  void CacheLog(int32_t driver, uint32_t id, uint32_t severity, bool debugOnly, const GXCacheLogArg& arg);
  void CacheClean() { m_cache.Clean(); }
  // What the connect cascade asks of its module.
  uint64_t CascadeNowMs() const { return m_clock->NowMs(); }
  uint32_t CascadeGiveUpSeconds(int32_t) const { return Config().giveUpTime; }
  GXCacheItemSizes CascadeItemSizes(int32_t) const;
  void CascadeWaitLog(int32_t driver, bool noEvent, uint32_t giveUpSeconds);

  // What the kit's asynchronous steps ask of their module: every step
  // connects as driver 16.
  static constexpr uint32_t kAsyncMessages[4] = {GXM_ORCL_ASYNC_QUERY, GXM_ORCL_ASYNC_INSERT, GXM_ORCL_ASYNC_UPDATE,
                                                 GXM_ORCL_ASYNC_DELETE};
  HRESULT AsyncConnect(unsigned long, IGXValList* props, IGXDataConn** out) { return CreateConn(0, 16, props, out); }
  void AsyncLog(unsigned long, uint32_t id, const char* call) { Log(id, 2, call); }

  // Enrols the connection in the transaction (auto-commit off, a resource
  // with the coordinator); 0 for no transaction, 0x8024000D when refused.
  HRESULT RegisterTrans(IGXTrans* trans, GXDSORCLConn* conn) { return m_transactions.Register(this, trans, conn); }
  bool InTrans(const GXDSORCLConn* conn) { return m_transactions.Holds(conn); }
  // What the kit's transaction table asks of its module (orcl_trans.cpp):
  // ocon/ocof, ocom/orol.
  GXTransTable<GXDSORCLConn>& Transactions() { return m_transactions; }
  HRESULT TransAutoCommit(GXDSORCLConn* conn, bool on, const char* context);
  HRESULT TransEnd(GXDSORCLConn* conn, bool commit);
  void TransLog(GXDSORCLConn* conn, GXTransEvent what);

  // Tests drive the cache's clock.
  void SetClock(std::shared_ptr<GXClock> clock) { m_clock = std::move(clock); }

  HRESULT SetEventMgr(IGXObject* object) { return m_eventMgr.Set(object); }
  HRESULT GetEventMgr(IGXObject** out) { return m_eventMgr.GetObject(out); }

 private:
  ~GXDSORCLModule() override;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;
  IUnknown* Face(const GUID& iid) override;

  // What the administration object asks of its module.
  void AdminReload() override;
  void AdminThreadLimit(IGXContext* context, uint16_t id, uint32_t value) override;
  void AdminGiveUpTime(uint32_t seconds) override { m_config.load()->giveUpTime = seconds; }
  GXDriverStats& AdminStats() override { return m_stats; }

  // Every block read stays allocated, since running requests may still
  // read one a reload replaced; m_config points at the one in force.
  std::vector<std::unique_ptr<GXDriverSettings>> m_configSets;
  std::atomic<GXDriverSettings*> m_config;
  std::atomic<uint32_t> m_threadMin{8}, m_threadMax{32};

  GXDriverStats m_stats;
  GXDataSourceNames m_dataSources;
  std::shared_ptr<GXClock> m_clock;
  Cache m_cache{this};

  mutex_t m_serviceMutex;
  GXServiceSlot<IGXEventMgr> m_eventMgr{IID_IGXEventMgr, m_serviceMutex};
  GXHolder<GXDSORCLModule, IGXEventMgrClient, &GXDSORCLModule::SetEventMgr, &GXDSORCLModule::GetEventMgr,
           GX_CFDLL_CODES>
      m_emc{this};

  GXDriverRequestMgr m_reqMgr;
  GXDriverCleaner<GXDSORCLModule> m_cleaner;
  GXTransTable<GXDSORCLConn> m_transactions;
  GXAsyncFace<GXDSORCLModule> m_async{this};
};
