#include "odbc_module.h"

#include <cstdio>
#include <cstring>

#include "driver_kit/conn_health.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/context_functions.h"
#include "gx/gds.h"
#include "gx/log_args.h"
#include "gx/reqmgr.h"
#include "gx/value.h"
#include "odbc_conn.h"

GXDSODBCModule::GXDSODBCModule()
    : GXModuleBase(kOdbcModuleSurface), m_clock(GXSteadyClock()) {
  UseAdmin(new (std::nothrow) GXDriverAdmin(kOdbcAdminSpec, this, Self()));
  m_configSets.push_back(std::make_unique<Blocks>());
  for (GXDSODBCConfigBlock& block : *m_configSets.back()) GXDriverSettingsDefaults(kOdbcSettings, &block);
  m_config = m_configSets.back().get();
}

GXDSODBCModule::~GXDSODBCModule() {
  m_emc.Detach();
  m_spc.Detach();
  m_cleaner.Stop();
  m_cache.Clear();
  for (size_t id = 0; id < m_environments.size(); ++id) {
    if (!m_environments[id]) continue;
    if (m_vectors[id]->SQLFreeEnv(m_environments[id]) != SQL_SUCCESS)
      DSODBCLogError(this, SQL_NULL_HDBC, SQL_NULL_HSTMT, static_cast<int32_t>(id), "FreeEnv", nullptr);
  }
  m_reqMgr.Drop();
}

IUnknown* GXDSODBCModule::Face(const GUID& iid) {
  if (iid == IID_IGXError) return Error();
  if (iid == IID_IGXEventMgrClient) return &m_emc;
  if (iid == IID_IGXSQLParserClient) return &m_spc;
  if (iid == IID_IGXAsyncDAEOp) return &m_async;
  return nullptr;
}

HRESULT GXDSODBCModule::Start(IGXContext* context) {
  GXUseContext(Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
  if (ReadConfigParams() != GX_OK) return GXE_NOTAVAILABLE;
  m_reqMgr.Make(context, [this] { ReadConfigParamsRM(); });
  if (LoadVectorTable() != GX_OK) {
    m_reqMgr.Drop();  // no Stop follows a failed start
    return GXE_NOTAVAILABLE;
  }
  {
    std::lock_guard hold(m_envMutex);
    m_environments.assign(m_vectors.size(), SQL_NULL_HENV);
  }
  LoadSQLParser();
  StartCacheCleaner();
  return GX_OK;
}

void GXDSODBCModule::Stop() {
  // Operations queued before go on running on the manager's threads, which
  // hold it; nothing there needs the context.
  m_reqMgr.Drop();
}

// --- Settings ---------------------------------------------------------------

HRESULT GXDSODBCModule::ReadConfigParams() {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_CF_FAIL;
  auto set = std::make_unique<Blocks>();
  for (size_t row = 0; row < GX_ODBC_SUPPORTED_DRIVERS.size(); ++row)
    GXDriverReadSettings(context.get(), kOdbcSettingPaths[row], kOdbcSettings, &(*set)[row]);
  m_config = set.get();
  m_configSets.push_back(std::move(set));
  return GX_OK;
}

const GXDSODBCConfigBlock& GXDSODBCModule::ConfigRow(size_t row) const {
  return (*m_config.load())[row < GX_ODBC_SUPPORTED_DRIVERS.size() ? row : 0];
}

const GXDSODBCConfigBlock& GXDSODBCModule::Config(int32_t id) const {
  const odbc_vector_t* v = Vector(id);
  if (v)
    for (size_t row = 0; row < GX_ODBC_SUPPORTED_DRIVERS.size(); ++row)
      if (GX_ODBC_SUPPORTED_DRIVERS[row].id == v->driverId) return ConfigRow(row);
  return ConfigRow(0);
}

void GXDSODBCModule::AdminReload() {
  ReadConfigParams();
  ReadConfigParamsRM();
  StartCacheCleaner();
}

HRESULT GXDSODBCModule::ReadConfigParamsRM() {
  GXPtr<IGXContext> context = Context();
  if (!RequestMgr() || !context) return GXE_CF_FAIL;
  const uint32_t min = GXDriverReadSetting(context.get(), kOdbcSettingPaths[0], *GXDriverFindSetting(kOdbcSettings, 10));
  const uint32_t max = GXDriverReadSetting(context.get(), kOdbcSettingPaths[0], *GXDriverFindSetting(kOdbcSettings, 20));
  SendThreadLimit(context.get(), 10, min);
  SendThreadLimit(context.get(), 20, max);
  return GX_OK;
}

void GXDSODBCModule::SendThreadLimit(IGXContext* context, uint16_t id, uint32_t value) {
  m_reqMgr.SendThreadLimit(context, id, value);
}

// --- Libraries --------------------------------------------------------------

HRESULT GXDSODBCModule::LoadVectorTable() {
  if (!m_vectors.empty()) return GX_OK;  // a library once loaded stays loaded
  GXPtr<IGXContext> context = Context();
  const GXOdbcLoadReport report{
      [&](const std::string& path, uint32_t driverId) {
        DSODBCLogNonODBCError(this, -1, GXM_ODBC_NOOPEN, 4, nullptr, GX_MSGARG_STRING, path.c_str(),
                              GX_MSGARG_NUMBER, static_cast<long>(driverId), GX_MSGARG_END);
      },
      [&](const char* entry, const std::string& path) {
        DSODBCLogNonODBCError(this, -1, GXM_ODBC_NOENTRY, 4, nullptr, GX_MSGARG_STRING, entry, GX_MSGARG_STRING,
                              path.c_str(), GX_MSGARG_END);
      }};
  for (const GXDSODBCSupportedDriver& driver : GX_ODBC_SUPPORTED_DRIVERS) {
    char key[64];
    std::snprintf(key, sizeof key, "DAE\\DRIVERS\\%u", driver.id);
    char path[256] = "";
    GXGDSCurrentGetString(context.get(), key, "LIBRARY", path, sizeof path, nullptr);
    if (!path[0]) {
      DSODBCLogNonODBCError(this, -1, GXM_ODBC_NOLIBRARY, 2, nullptr, GX_MSGARG_NUMBER,
                            static_cast<long>(driver.id), GX_MSGARG_END);
      continue;
    }
    std::unique_ptr<odbc_vector_t> record = LoadODBCLibrary(driver.id, path, report);
    if (!record) continue;
    char name[256] = "";
    GXGDSCurrentGetString(context.get(), key, "NAME", name, sizeof name, nullptr);
    record->name = name;
    m_vectors.push_back(std::move(record));
  }
  if (m_vectors.empty()) {
    DSODBCLogNonODBCError(this, -1, GXM_ODBC_NOLOADED, 4, nullptr, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

int32_t GXDSODBCModule::GetInternalDriverId(unsigned long driverId) const {
  for (size_t i = 0; i < m_vectors.size(); ++i)
    if (m_vectors[i]->driverId == driverId) return static_cast<int32_t>(i);
  return -1;
}

void GXDSODBCModule::AsyncLog(unsigned long flags, uint32_t id, const char* call) {
  DSODBCLogNonODBCError(this, GetInternalDriverId(flags >> 2), id, 2, nullptr, GX_MSGARG_STRING, call, GX_MSGARG_END);
}

HRESULT GXDSODBCModule::ValidateODBCEnvironment(int32_t id) {
  const odbc_vector_t* v = Vector(id);
  if (!v) return GXE_ODBC_NOENV;
  std::lock_guard hold(m_envMutex);
  if (m_environments[id]) return GX_OK;
  SQLHENV env = SQL_NULL_HENV;
  if (v->SQLAllocEnv(&env) != SQL_SUCCESS) return GXE_ODBC_NOENV;
  m_environments[id] = env;
  return GX_OK;
}

SQLHENV GXDSODBCModule::Environment(int32_t id) const {
  std::lock_guard hold(m_envMutex);
  return id >= 0 && static_cast<size_t>(id) < m_environments.size() ? m_environments[id] : SQL_NULL_HENV;
}

std::string GXDSODBCModule::DriverName(int32_t id) const {
  const odbc_vector_t* v = Vector(id);
  return v ? v->name : std::string("ODBC");
}

HRESULT GXDSODBCModule::LoadSQLParser() {
  m_parser.Set(nullptr);
  GXPtr<IGXContext> context = Context();
  if (!context) {
    DSODBCLogNonODBCError(this, -1, GXM_ODBC_NOCONTEXT, 2, nullptr, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  GXUseContext(Self(), context.get(), GX_SQLPARSER_NAME, &IID_IGXSQLParserClient);
  if (!m_parser.Get()) DSODBCLogNonODBCError(this, -1, GXM_ODBC_NOPARSER, 2, nullptr, GX_MSGARG_END);
  return GX_OK;
}

HRESULT GXDSODBCModule::StartCacheCleaner() {
  GXPtr<IGXEventMgr> manager = EventMgr();
  return m_cleaner.Start(this, manager.get(), ConfigRow(0).cacheCleanInterval);
}

// --- IGXModuleData ------------------------------------------------------------

HRESULT GXDSODBCModule::CreateQuery(IGXQuery** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  return GXE_CF_FAIL;  // queries are the front end's
}

HRESULT GXDSODBCModule::GetDrivers(IGXValList** out) {
  if (out) *out = nullptr;
  return GX_OK;
}

HRESULT GXDSODBCModule::DriverSupported(unsigned long driver, unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = driver == GX_DA_DRIVER_ODBC ? 1 : 0;
  return GX_OK;
}

HRESULT GXDSODBCModule::GetDataSources(unsigned long, unsigned long driver, IGXValList** out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = nullptr;
  const int32_t id = GetInternalDriverId(driver);
  if (id < 0 || ValidateODBCEnvironment(id) != GX_OK) return GXE_NOTAVAILABLE;
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) {
    DSODBCLogNonODBCError(this, id, GXM_ODBC_NOVALLIST, 4, nullptr, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  const odbc_vector_t* v = Vector(id);
  if (!v->SQLDataSources) return GXE_NOTAVAILABLE;
  SQLRETURN rc = SQL_SUCCESS;
  for (int n = 1;; ++n) {
    SQLCHAR name[33] = "";
    SQLCHAR description[256] = "";
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    rc = v->SQLDataSources(Environment(id), n == 1 ? SQL_FETCH_FIRST : SQL_FETCH_NEXT, name, sizeof name,
                           &nameLength, description, sizeof description, &descriptionLength);
    if (rc != SQL_SUCCESS) break;
    if (nameLength != 0) {
      name[sizeof name - 1] = 0;
      GXSetValListString(list.get(), std::to_string(n).c_str(), reinterpret_cast<char*>(name));
    }
  }
  if (rc != SQL_NO_DATA && rc != SQL_SUCCESS_WITH_INFO) return GXE_CF_FAIL;
  *out = list.detach();
  return GX_OK;
}

// --- Connections by handle -------------------------------------------------------

void GXDSODBCModule::Opened(SQLHDBC hdbc, GXDSODBCConn* conn) {
  std::lock_guard hold(m_openMutex);
  m_open[hdbc] = conn;
}

void GXDSODBCModule::Closed(SQLHDBC hdbc) {
  std::lock_guard hold(m_openMutex);
  m_open.erase(hdbc);
}

void GXDSODBCModule::ConnectionLost(SQLHDBC hdbc) {
  std::lock_guard hold(m_openMutex);
  if (auto it = m_open.find(hdbc); it != m_open.end()) it->second->CacheEntry().MarkDead();
}

void GXDSODBCModule::CheckConnection(int32_t driver, SQLHDBC hdbc, const char* sqlstate) {
  if (GXIsConnectionLost(sqlstate)) return ConnectionLost(hdbc);
  const odbc_vector_t* v = Vector(driver);
  if (!v || !v->SQLGetConnectAttr) return;
  SQLUINTEGER dead = SQL_CD_FALSE;
  if (v->SQLGetConnectAttr(hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr) == SQL_SUCCESS &&
      dead == SQL_CD_TRUE)
    ConnectionLost(hdbc);
}

HRESULT GXDSODBCModule::InitDataSources(int32_t id) {
  const odbc_vector_t* v = Vector(id);
  if (!v || ValidateODBCEnvironment(id) != GX_OK) return GXE_CF_FAIL;
  if (!v->SQLDataSources) return GX_OK;
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
    SQLCHAR name[100] = "", description[200] = "";
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    if (!GXOdbcOk(v->SQLDataSources(Environment(id), direction, name, sizeof name, &nameLength, description,
                                    sizeof description, &descriptionLength)))
      break;
    name[sizeof name - 1] = description[sizeof description - 1] = 0;
    AddDataSourceName(reinterpret_cast<char*>(name), reinterpret_cast<char*>(description));
  }
  return GX_OK;
}

void GXDSODBCModule::AddDataSourceName(const char* name, const char* description) {
  m_dataSources.Add(name ? name : "", description ? description : "");
}

// --- Logging ----------------------------------------------------------------

void GXDSODBCModule::LogRecord(int32_t driver, uint32_t severity, const std::string& text) {
  GXLogMsg(EventLog().get(), MsgDB(), GXM_ODBC_RECORD, severity, 0, DriverName(driver), "002", text);
}

void GXDSODBCModule::LogNoDiagnostic(int32_t driver) {
  GXLogMsg(EventLog().get(), MsgDB(), GXM_ODBC_NODIAG, 2, 0, DriverName(driver), "001");
}

char* GXDSODBCModule::MessageText(uint32_t id, uint32_t severity, va_list args) {
  return GXGetLogMsgVaArg(MsgDB(), id, severity, 0, args);
}

void GXDSODBCModule::CacheLog(int32_t driver, uint32_t id, uint32_t severity, bool debugOnly,
                              const GXCacheLogArg& arg) {
  if (debugOnly && !Config(driver).cacheDebugMsgs) return;
  const uint32_t messageId = 0x801B0000u | id;
  switch (arg.kind) {
    case GXCacheLogArg::Kind::None:
      DSODBCLogNonODBCError(this, driver, messageId, severity, nullptr, GX_MSGARG_END);
      break;
    case GXCacheLogArg::Kind::Number:
      DSODBCLogNonODBCError(this, driver, messageId, severity, nullptr, GX_MSGARG_NUMBER, arg.number, GX_MSGARG_END);
      break;
    case GXCacheLogArg::Kind::Text:
      DSODBCLogNonODBCError(this, driver, messageId, severity, nullptr, GX_MSGARG_STRING, arg.text, GX_MSGARG_END);
      break;
  }
}

