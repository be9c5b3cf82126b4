#include "odbc2_module.h"

#include <cstring>

#include "gx/context_functions.h"
#include "gx/gds.h"
#include "gx/msgdb.h"
#include "odbc2_connection.h"
#include "odbc2_error.h"
#include "odbc2_pg_switch.h"

namespace {

// A record of the family from a block the kit's reader filled.
// (the family's EnableSQLParser: the table has no such row).
dad_config_params ToDadConfig(const GXDriverSettings& b) {
  dad_config_params p = GXDadConfigFromSettings(b);
  p.EnableSQLParser = GXDadConfigDefaults().EnableSQLParser;
  return p;
}

}  // namespace

GXODBC2Module::GXODBC2Module()
    : GXJDBCModule(kOdbc2ModuleSurface, kOdbc2ModuleSpec), m_mssqlSwitch(&gxodbc2_pg_switch) {
  auto set = std::make_unique<Settings>();
  GXDriverSettings block;
  GXDriverSettingsDefaults(kOdbc2Settings, &block);
  for (dad_config_params& record : set->records) record = ToDadConfig(block);
  set->cacheMaxGlobConn = kOdbc2CacheMaxGlobConn.defaultValue;
  m_settings = set.get();
  m_settingSets.push_back(std::move(set));
}

GXODBC2Module::~GXODBC2Module() {
  GXODBC2PgSwitchDetach(this);
  Shutdown();
  SetSQLParser(nullptr);
  m_cache.reset();
  m_libraries.FreeEnvironments(
      [this](int32_t index) { DSODBCLogError(this, SQL_NULL_HDBC, SQL_NULL_HSTMT, index, "FreeEnv", nullptr); });
}

HRESULT GXODBC2Module::StartClient(IGXContext*) {
  if (LoadVectorTable() != GX_OK) {
    DropRequestMgr();  // no Stop follows a failed start
    return GXE_NOTAVAILABLE;
  }
  LoadSQLParser();
  return GX_OK;
}

void GXODBC2Module::Stop() {
  GXJDBCModule::Stop();
  // Free cached connections hold the module: they are closed, so that the
  // module can go when its last user lets it go.
  {
    std::lock_guard hold(m_cacheMutex);
    if (m_cache) m_cache->ForceAll(0);
  }
  // So do the branches' connections and the switch's control connections.
  std::vector<GXPtr<GXODBC2Connection>> global;
  {
    std::lock_guard hold(m_globalMutex);
    for (GlobalEntry& entry : m_global)
      if (entry.conn) global.push_back(TakeGlobal(&entry));
    for (auto& [rmid, idle] : m_idleGlobal)
      for (GXPtr<GXODBC2Connection>& conn : idle) global.push_back(std::move(conn));
    m_idleGlobal.clear();
  }
  GXODBC2PgSwitchDetach(this);
}

// --- Settings ---------------------------------------------------------------

HRESULT GXODBC2Module::ReadConfigParams() {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_CF_FAIL;
  auto set = std::make_unique<Settings>();
  for (size_t row = 0; row < GX_ODBC2_SUPPORTED_DRIVERS.size(); ++row) {
    GXDriverSettings block;
    GXDriverReadSettings(context.get(), kOdbc2SettingPaths[row], kOdbc2Settings, &block, nullptr);
    set->records[row] = ToDadConfig(block);
  }
  // One value for the module, read where the module-wide values are.
  set->cacheMaxGlobConn = GXDriverReadSetting(context.get(), kOdbc2SettingPaths[0], kOdbc2CacheMaxGlobConn);
  std::lock_guard hold(m_settingsMutex);
  m_settings = set.get();
  m_settingSets.push_back(std::move(set));
  return GX_OK;
}

void GXODBC2Module::AdminReload() {
  ReadConfigParams();
  ReadConfigParamsRM();
}

const dad_config_params& GXODBC2Module::ConfigRow(size_t row) const {
  return m_settings.load()->records[row < GX_ODBC2_SUPPORTED_DRIVERS.size() ? row : 0];
}

const dad_config_params& GXODBC2Module::Config(long driverIndex) const {
  if (const odbc2_vector_t* v = Vector(driverIndex))
    for (size_t row = 0; row < GX_ODBC2_SUPPORTED_DRIVERS.size(); ++row)
      if (GX_ODBC2_SUPPORTED_DRIVERS[row].id == v->driverId) return ConfigRow(row);
  return ConfigRow(0);
}

// --- Libraries --------------------------------------------------------------

HRESULT GXODBC2Module::LoadVectorTable() {
  GXPtr<IGXContext> context = Context();
  GXODBC2Libraries::LoadReport report;
  report.openFailed = [&](const std::string& path, uint32_t driverId) {
    LogNonDBError(nullptr, GXM_ODBC2_NOOPEN, GX_ODBC2_ERROR, GX_MSGARG_STRING, path.c_str(), GX_MSGARG_NUMBER,
                  static_cast<long>(driverId), GX_MSGARG_END);
  };
  report.entryMissing = [&](const char* entry, const std::string& path, bool refused) {
    LogNonDBError(nullptr, GXM_ODBC2_NOENTRY, refused ? GX_ODBC2_ERROR : GX_ODBC2_WARNING, GX_MSGARG_STRING, entry,
                  GX_MSGARG_STRING, path.c_str(), GX_MSGARG_END);
  };
  report.noLibrary = [&](uint32_t driverId) {
    LogNonDBError(nullptr, GXM_ODBC2_NOLIBRARY, GX_ODBC2_WARNING, GX_MSGARG_NUMBER, static_cast<long>(driverId),
                  GX_MSGARG_END);
  };
  // The DB2 CLI library brings its XA switch; the load goes on without it.
  std::function<void(uint32_t, GXOdbcResolver&)> before = [&](uint32_t driverId, GXOdbcResolver& library) {
    if (driverId != GX_JDBC_DRIVER_DB2_CLI) return;
    m_db2Switch = static_cast<xa_switch_t*>(library.Symbol("db2xa_switch"));
    if (!m_db2Switch)
      LogNonDBError(nullptr, GXM_ODBC2_NOENTRY, GX_ODBC2_ERROR, GX_MSGARG_STRING, "xa_switch_t", GX_MSGARG_STRING,
                    library.Path().c_str(), GX_MSGARG_END);
  };
  if (m_libraries.Load(context.get(), kOdbc2Root, GX_ODBC2_SUPPORTED_DRIVERS, report, before) == 0) {
    LogNonDBError(nullptr, GXM_ODBC2_NOLOADED, GX_ODBC2_ERROR, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

HRESULT GXODBC2Module::LoadSQLParser() {
  SetSQLParser(nullptr);
  GXPtr<IGXContext> context = Context();
  if (!context) {
    LogNonDBError(nullptr, GXM_ODBC2_NOCONTEXT, GX_ODBC2_WARNING, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  GXUseContext(Self(), context.get(), GX_SQLPARSER_NAME, &IID_IGXSQLParserClient);
  if (!SQLParser()) LogNonDBError(nullptr, GXM_ODBC2_NOPARSER, GX_ODBC2_WARNING, GX_MSGARG_END);
  return GX_OK;
}

// --- Cache --------------------------------------------------------------------

GXConnCache* GXODBC2Module::ConnCache(long driverIndex) {
  std::lock_guard hold(m_cacheMutex);
  if (!m_cache) {
    GXPtr<IGXEventMgr> events = EventMgr();
    auto cache = std::make_unique<GXConnCache>(Self(), &Config(driverIndex), events.get(), driverIndex, 0x801B0000);
    cache->Init();  // without an event manager it works without its cleaner
    m_cache = std::move(cache);
  }
  return m_cache.get();
}

void GXODBC2Module::MarkConnectionDead(const GXODBC2Login& login, long driverIndex) {
  GXConnCache* cache;
  {
    std::lock_guard hold(m_cacheMutex);
    cache = m_cache.get();
  }
  if (cache) cache->SetConnectionDead(login.key.c_str(), login.user.c_str(), login.password.c_str(), driverIndex, 1);
}

// --- IGXData2Module -----------------------------------------------------------

long GXODBC2Module::LoadedIndexOf(unsigned long driver) {
  const long index = GetInternalDriverId(driver);
  if (index < 0)
    LogNonDBError(nullptr, GXM_ODBC2_NODRIVER, GX_ODBC2_ERROR, GX_MSGARG_NUMBER, static_cast<long>(driver),
                  GX_MSGARG_END);
  return index;
}

HRESULT GXODBC2Module::GetDataSources(unsigned long, unsigned long driver, IGXValList** out) {
  return m_libraries.DataSources(driver, out, [this](int32_t) {
    LogNonDBError(nullptr, GXM_ODBC2_NOVALLIST, GX_ODBC2_WARNING, GX_MSGARG_END);
  });
}

HRESULT GXODBC2Module::DriverSupported(unsigned long driver, unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = driver == GX_JDBC_DRIVER_ODBC ? 1 : 0;
  return GX_OK;
}
