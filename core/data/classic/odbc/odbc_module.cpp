/*
 * Runs the driver module: start and stop, settings, loaded libraries, open connections by handle
 * and event log records. Start reads the settings before it loads the libraries, and either step
 * can make it fail. A reload publishes a complete new settings set through an atomic pointer, so
 * readers take no lock. The logging functions and this class call each other: a failed call is
 * logged there, and CheckConnection here finds its connection in m_open and marks the cache entry
 * dead.
 */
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
  // A set of defaults is in place from construction on, so m_config is never null, even before the
  // first Start.
  m_configSets.push_back(std::make_unique<Blocks>());
  for (GXDSODBCConfigBlock& block : *m_configSets.back()) GXDriverSettingsDefaults(kOdbcSettings, &block);
  m_config = m_configSets.back().get();
}

// The order matters. The cleaner works on the cache, so it stops before the cache is cleared, and
// ODBC wants the connections of an environment gone before its handle is freed. A failing free is
// still logged through this module, which is whole while the body runs.
GXDSODBCModule::~GXDSODBCModule() {
  m_emc.Detach();
  m_spc.Detach();
  m_cleaner.Stop();
  m_cache.Clear();
  m_libraries.FreeEnvironments(
      [this](int32_t id) { DSODBCLogError(this, SQL_NULL_HDBC, SQL_NULL_HSTMT, id, "FreeEnv", nullptr); });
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
  // ReadConfigParamsRM gives up while RequestMgr() is empty, so it is handed to Make as a callback
  // and not called ahead of it.
  m_reqMgr.Make(context, [this] { ReadConfigParamsRM(); });
  if (LoadVectorTable() != GX_OK) {
    m_reqMgr.Drop();  // no Stop follows a failed start
    return GXE_NOTAVAILABLE;
  }
  // The results of these last two steps are not checked: the module starts without a parser or a
  // cleaner too.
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
  // The new set is filled before m_config points at it, so a reader sees the old set or the new
  // one, never a half-read mix. Moving the unique_ptr into the vector leaves the blocks at their
  // address, and so does later growth of the vector.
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

// An internal id counts loaded libraries, not table rows, so the row is found by driver id. If the
// library of row 0 did not load and that of row 1 did, internal id 0 is row 1's driver and gets
// row 1's block.
const GXDSODBCConfigBlock& GXDSODBCModule::Config(int32_t id) const {
  const odbc_vector_t* v = Vector(id);
  if (v)
    for (size_t row = 0; row < GX_ODBC_SUPPORTED_DRIVERS.size(); ++row)
      if (GX_ODBC_SUPPORTED_DRIVERS[row].id == v->driverId) return ConfigRow(row);
  return ConfigRow(0);
}

// The settings come first because the cleaner takes its interval from the new set. The libraries
// are not loaded again, so internal ids stay valid.
void GXDSODBCModule::AdminReload() {
  ReadConfigParams();
  ReadConfigParamsRM();
  StartCacheCleaner();
}

HRESULT GXDSODBCModule::ReadConfigParamsRM() {
  GXPtr<IGXContext> context = Context();
  if (!RequestMgr() || !context) return GXE_CF_FAIL;
  // Both limits are read from the context under the first driver's path, not from m_config. The
  // ids 10 and 20 serve twice: to find the setting and to name the limit sent.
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
  GXPtr<IGXContext> context = Context();
  GXDSODBCLibraries::LoadReport report;
  report.openFailed = [&](const std::string& path, uint32_t driverId) {
    // No internal ids exist while the libraries load, so these records go out under -1 and carry
    // the driver id as an argument.
    DSODBCLogNonODBCError(this, -1, GXM_ODBC_NOOPEN, 4, nullptr, GX_MSGARG_STRING, path.c_str(), GX_MSGARG_NUMBER,
                          static_cast<long>(driverId), GX_MSGARG_END);
  };
  report.entryMissing = [&](const char* entry, const std::string& path, bool) {
    DSODBCLogNonODBCError(this, -1, GXM_ODBC_NOENTRY, 4, nullptr, GX_MSGARG_STRING, entry, GX_MSGARG_STRING,
                          path.c_str(), GX_MSGARG_END);
  };
  report.noLibrary = [&](uint32_t driverId) {
    DSODBCLogNonODBCError(this, -1, GXM_ODBC_NOLIBRARY, 2, nullptr, GX_MSGARG_NUMBER, static_cast<long>(driverId),
                          GX_MSGARG_END);
  };
  // One loaded library is enough for the start; only a count of zero fails it.
  if (m_libraries.Load(context.get(), "DAE", GX_ODBC_SUPPORTED_DRIVERS, report) == 0) {
    DSODBCLogNonODBCError(this, -1, GXM_ODBC_NOLOADED, 4, nullptr, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

int32_t GXDSODBCModule::GetInternalDriverId(unsigned long driverId) const { return m_libraries.IndexOf(driverId); }

// The driver id sits above the two low bits of the flags: 14 (binary 1110) gives driver id 3.
void GXDSODBCModule::AsyncLog(unsigned long flags, uint32_t id, const char* call) {
  DSODBCLogNonODBCError(this, GetInternalDriverId(flags >> 2), id, 2, nullptr, GX_MSGARG_STRING, call, GX_MSGARG_END);
}

HRESULT GXDSODBCModule::ValidateODBCEnvironment(int32_t id) { return m_libraries.ValidateEnvironment(id); }

SQLHENV GXDSODBCModule::Environment(int32_t id) const { return m_libraries.Environment(id); }

std::string GXDSODBCModule::DriverName(int32_t id) const { return m_libraries.Name(id); }

HRESULT GXDSODBCModule::LoadSQLParser() {
  // Emptied first, so that the test after GXUseContext tells whether this call bound a parser; an
  // earlier one would hide the failure. A missing parser is logged, yet the result is GX_OK.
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
  // The first block's interval serves the one cache that all drivers share.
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
  return m_libraries.DataSources(driver, out, [this](int32_t id) {
    DSODBCLogNonODBCError(this, id, GXM_ODBC_NOVALLIST, 4, nullptr, GX_MSGARG_END);
  });
}

// --- Connections by handle -------------------------------------------------------

void GXDSODBCModule::Opened(SQLHDBC hdbc, GXDSODBCConn* conn) {
  // The map holds a plain pointer without a reference, so Closed must run before the connection
  // object goes away. A handle value that is used again replaces the old entry.
  std::lock_guard hold(m_openMutex);
  m_open[hdbc] = conn;
}

void GXDSODBCModule::Closed(SQLHDBC hdbc) {
  std::lock_guard hold(m_openMutex);
  m_open.erase(hdbc);
}

// The mark is set under the lock, so Closed cannot remove the entry between the lookup and its
// use. The mutex is not recursive: nothing called from here may enter Opened or Closed. An unknown
// handle is ignored.
void GXDSODBCModule::ConnectionLost(SQLHDBC hdbc) {
  std::lock_guard hold(m_openMutex);
  if (auto it = m_open.find(hdbc); it != m_open.end()) it->second->CacheEntry().MarkDead();
}

// Call this only after the diagnostic has been read, as DSODBCLogError does: a further ODBC call
// on the handle clears the diagnostics kept there.
void GXDSODBCModule::CheckConnection(int32_t driver, SQLHDBC hdbc, const char* sqlstate) {
  if (GXIsConnectionLost(sqlstate)) return ConnectionLost(hdbc);
  const odbc_vector_t* v = Vector(driver);
  if (!v || !v->SQLGetConnectAttr) return;
  // Starts as "alive", so a driver that answers success without writing the value does not cost a
  // good connection.
  SQLUINTEGER dead = SQL_CD_FALSE;
  if (v->SQLGetConnectAttr(hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr) == SQL_SUCCESS &&
      dead == SQL_CD_TRUE)
    ConnectionLost(hdbc);
}

HRESULT GXDSODBCModule::InitDataSources(int32_t id) {
  const odbc_vector_t* v = Vector(id);
  if (!v || ValidateODBCEnvironment(id) != GX_OK) return GXE_CF_FAIL;
  if (!v->SQLDataSources) return GX_OK;
  // The first return that GXOdbcOk rejects ends the loop, and the names added up to then stay. The
  // result is GX_OK however the loop ended.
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

// The caller owns the returned buffer and frees it with delete[]; null means no text could be
// made.
char* GXDSODBCModule::MessageText(uint32_t id, uint32_t severity, va_list args) {
  return GXGetLogMsgVaArg(MsgDB(), id, severity, 0, args);
}

void GXDSODBCModule::CacheLog(int32_t driver, uint32_t id, uint32_t severity, bool debugOnly,
                              const GXCacheLogArg& arg) {
  if (debugOnly && !Config(driver).cacheDebugMsgs) return;
  // The cache passes only the low part of the id: 0x1A becomes 0x801B001A.
  const uint32_t messageId = 0x801B0000u | id;
  // Variadic arguments carry no types, so each kind needs its own call, with a tag that matches
  // the value behind it.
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

