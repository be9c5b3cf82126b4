#include "syb_module.h"

#include "gx/context_functions.h"
#include "gx/log_args.h"
#include "gx/value.h"

extern "C" {
GX_EXPORT CS_CONTEXT* GlobalContext = nullptr;
GX_EXPORT GXDSSYBModule* GlobalMod = nullptr;
}

GXDSSYBModule::GXDSSYBModule() : GXModuleBase(kSybModuleSurface), m_clock(GXSteadyClock()) {
  UseAdmin(new (std::nothrow) GXDriverAdmin(kSybAdminSpec, this, Self()));
  m_configSets.push_back(std::make_unique<GXDriverSettings>());
  GXDriverSettingsDefaults(kSybSettings, m_configSets.back().get());
  m_config = m_configSets.back().get();
  if (cs_ctx_alloc(CS_VERSION_100, &m_context) != CS_SUCCEED) {
    m_context = nullptr;
    Log(GXM_SYB_CTX_ALLOC, 4);
  }
}

GXDSSYBModule::~GXDSSYBModule() {
  if (GlobalMod == this) {
    GlobalMod = nullptr;
    GlobalContext = nullptr;
  }
  m_emc.Detach();
  m_cleaner.Stop();
  m_cache.Clear();
  m_reqMgr.Drop();
  if (m_context) {
    if (m_clientInit && ct_exit(m_context, CS_FORCE_EXIT) != CS_SUCCEED) Log(GXM_SYB_CT_EXIT, 4);
    if (cs_ctx_drop(m_context) != CS_SUCCEED) Log(GXM_SYB_CTX_DROP, 4);
  }
}

IUnknown* GXDSSYBModule::Face(const GUID& iid) {
  if (iid == IID_IGXError) return Error();
  if (iid == IID_IGXEventMgrClient) return &m_emc;
  return nullptr;
}

HRESULT GXDSSYBModule::Start(IGXContext* context) {
  GXUseContext(Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
  if (ReadConfigParams() != GX_OK) return GXE_NOTAVAILABLE;
  m_reqMgr.Make(context, [this] { ReadConfigParamsRM(); });
  if (m_context && !m_clientInit) {
    if (ct_init(m_context, CS_VERSION_100) != CS_SUCCEED) Log(GXM_SYB_CT_INIT, 4);
    else m_clientInit = true;
    CS_INT maxConnect = static_cast<CS_INT>(Config().cacheMaxConn);
    CS_INT netio = CS_SYNC_IO;
    ct_config(m_context, CS_SET, CS_MAX_CONNECT, &maxConnect, CS_UNUSED, nullptr);
    ct_config(m_context, CS_SET, CS_NETIO, &netio, CS_UNUSED, nullptr);
  }
  GlobalContext = m_context;
  GlobalMod = this;
  StartCacheCleaner();
  return GX_OK;
}

void GXDSSYBModule::Stop() { m_reqMgr.Drop(); }

// --- Settings -------------------------------------------------------------------

HRESULT GXDSSYBModule::ReadConfigParams() {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_CF_FAIL;
  auto block = std::make_unique<GXDriverSettings>();
  GXDriverReadSettings(context.get(), GX_SYB_SETTINGS_PATH, kSybSettings, block.get());
  m_config = block.get();
  m_configSets.push_back(std::move(block));
  return GX_OK;
}

HRESULT GXDSSYBModule::ReadConfigParamsRM() {
  GXPtr<IGXContext> context = Context();
  if (!RequestMgr() || !context) return GXE_CF_FAIL;
  for (uint16_t id : {uint16_t{10}, uint16_t{20}}) {
    const uint32_t value = GXDriverReadSetting(context.get(), GX_SYB_SETTINGS_PATH, *GXDriverFindSetting(kSybSettings, id));
    AdminThreadLimit(context.get(), id, value);
  }
  return GX_OK;
}

// Sent at once; kept as the module's value when the manager took it.
void GXDSSYBModule::AdminThreadLimit(IGXContext* context, uint16_t id, uint32_t value) {
  if (m_reqMgr.SendThreadLimit(context, id, value) != GX_OK) return;
  (id == 10 ? m_threadMin : m_threadMax) = value;
}

void GXDSSYBModule::AdminReload() {
  ReadConfigParams();
  ReadConfigParamsRM();
  StartCacheCleaner();
}

HRESULT GXDSSYBModule::StartCacheCleaner() {
  GXPtr<IGXEventMgr> manager = EventMgr();
  return m_cleaner.Start(this, manager.get(), Config().cacheCleanInterval);
}

void GXDSSYBModule::AddDataSourceName(const char* name, const char* description) {
  m_dataSources.Add(name ? name : "", description ? description : "");
}

// --- IGXModuleData --------------------------------------------------------------

HRESULT GXDSSYBModule::CreateQuery(IGXQuery** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  return GXE_CF_FAIL;
}

HRESULT GXDSSYBModule::GetDrivers(IGXValList** out) {
  if (out) *out = nullptr;
  return GX_OK;
}

HRESULT GXDSSYBModule::DriverSupported(unsigned long driver, unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = driver == GX_DA_DRIVER_SYBASE_CTLIB ? 1 : 0;
  return GX_OK;
}

HRESULT GXDSSYBModule::GetDataSources(unsigned long, unsigned long, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = GXCreateValList();
  if (!*out) {
    Log(GXM_SYB_NOVALLIST, 4);
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

// --- Logging --------------------------------------------------------------------

void GXDSSYBModule::CacheLog(int32_t, uint32_t id, uint32_t severity, bool debugOnly, const GXCacheLogArg& arg) {
  if (debugOnly && !Config().cacheDebugMsgs) return;
  const uint32_t messageId = 0x80310000u | id;
  switch (arg.kind) {
    case GXCacheLogArg::Kind::None: Log(messageId, severity); break;
    case GXCacheLogArg::Kind::Number: Log(messageId, severity, arg.number); break;
    case GXCacheLogArg::Kind::Text: Log(messageId, severity, arg.text); break;
  }
}

void GXDSSYBModule::CascadeWaitLog(int32_t, bool noEvent, uint32_t giveUp) {
  if (noEvent) Log(GXM_SYB_NOEVENT, 1);
  else Log(GXM_SYB_WAITING, 1, giveUp, 0);
}

GXCacheItemSizes GXDSSYBModule::CascadeItemSizes(int32_t) const {
  const GXDriverSettings& c = Config();
  return {c.cacheInitSlots, static_cast<int32_t>(c.cacheFreeSlots), c.usersPerDataSource};
}
