// GXDriverModule<Derived, Conn>: what a classic driver's module is apart from
// its client library. It keeps the settings blocks (a reload adds one; every
// block read stays allocated, since running requests may still read the one
// it replaced), the thread limits its own request manager took, the
// statistics, the data source names, the connection cache and its cleaner,
// the event manager slot and the administration object of its table. Its
// Start uses the event manager, reads the settings, makes the request
// manager, sets up the client library (StartClient) and starts the cleaner.
//
// It also keeps the module's transactions (the kit's GXTransTable: the
// derived module gives TransAutoCommit and TransEnd over its client
// library) and gives the kit's asynchronous steps their connection and
// records.
//
// The derived module gives its surface and a GXDriverModuleSpec, its
// IGXError (Error()) and, where it has more, StartClient and Face. A derived
// destructor that must end its client library after its connections calls
// Shutdown first.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "driver_kit/conn_cache.h"
#include "driver_kit/connect_cascade.h"
#include "driver_kit/data_source_names.h"
#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_services.h"
#include "driver_kit/driver_settings.h"
#include "driver_kit/trans_table.h"
#include "gx/clock.h"
#include "gx/context_functions.h"
#include "gx/dataaccess.h"
#include "gx/eventmgr.h"
#include "gx/holder.h"
#include "gx/log_args.h"
#include "gx/module_base.h"
#include "gx/value.h"

struct GXDriverModuleSpec {
  const GXDriverAdminSpec& admin;
  GXDriverSettingTable settings;
  const char* settingsPath;  // below which the settings are read
  unsigned long driver;      // the one driver id served
  uint32_t messages;         // the message set: 0x8029xxxx, 0x8031xxxx
};

// Offsets of the records every driver module logs in its message set.
enum : uint32_t {
  kGXDriverNoValList = 0x1A,
  kGXDriverWaiting = 0x1C,
  kGXDriverNoEvent = 0x1D,
  kGXDriverTransSecond = 0x51,     // the transaction has a connection enrolled already
  kGXDriverTransRefused = 0x52,    // the coordinator refused the connection
  kGXDriverTransAbandoned = 0x53,  // a transaction let go without commit or rollback
};

template <class Derived, class Conn>
class GXDriverModule : public GXModuleBase<IGXModuleData>, private GXDriverAdminHost {
 public:
  // The cache asks this base for its settings, clock and log only: it is
  // given the base, whole before the derived module is built.
  using Cache = GXConnCache<GXDriverModule, Conn>;
  using CacheItem = typename Cache::Item;

  // 0x80240011: queries are the front end's.
  HRESULT CreateQuery(IGXQuery** out) override {
    if (!out) return GXE_CF_POINTER;
    *out = nullptr;
    return GXE_CF_FAIL;
  }
  // No list (0).
  HRESULT GetDrivers(IGXValList** out) override {
    if (out) *out = nullptr;
    return GX_OK;
  }
  // 1 for the driver served only.
  HRESULT DriverSupported(unsigned long driver, unsigned long* out) override {
    if (!out) return GXE_CF_POINTER;
    *out = driver == m_spec.driver ? 1 : 0;
    return GX_OK;
  }
  // An empty list.
  HRESULT GetDataSources(unsigned long, unsigned long, IGXValList** out) override {
    if (!out) return GXE_POINTER;
    *out = GXCreateValList();
    if (!*out) {
      Log(m_spec.messages | kGXDriverNoValList, 4);
      return GXE_OUTOFMEMORY;
    }
    return GX_OK;
  }

  // Settings (a new block in place of the one in use) and the thread limits.
  HRESULT ReadConfigParams() {
    GXPtr<IGXContext> context = Context();
    if (!context) return GXE_CF_FAIL;
    auto block = std::make_unique<GXDriverSettings>();
    GXDriverReadSettings(context.get(), m_spec.settingsPath, m_spec.settings, block.get());
    m_config = block.get();
    m_configSets.push_back(std::move(block));
    return GX_OK;
  }
  HRESULT ReadConfigParamsRM() {
    GXPtr<IGXContext> context = Context();
    if (!RequestMgr() || !context) return GXE_CF_FAIL;
    for (uint16_t id : {uint16_t{10}, uint16_t{20}}) {
      const uint32_t value =
          GXDriverReadSetting(context.get(), m_spec.settingsPath, *GXDriverFindSetting(m_spec.settings, id));
      AdminThreadLimit(context.get(), id, value);
    }
    return GX_OK;
  }
  HRESULT StartCacheCleaner() {
    GXPtr<IGXEventMgr> manager = EventMgr();
    return m_cleaner.Start(static_cast<Derived*>(this), manager.get(), Config().cacheCleanInterval);
  }
  void AddDataSourceName(const char* name, const char* description) {
    m_dataSources.Add(name ? name : "", description ? description : "");
  }
  const GXDataSourceNames& DataSourceNames() const { return m_dataSources; }

  const GXDriverSettings& Config() const { return *m_config.load(); }
  uint32_t ThreadMin() const { return m_threadMin; }
  uint32_t ThreadMax() const { return m_threadMax; }
  GXDriverStats& Stats() { return m_stats; }
  Cache& ConnCache() { return m_cache; }
  GXPtr<IGXEventMgr> EventMgr() const { return m_eventMgr.Get(); }
  GXPtr<IGXRequestMgr> RequestMgr() const { return m_reqMgr.Get(); }

  // A record of message `id` with one text (none for null).
  void LogRecord(uint32_t id, const char* text) {
    if (text) Log(id, 2, text);
    else Log(id, 2);
  }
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
  void CacheLog(int32_t, uint32_t id, uint32_t severity, bool debugOnly, const GXCacheLogArg& arg) {
    if (debugOnly && !Config().cacheDebugMsgs) return;
    const uint32_t messageId = m_spec.messages | id;
    switch (arg.kind) {
      case GXCacheLogArg::Kind::None: Log(messageId, severity); break;
      case GXCacheLogArg::Kind::Number: Log(messageId, severity, arg.number); break;
      case GXCacheLogArg::Kind::Text: Log(messageId, severity, arg.text); break;
    }
  }
  void CacheClean() { m_cache.Clean(); }
  // What the connect cascade asks of its module.
  uint64_t CascadeNowMs() const { return m_clock->NowMs(); }
  uint32_t CascadeGiveUpSeconds(int32_t) const { return Config().giveUpTime; }
  GXCacheItemSizes CascadeItemSizes(int32_t) const {
    const GXDriverSettings& c = Config();
    return {c.cacheInitSlots, static_cast<int32_t>(c.cacheFreeSlots), c.usersPerDataSource};
  }
  void CascadeWaitLog(int32_t, bool noEvent, uint32_t giveUp) {
    if (noEvent) Log(m_spec.messages | kGXDriverNoEvent, 1);
    else Log(m_spec.messages | kGXDriverWaiting, 1, giveUp, 0);
  }

  // Enrols the connection in the transaction (the kit's table over the
  // derived module's TransAutoCommit and TransEnd); 0 for no transaction,
  // GXE_NOTAVAILABLE when refused.
  HRESULT RegisterTrans(IGXTrans* trans, Conn* conn) {
    return m_transactions.Register(static_cast<Derived*>(this), trans, conn);
  }
  bool InTrans(const Conn* conn) { return m_transactions.Holds(conn); }
  GXTransTable<Conn>& Transactions() { return m_transactions; }
  void TransLog(Conn*, GXTransEvent what) {
    switch (what) {
      case GXTransEvent::SecondConnection: Log(m_spec.messages | kGXDriverTransSecond, 2); break;
      case GXTransEvent::CoordinatorRefused: Log(m_spec.messages | kGXDriverTransRefused, 2); break;
      case GXTransEvent::Abandoned: Log(m_spec.messages | kGXDriverTransAbandoned, 2); break;
    }
  }

  // What the kit's asynchronous steps ask of their module: every step
  // connects as the driver served.
  HRESULT AsyncConnect(unsigned long, IGXValList* props, IGXDataConn** out) {
    return CreateConn(0, m_spec.driver, props, out);
  }
  void AsyncLog(unsigned long, uint32_t id, const char* call) { Log(id, 2, call); }

  // Tests drive the cache's clock.
  void SetClock(std::shared_ptr<GXClock> clock) { m_clock = std::move(clock); }
  HRESULT SetEventMgr(IGXObject* object) { return m_eventMgr.Set(object); }
  HRESULT GetEventMgr(IGXObject** out) { return m_eventMgr.GetObject(out); }

 protected:
  GXDriverModule(const GXModuleSurface& surface, const GXDriverModuleSpec& spec)
      : GXModuleBase(surface), m_spec(spec), m_clock(GXSteadyClock()) {
    UseAdmin(new (std::nothrow) GXDriverAdmin(spec.admin, this, Self()));
    m_configSets.push_back(std::make_unique<GXDriverSettings>());
    GXDriverSettingsDefaults(spec.settings, m_configSets.back().get());
    m_config = m_configSets.back().get();
  }
  ~GXDriverModule() override { Shutdown(); }

  // Event manager, cleaner, cached connections and request manager let go
  // (again: nothing more).
  void Shutdown() {
    m_emc.Detach();
    m_cleaner.Stop();
    m_cache.Clear();
    m_reqMgr.Drop();
  }

  HRESULT Start(IGXContext* context) override {
    GXUseContext(Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
    if (ReadConfigParams() != GX_OK) return GXE_NOTAVAILABLE;
    m_reqMgr.Make(context, [this] { ReadConfigParamsRM(); });
    StartClient();
    StartCacheCleaner();
    return GX_OK;
  }
  void Stop() override { m_reqMgr.Drop(); }
  IUnknown* Face(const GUID& iid) override {
    if (iid == IID_IGXError) return static_cast<Derived*>(this)->Error();
    if (iid == IID_IGXEventMgrClient) return &m_emc;
    return nullptr;
  }
  // The client library's set-up at each start, after the request manager.
  virtual void StartClient() {}

 private:
  // What the administration object asks of its module. A thread limit is
  // sent at once and kept as the module's value when the manager took it.
  void AdminReload() override {
    ReadConfigParams();
    ReadConfigParamsRM();
    StartCacheCleaner();
  }
  void AdminThreadLimit(IGXContext* context, uint16_t id, uint32_t value) override {
    if (m_reqMgr.SendThreadLimit(context, id, value) != GX_OK) return;
    (id == 10 ? m_threadMin : m_threadMax) = value;
  }
  void AdminGiveUpTime(uint32_t seconds) override { m_config.load()->giveUpTime = seconds; }
  GXDriverStats& AdminStats() override { return m_stats; }

  const GXDriverModuleSpec& m_spec;
  std::vector<std::unique_ptr<GXDriverSettings>> m_configSets;
  std::atomic<GXDriverSettings*> m_config;
  std::atomic<uint32_t> m_threadMin{8}, m_threadMax{32};

  GXDriverStats m_stats;
  GXDataSourceNames m_dataSources;
  std::shared_ptr<GXClock> m_clock;
  Cache m_cache{this};

  mutex_t m_serviceMutex;
  GXServiceSlot<IGXEventMgr> m_eventMgr{IID_IGXEventMgr, m_serviceMutex};
  GXHolder<GXDriverModule, IGXEventMgrClient, &GXDriverModule::SetEventMgr, &GXDriverModule::GetEventMgr,
           GX_CFDLL_CODES>
      m_emc{this};

  GXDriverRequestMgr m_reqMgr;
  GXDriverCleaner<Derived> m_cleaner;
  GXTransTable<Conn> m_transactions;
};
