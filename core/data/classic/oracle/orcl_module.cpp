#include "orcl_module.h"

#include <mutex>

#include "gx/context_functions.h"
#include "gx/log_args.h"
#include "gx/value.h"
#include "oci7.h"

namespace {
std::once_flag g_opinit;
}  // namespace

GXDSORCLModule::GXDSORCLModule() : GXModuleBase(kOrclModuleSurface), m_clock(GXSteadyClock()) {
  UseAdmin(new (std::nothrow) GXDriverAdmin(kOrclAdminSpec, this, Self()));
  m_configSets.push_back(std::make_unique<GXDriverSettings>());
  GXDriverSettingsDefaults(kOrclSettings, m_configSets.back().get());
  m_config = m_configSets.back().get();
}

GXDSORCLModule::~GXDSORCLModule() {
  m_emc.Detach();
  m_cleaner.Stop();
  m_cache.Clear();
  m_reqMgr.Drop();
}

IUnknown* GXDSORCLModule::Face(const GUID& iid) {
  if (iid == IID_IGXError) return Error();
  if (iid == IID_IGXEventMgrClient) return &m_emc;
  if (iid == IID_IGXAsyncDAEOp) return &m_async;
  return nullptr;
}

HRESULT GXDSORCLModule::Start(IGXContext* context) {
  GXUseContext(Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
  if (ReadConfigParams() != GX_OK) return GXE_NOTAVAILABLE;
  m_reqMgr.Make(context, [this] { ReadConfigParamsRM(); });
  std::call_once(g_opinit, [] { opinit(1); });  // threaded; once a process
  StartCacheCleaner();
  return GX_OK;
}

void GXDSORCLModule::Stop() { m_reqMgr.Drop(); }

// --- Settings -------------------------------------------------------------------

HRESULT GXDSORCLModule::ReadConfigParams() {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_CF_FAIL;
  auto block = std::make_unique<GXDriverSettings>();
  GXDriverReadSettings(context.get(), GX_ORCL_SETTINGS_PATH, kOrclSettings, block.get());
  m_config = block.get();
  m_configSets.push_back(std::move(block));
  return GX_OK;
}

HRESULT GXDSORCLModule::ReadConfigParamsRM() {
  GXPtr<IGXContext> context = Context();
  if (!RequestMgr() || !context) return GXE_CF_FAIL;
  for (uint16_t id : {uint16_t{10}, uint16_t{20}}) {
    const uint32_t value = GXDriverReadSetting(context.get(), GX_ORCL_SETTINGS_PATH, *GXDriverFindSetting(kOrclSettings, id));
    AdminThreadLimit(context.get(), id, value);
  }
  return GX_OK;
}

// Sent at once; kept as the module's value when the manager took it.
void GXDSORCLModule::AdminThreadLimit(IGXContext* context, uint16_t id, uint32_t value) {
  if (m_reqMgr.SendThreadLimit(context, id, value) != GX_OK) return;
  (id == 10 ? m_threadMin : m_threadMax) = value;
}

void GXDSORCLModule::AdminReload() {
  ReadConfigParams();
  ReadConfigParamsRM();
  StartCacheCleaner();
}

HRESULT GXDSORCLModule::StartCacheCleaner() {
  GXPtr<IGXEventMgr> manager = EventMgr();
  return m_cleaner.Start(this, manager.get(), Config().cacheCleanInterval);
}

void GXDSORCLModule::AddDataSourceName(const char* name, const char* description) {
  m_dataSources.Add(name ? name : "", description ? description : "");
}

// --- IGXModuleData --------------------------------------------------------------

HRESULT GXDSORCLModule::CreateQuery(IGXQuery** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  return GXE_CF_FAIL;
}

HRESULT GXDSORCLModule::GetDrivers(IGXValList** out) {
  if (out) *out = nullptr;
  return GX_OK;
}

HRESULT GXDSORCLModule::DriverSupported(unsigned long driver, unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = driver == GX_DA_DRIVER_ORACLE_OCI ? 1 : 0;
  return GX_OK;
}

HRESULT GXDSORCLModule::GetDataSources(unsigned long, unsigned long, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = GXCreateValList();
  if (!*out) {
    GXLogMsg(EventLog().get(), MsgDB(), GXM_ORCL_NOVALLIST, 4, 1);
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

// --- Logging --------------------------------------------------------------------

void GXDSORCLModule::LogRecord(uint32_t id, const char* text) {
  if (text) GXLogMsg(EventLog().get(), MsgDB(), id, 2, 1, text);
  else GXLogMsg(EventLog().get(), MsgDB(), id, 2, 1);
}

void GXDSORCLModule::CacheLog(int32_t, uint32_t id, uint32_t severity, bool debugOnly, const GXCacheLogArg& arg) {
  if (debugOnly && !Config().cacheDebugMsgs) return;
  const uint32_t messageId = 0x80290000u | id;
  switch (arg.kind) {
    case GXCacheLogArg::Kind::None: GXLogMsg(EventLog().get(), MsgDB(), messageId, severity, 1); break;
    case GXCacheLogArg::Kind::Number: GXLogMsg(EventLog().get(), MsgDB(), messageId, severity, 1, arg.number); break;
    case GXCacheLogArg::Kind::Text: GXLogMsg(EventLog().get(), MsgDB(), messageId, severity, 1, arg.text); break;
  }
}

void GXDSORCLModule::CascadeWaitLog(int32_t, bool noEvent, uint32_t giveUp) {
  if (noEvent) GXLogMsg(EventLog().get(), MsgDB(), GXM_ORCL_NOEVENT, 1, 1);
  else GXLogMsg(EventLog().get(), MsgDB(), GXM_ORCL_WAITING, 1, 1, giveUp, 0);
}

GXCacheItemSizes GXDSORCLModule::CascadeItemSizes(int32_t) const {
  const GXDriverSettings& c = Config();
  return {c.cacheInitSlots, static_cast<int32_t>(c.cacheFreeSlots), c.usersPerDataSource};
}
