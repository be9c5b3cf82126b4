// GXODBC2Module: the JDBC-style driver over ODBC 2 driver managers and the
// CLI libraries of Informix and DB2 (libodbcjdbc). One module serves the
// three driver ids of the family (odbc2_config.h). Its first Init registers
// it as "IID_IGXData2Module_ODBC", reads one settings record per served
// driver, makes its own request manager and sends it the thread limits,
// loads the configured library of each driver (DAE2\DRIVERS\<id> LIBRARY)
// with every entry point resolved by name (the DB2 library's XA switch
// too), and binds the SQL parser.
//
// A loaded library's index ("driver index") is its place among the
// libraries that loaded; each has one ODBC environment, made on first use.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "driver_kit/trans_table.h"
#include "gx/data2.h"
#include "jdbc/common/jdbc_module.h"
#include "jdbc/common/conn_cache.h"
#include "jdbc/common/dad_config.h"
#include "odbc2_api.h"
#include "odbc2_config.h"
#include "xa.h"

inline constexpr GXModuleName kOdbc2ModuleNames[] = {
    {GX_DATA2_MODULE_ODBC_NAME, &IID_IGXData2Module},
};
inline constexpr GXModuleSurface kOdbc2ModuleSurface = GXJDBCModuleSurface(kOdbc2ModuleNames, "gxodbc", kOdbc2Settings);

// Message ids of the module (the connection cache's are the kit's).
enum : uint32_t {
  GXM_ODBC2_NODIAG = 0x801B0001,
  GXM_ODBC2_RECORD = 0x801B0002,
  GXM_ODBC2_NOVALLIST = 0x801B001A,
  GXM_ODBC2_CONNECTFAILED = 0x801B001B,
  GXM_ODBC2_BADPROPERTIES = 0x801B001E,
  GXM_ODBC2_NOBRANCH = 0x801B00E4,
  GXM_ODBC2_SECONDCONN = 0x801B0059,
  GXM_ODBC2_COORDREFUSED = 0x801B005A,
  GXM_ODBC2_ABANDONED = 0x801B005E,
  GXM_ODBC2_NOCONTEXT = 0x801B004E,
  GXM_ODBC2_NOENTRY = 0x801B004F,
  GXM_ODBC2_NOLIBRARY = 0x801B0050,
  GXM_ODBC2_NOLOADED = 0x801B0051,
  GXM_ODBC2_NODRIVER = 0x801B0052,
  GXM_ODBC2_NOOPEN = 0x801B0053,
  GXM_ODBC2_NOPARSER = 0x801B0054,
  GXM_ODBC2_NULLARGUMENT = 0x801B00CA,
  GXM_ODBC2_BADDIRECTION = 0x801B00D6,
  GXM_ODBC2_BADFETCHSIZE = 0x801B00D7,
};

// The kinds of GXLogNonDBError: 1 a warning, 2 an error.
enum : unsigned long { GX_ODBC2_WARNING = 1, GX_ODBC2_ERROR = 2 };

// A connection's login: the cache's key ("<DSN>/<DB>") with its user and
// password, as a failure that lost the connection marks its entry dead.
struct GXODBC2Login {
  std::string key;
  std::string user;
  std::string password;
};

class GXODBC2Connection;

// The thread limits are read where the module-wide values are.
inline constexpr GXJDBCModuleSpec kOdbc2ModuleSpec{kOdbc2AdminSpec, kOdbc2Settings, kOdbc2SettingPaths[0], 0x801B0000,
                                                   true};

class GXODBC2Module final : public GXJDBCModule {
 public:
  GXODBC2Module();

  // The first Init answers the start's result (GXE_NOTAVAILABLE when no library
  // loaded); later ones only count.
  HRESULT Init(IGXObject* argument) override {
    const bool first = InitCount() == 0;
    GXJDBCModule::Init(argument);
    return first ? StartResult() : GX_OK;
  }

  // IGXData2Module.
  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties, IGXDBConnection** out) override;
  HRESULT RegisterResource(const char* openString, const char* name, unsigned long threadMode,
                           unsigned long* driver) override;
  HRESULT CreateGblConn(unsigned long flags, unsigned long driver, IGXValList* properties, const char* resource,
                        IGXDBConnection** out) override;
  // The data source names the library of `driver` lists (the kit's
  // GXOdbcLibrarySet::DataSources).
  HRESULT GetDataSources(unsigned long flags, unsigned long driver, IGXValList** out) override;
  HRESULT TxnCompletion(unsigned long tid) override;

  // 1 for driver id 1, 0 for any other (128 and 256 included).
  HRESULT DriverSupported(unsigned long driver, unsigned long* out);

  // Settings and libraries.
  HRESULT ReadConfigParams() override;
  HRESULT LoadVectorTable();
  HRESULT LoadSQLParser();

  // The record of served-driver row `row` (the first for an unknown row),
  // and of a loaded library (by its driver id; the first for -1).
  const dad_config_params& ConfigRow(size_t row) const;
  const dad_config_params& Config(long driverIndex) const;
  uint32_t CacheMaxGlobConn() const { return m_settings.load()->cacheMaxGlobConn; }

  // Loaded libraries.
  long GetInternalDriverId(unsigned long driverId) const { return m_libraries.IndexOf(driverId); }
  // The same, with the unknown driver logged (0x801B0052).
  long LoadedIndexOf(unsigned long driverId);
  long LoadedDriverCount() const { return m_libraries.Count(); }
  const odbc2_vector_t* Vector(long driverIndex) const { return m_libraries.At(static_cast<int32_t>(driverIndex)); }
  // 0, or 0x8024000F when the library's environment cannot be made.
  HRESULT ValidateODBCEnvironment(long driverIndex) {
    return m_libraries.ValidateEnvironment(static_cast<int32_t>(driverIndex));
  }
  SQLHENV Environment(long driverIndex) const { return m_libraries.Environment(static_cast<int32_t>(driverIndex)); }
  // The configured NAME of a loaded library, "ODBC" for -1.
  std::string DriverName(long driverIndex) const { return m_libraries.Name(static_cast<int32_t>(driverIndex)); }
  // The DB2 CLI library's XA switch ("db2xa_switch"); null when it has none.
  xa_switch_t* db2_xap() const { return m_db2Switch; }

  // The module's connection cache, made at the first call with the cache
  // settings of that call's driver (the three drivers share it).
  GXConnCache* ConnCache(long driverIndex = 0);
  // One new ODBC connection of `login` to `dsn` on the library of
  // `driverIndex` (use count 1), tried `retries` times while the data source
  // is busy (then 0x80240019); odbc2_connect.cpp.
  HRESULT OpenConnection(const std::string& dsn, const GXODBC2Login& login, int retries, long driverIndex,
                         GXODBC2Connection** out);
  // A request that got no connection, logged (0x801B001B) with the step's
  // label and the password as as many 'x' as it has characters (at most 32).
  void ConnectError(const std::string& dsn, const std::string& db, const std::string& user,
                    const std::string& password, const char* label, long driverIndex);

  // Coordinated local transactions (odbc2_trans.cpp): the connection
  // enrolled in `trans` (auto-commit off until its end); 0 for no
  // transaction or one it is in already, GXE_NOTAVAILABLE when refused.
  HRESULT RegisterTrans(long driverIndex, IGXTrans* trans, GXODBC2Connection* conn);
  bool InTrans(const GXODBC2Connection* conn) { return m_transactions.Holds(conn); }
  // What the kit's transaction table asks of its module.
  GXTransTable<GXODBC2Connection>& Transactions() { return m_transactions; }
  HRESULT TransAutoCommit(GXODBC2Connection* conn, bool on, const char* context);
  HRESULT TransEnd(GXODBC2Connection* conn, bool commit);
  void TransLog(GXODBC2Connection* conn, GXTransEvent what);
  // The switch registered for every driver but DB2_CLI.
  xa_switch_t* mssql_xap() const { return m_mssqlSwitch; }

  // Global connections (odbc2_global.cpp). A connection of the calling
  // thread's branch in the resource manager of the properties' DSN, opened
  // with the manager's login, auto-commit off, never cached, kept in the
  // global-connection table until its branch ends; at most CacheMaxGlobConn
  // branches have one, a further request waits up to ConnGiveUpTime.
  // An open connection outside the pool: auto-commit, nothing learnt (the
  // switch's control connections).
  HRESULT OpenRawConnection(const std::string& dsn, const std::string& user, const std::string& password,
                            long driverIndex, SQLHDBC* out);
  // What the switch does with a branch's connection: PREPARE TRANSACTION
  // (XA_OK; XA_RDONLY when the branch has no connection; XA_RBROLLBACK when
  // the server refused, the branch rolled back) and the end of its own
  // transaction (XA_OK; XAER_NOTA without a connection; XA_RBROLLBACK when a
  // commit failed). Either way the connection leaves the table.
  int PrepareGlobalBranch(int rmid, const XID& xid, const std::string& sql);
  int EndGlobalBranch(int rmid, const XID& xid, bool commit);
  size_t GlobalConnections();
  // A failure lost the connection of `login`: its cache entry is marked dead.
  void MarkConnectionDead(const GXODBC2Login& login, long driverIndex);

  GXDriverStats& Stats() { return m_stats; }

 private:
  ~GXODBC2Module() override;

  // The libraries loaded (GXE_NOTAVAILABLE when none did) and the SQL
  // parser bound.
  HRESULT StartClient(IGXContext* context) override;
  // The last Uninit: the request manager the start made is shut down, the
  // free cached connections are closed.
  void Stop() override;

  // What the administration object asks of its module.
  void AdminReload() override;
  // The cache copied its give-up time when it was made; a set value comes
  // into use with the next records read.
  void AdminGiveUpTime(uint32_t) override {}
  GXDriverStats& AdminStats() override { return m_stats; }

  struct Settings {
    std::array<dad_config_params, GX_ODBC2_SUPPORTED_DRIVERS.size()> records;
    uint32_t cacheMaxGlobConn = 128;
  };
  // Every set read stays allocated, since running requests may still read
  // one a reload replaced; m_settings points at the one in force.
  std::mutex m_settingsMutex;
  std::vector<std::unique_ptr<Settings>> m_settingSets;
  std::atomic<Settings*> m_settings{nullptr};

  GXODBC2Libraries m_libraries;  // fixed after the first Init
  xa_switch_t* m_db2Switch = nullptr;

  GXDriverStats m_stats;

  std::mutex m_cacheMutex;
  std::unique_ptr<GXConnCache> m_cache;

  GXTransTable<GXODBC2Connection> m_transactions;
  std::mutex m_switchMutex;
  xa_switch_t* m_mssqlSwitch;  // the driver's own PostgreSQL switch
  xa_switch_t* m_lastSwitch = nullptr;  // the one chosen by the last registration

  // The global connections of the transactions' branches.
  struct GlobalEntry {
    GXPtr<GXODBC2Connection> conn;
    unsigned long tid = 0;
    int rmid = 0;
    XID xid{};
  };
  // The entry of a branch, or null; under m_globalMutex.
  GlobalEntry* FindGlobal(int rmid, const XID& xid);
  // Takes the entry's connection out of the table (the caller lets it go
  // outside the lock).
  GXPtr<GXODBC2Connection> TakeGlobal(GlobalEntry* entry);
  std::mutex m_globalMutex;
  std::condition_variable m_globalFreed;
  std::array<GlobalEntry, 128> m_global;
  size_t m_globalCount = 0;
  // Connections of ended branches, kept per resource manager for its next
  // branches (a connection costs a server process; a branch ends with its
  // session outside any transaction). At most CacheMaxGlobConn per manager.
  std::map<int, std::vector<GXPtr<GXODBC2Connection>>> m_idleGlobal;
  // Keeps `conn` for the next branch of `rmid` (or lets it go).
  void ParkGlobal(int rmid, GXPtr<GXODBC2Connection> conn);
  unsigned long m_completions = 0;
};
