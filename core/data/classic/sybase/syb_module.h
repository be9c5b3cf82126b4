// GXDSSYBModule: the classic driver over the Client-Library shaped libgxct
// (libsybasesrc, driver id 32 "SYBASE_CTLIB"). It owns the one
// Client-Library context of its connections (made with the module; set up
// with ct_init, CS_MAX_CONNECT = CacheMaxConn and synchronous network I/O at
// the first Init; ended with ct_exit and cs_ctx_drop). Its first Init
// registers it as "IID_IGXModuleData_SYB", reads its settings below
// DAE\SYBASE_CTLIB (syb_config.h), makes its own request manager and sends
// it the thread limits, and starts the connection cache's cleaner.
// Connections come from the kit's connect cascade over the kit's connection
// cache (syb_connect.cpp).
#pragma once

#include <ctpublic.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "driver_kit/conn_cache.h"
#include "driver_kit/connect_cascade.h"
#include "driver_kit/data_source_names.h"
#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_services.h"
#include "gx/clock.h"
#include "gx/dataaccess.h"
#include "gx/eventmgr.h"
#include "gx/holder.h"
#include "gx/log_args.h"
#include "gx/module_base.h"
#include "syb_config.h"
#include "syb_conn.h"
#include "syb_error.h"

// {C452E468-69FB-1410-81EC-0800208055C0}
inline constexpr GUID CLSID_GXModuleDataSource_SYB_Basic =
    GX_GUID(0xC452E468, 0x69FB, 0x1410, 0x81, 0xEC, 0x08, 0x00, 0x20, 0x80, 0x55, 0xC0);

inline constexpr char GX_SYB_MODULE_NAME[] = "IID_IGXModuleData_SYB";

inline constexpr GXModuleName kSybModuleNames[] = {
    {GX_SYB_MODULE_NAME, &IID_IGXModuleData},
};
inline constexpr GXModuleSurface kSybModuleSurface{
    .ownIid = &IID_IGXModuleData,
    .names = kSybModuleNames,
    .msgDB = "gxsyb",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
};

class GXDSSYBModule final : public GXModuleBase<IGXModuleData>, public GXDSSYBErrorFace, private GXDriverAdminHost {
 public:
  using Cache = GXConnCache<GXDSSYBModule, GXDSSYBConn>;
  using CacheItem = Cache::Item;

  GXDSSYBModule();

  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }

  // 0x80240011: queries are the front end's.
  HRESULT CreateQuery(IGXQuery** out) override;
  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                     IGXDataConn** out) override;
  // No list (0).
  HRESULT GetDrivers(IGXValList** out) override;
  // 1 for driver 32 only.
  HRESULT DriverSupported(unsigned long driver, unsigned long* out) override;
  // An empty list.
  HRESULT GetDataSources(unsigned long flags, unsigned long driver, IGXValList** out) override;

  HRESULT ReadConfigParams();
  HRESULT ReadConfigParamsRM();
  HRESULT StartCacheCleaner();
  void AddDataSourceName(const char* name, const char* description);
  const GXDataSourceNames& DataSourceNames() const { return m_dataSources; }

  // One Client-Library connect of `login` to `server` (empty: the default
  // server), tried `tries` times while it fails on the client's side; a
  // login the server refuses fails at once (0x80240011, its text kept).
  // Then the text size and "USE database".
  HRESULT OpenConnection(const std::string& server, const std::string& database, const GXCacheLogin& login,
                         int tries, GXDSSYBConn** out);
  // The record of a cascade that ended in failure (password as 'x's), also
  // left in the module's error object under the code 27.
  void ConnectError(const std::string& dsn, const std::string& db, const std::string& user,
                    const std::string& password, const char* label);

  CS_CONTEXT* ClientContext() const { return m_context; }
  const GXDriverSettings& Config() const { return *m_config.load(); }
  uint32_t ThreadMin() const { return m_threadMin; }
  uint32_t ThreadMax() const { return m_threadMax; }
  GXDriverStats& Stats() { return m_stats; }
  Cache& ConnCache() { return m_cache; }
  GXPtr<IGXEventMgr> EventMgr() const { return m_eventMgr.Get(); }
  GXPtr<IGXRequestMgr> RequestMgr() const { return m_reqMgr.Get(); }

  // A record of message `id` with its arguments (texts and numbers).
  template <class... Args>
  void Log(uint32_t id, uint32_t severity, const Args&... args) {
    GXLogMsg(EventLog().get(), MsgDB(), id, severity, 1, args...);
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

  void SetClock(std::shared_ptr<GXClock> clock) { m_clock = std::move(clock); }
  HRESULT SetEventMgr(IGXObject* object) { return m_eventMgr.Set(object); }
  HRESULT GetEventMgr(IGXObject** out) { return m_eventMgr.GetObject(out); }

 private:
  ~GXDSSYBModule() override;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;
  IUnknown* Face(const GUID& iid) override;

  void AdminReload() override;
  void AdminThreadLimit(IGXContext* context, uint16_t id, uint32_t value) override;
  void AdminGiveUpTime(uint32_t seconds) override { m_config.load()->giveUpTime = seconds; }
  GXDriverStats& AdminStats() override { return m_stats; }

  CS_CONTEXT* m_context = nullptr;  // the Client-Library context
  bool m_clientInit = false;        // ct_init done

  std::vector<std::unique_ptr<GXDriverSettings>> m_configSets;
  std::atomic<GXDriverSettings*> m_config;
  std::atomic<uint32_t> m_threadMin{8}, m_threadMax{32};

  GXDriverStats m_stats;
  GXDataSourceNames m_dataSources;
  std::shared_ptr<GXClock> m_clock;
  Cache m_cache{this};

  mutex_t m_serviceMutex;
  GXServiceSlot<IGXEventMgr> m_eventMgr{IID_IGXEventMgr, m_serviceMutex};
  GXHolder<GXDSSYBModule, IGXEventMgrClient, &GXDSSYBModule::SetEventMgr, &GXDSSYBModule::GetEventMgr,
           GX_CFDLL_CODES>
      m_emc{this};

  GXDriverRequestMgr m_reqMgr;
  GXDriverCleaner<GXDSSYBModule> m_cleaner;
};

// The exported words the message callbacks read: set by the first Init,
// cleared when the module goes (the callbacks then return at once).
extern "C" {
extern GX_EXPORT CS_CONTEXT* GlobalContext;
extern GX_EXPORT GXDSSYBModule* GlobalMod;
}
