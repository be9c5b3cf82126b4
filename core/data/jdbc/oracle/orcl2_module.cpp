#include "orcl2_module.h"

#include <cstring>

#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/msgdb.h"
#include "gx/trans.h"
#include "gx/value.h"
#include "jdbc/common/db_helpers.h"
#include "orcl2_connection.h"

namespace {

// opinit once a process, threaded: connections are made and used from many
// request threads.
void StartClientLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { opinit(1); });
}

}  // namespace

GXORCL2Module::GXORCL2Module()
    : GXModuleBase(kOrcl2ModuleSurface), m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {
  UseAdmin(new (std::nothrow) GXDriverAdmin(kOrcl2AdminSpec, this, Self()));
  auto set = std::make_unique<Settings>();
  GXDriverSettings block;
  GXDriverSettingsDefaults(kOrcl2Settings, &block);
  set->record = GXDadConfigFromSettings(block);
  set->record.RSBufferMaxBuffSize = 0;  // until the first read (65536000 when none is configured)
  set->record.EnableSQLParser = 0;
  Publish(std::move(set));
}

GXORCL2Module::~GXORCL2Module() {
  m_emc.Detach();
  m_cacheReady = nullptr;
  m_cache.reset();
  m_reqMgr.Drop();
}

IUnknown* GXORCL2Module::Face(const GUID& iid) {
  if (iid == IID_IGXError || iid == IID_IGXDBError) return m_error.get();
  if (iid == IID_IGXEventMgrClient) return &m_emc;
  if (iid == IID_IGXMsgDB) return MsgDB();
  if (iid == IID_IGXEventLog) {
    GXPtr<IGXEventLog> log = EventLog();  // the holder keeps it while the module has it
    return log.get();
  }
  return nullptr;
}

HRESULT GXORCL2Module::Start(IGXContext* context) {
  GXUseContext(Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
  if (ReadConfigParams() != GX_OK) return GXE_NOTAVAILABLE;
  m_reqMgr.Make(context, [this] { ReadConfigParamsRM(); });
  StartClientLibrary();
  ConnCache();
  return GX_OK;
}

void GXORCL2Module::Stop() {
  m_reqMgr.Drop();
  std::lock_guard hold(m_cacheMutex);
  if (m_cache) m_cache->ForceAll(0);
}

// --- Settings ---------------------------------------------------------------

void GXORCL2Module::Publish(std::unique_ptr<Settings> set) {
  std::lock_guard hold(m_settingsMutex);
  m_settings = set.get();
  m_settingSets.push_back(std::move(set));
}

HRESULT GXORCL2Module::ReadConfigParams() {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_CF_FAIL;
  auto set = std::make_unique<Settings>();
  GXDriverSettings block;
  GXDriverReadSettings(context.get(), GX_ORCL2_SETTINGS_PATH, kOrcl2Settings, &block, nullptr);
  set->record = GXDadConfigFromSettings(block);
  Publish(std::move(set));
  return GX_OK;
}

HRESULT GXORCL2Module::ReadConfigParamsRM() {
  GXPtr<IGXContext> context = Context();
  if (!RequestMgr() || !context) return GXE_CF_FAIL;
  for (uint16_t id : {uint16_t{10}, uint16_t{20}})
    m_reqMgr.SendThreadLimit(context.get(), id,
                             GXDriverReadSetting(context.get(), GX_ORCL2_SETTINGS_PATH,
                                                 *GXDriverFindSetting(kOrcl2Settings, id)));
  return GX_OK;
}

void GXORCL2Module::AdminReload() {
  ReadConfigParams();
  ReadConfigParamsRM();
  std::lock_guard hold(m_cacheMutex);
  if (m_cache) m_cache->Init();  // the cleaner restarted
}

void GXORCL2Module::AdminGiveUpTime(uint32_t seconds) {
  auto set = std::make_unique<Settings>(*m_settings.load());
  set->record.ConnGiveUpTime = seconds;
  Publish(std::move(set));
}

// --- Cache --------------------------------------------------------------------

GXConnCache* GXORCL2Module::ConnCache() {
  if (GXConnCache* ready = m_cacheReady.load(std::memory_order_acquire)) return ready;
  std::lock_guard hold(m_cacheMutex);
  if (!m_cache) {
    StartClientLibrary();
    GXPtr<IGXEventMgr> events = EventMgr();
    auto cache = std::make_unique<GXConnCache>(Self(), &Config(), events.get(), 0, 0x80290000);
    cache->Init();  // without an event manager it works without its cleaner
    m_cache = std::move(cache);
    m_cacheReady.store(m_cache.get(), std::memory_order_release);
  }
  return m_cache.get();
}

// --- Logging ------------------------------------------------------------------

void GXORCL2Module::LogNonDBError(GXJDBCDataError* error, unsigned long id, unsigned long kind, ...) {
  va_list args;
  va_start(args, kind);
  GXLogNonDBErrorVaArg(EventLog().get(), MsgDB(), error ? error : m_error.get(), id, kind, args);
  va_end(args);
}

void GXORCL2Module::TraceSql(const char* function, const char* sql, const char* extra) {
  if (!Config().SQLDebugMsgs) return;
  char tid[32] = "";
  if (GXPtr<IGXContext> context = Context()) GXGetCurrentTxnTid(context.get(), tid, sizeof tid);
  std::string text = std::string(GXTraceSQLText(sql)).substr(0, 1023);
  std::string line = std::string("TID=") + tid + " SQL=" + text;
  if (extra) line += std::string(", OS=") + GXTraceSQLText(extra);
  GXLogMsgEL(EventLog().get(), MsgDB(), GXM_ORCL2_SQLTRACE, 1, 1, GX_MSGARG_STRING, function, GX_MSGARG_STRING,
             line.c_str(), GX_MSGARG_END);
}

// --- IGXData2Module -------------------------------------------------------------

HRESULT GXORCL2Module::RegisterResource(const char* openString, const char* name, unsigned long threadMode,
                                        unsigned long* driver) {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;
  GXPtr<IGXTxnMgrModule> manager;
  if (HRESULT hr = GXContextGetObject(context.get(), GX_TXNMGR_MODULE_NAME, IID_IGXTxnMgrModule, manager.put_void());
      hr != GX_OK)
    return hr;
  if (!manager) return GXE_NOTAVAILABLE;
  return manager->RegisterResource(openString, name, &xaosw, threadMode, driver);
}

HRESULT GXORCL2Module::GetDataSources(unsigned long, unsigned long, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = GXCreateValList();
  if (*out) return GX_OK;
  LogNonDBError(nullptr, GXM_ORCL2_NOVALLIST, GX_ORCL2_ERROR, GX_MSGARG_END);
  return GXE_OUTOFMEMORY;
}
