// Global transactions of the JDBC-style ODBC driver on two PostgreSQL
// databases of a server of the bench's own (initdb and pg_ctl, as the
// tests start theirs): per transaction one UPDATE in each database through
// the driver's global connections (CreateGblConn on the branch the
// transaction manager started), then prepare and commit through the
// driver's XA switch, driven as the transaction kit drives a switch (the
// tests' transaction manager: xa_start per resource manager, xa_end, two
// phases); beside the same statements on two raw unixODBC connections
// (BEGIN, UPDATE, PREPARE TRANSACTION, COMMIT PREPARED). One thread, three
// alternated rounds; prints transactions per second and the ratio.
//   odbc2_xa_bench [seconds per round, default 3]
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fake_txn_mgr.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/value.h"
#include "odbc2_connection.h"
#include "odbc2_module.h"
#include "pg_server.h"

namespace {

odbctest::PgServer* g_server = nullptr;  // stopped on every way out
std::string g_dir;

void CleanUp() {
  if (!g_dir.empty()) std::system(("rm -rf " + g_dir).c_str());
  g_dir.clear();
  if (g_server) g_server->TearDown();
  g_server = nullptr;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "odbc2_xa_bench: %s\n", what.c_str());
  CleanUp();
  std::_Exit(1);
}

bool Exec(const odbc2_vector_t* v, SQLHDBC hdbc, const std::string& sql) {
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (!GXOdbcOk(v->SQLAllocStmt(hdbc, &h))) return false;
  const SQLRETURN rc = v->SQLExecDirect(h, (SQLCHAR*)sql.c_str(), SQL_NTS);
  v->SQLFreeStmt(h, SQL_DROP);
  return GXOdbcOk(rc) || rc == SQL_NO_DATA;
}

struct Driver {
  explicit Driver(const std::string& dir) {
    const std::string key = GX_GDS_SERVER_ROOT "\\CCS0";
    std::ofstream(dir + "/gx.conf") << "[" << key << "]\n[" << key << "\\DAE2\\DRIVERS\\1]\n"
                                    << "LIBRARY = \"/usr/lib/x86_64-linux-gnu/libodbc.so.2\"\nNAME = \"ODBC\"\n";
    GXSetEngineIdentity("CCS0", 1);
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    manager = GXPtr<FakeTxnMgr>::Adopt(new FakeTxnMgr);
    manager->driveSwitches = true;
    context->SetObject(GX_TXNMGR_MODULE_NAME, 0, 0, 0, static_cast<IGXTxnMgrModule*>(manager.get()), 0, 0, 0);
    module = GXPtr<GXODBC2Module>::Adopt(new GXODBC2Module);
    if (module->Init(context.get()) != GX_OK) Fail("Init");
    for (const char* dsn : {"pga", "pgb"}) {
      unsigned long type = GX_JDBC_DRIVER_ODBC;
      if (module->RegisterResource((std::string("DSN=") + dsn + ";UID=gxtest;PWD=").c_str(), dsn, 1, &type) != GX_OK)
        Fail("RegisterResource");
      props.push_back(GXPtr<IGXValList>::Adopt(GXCreateValList()));
      GXSetValListString(props.back().get(), "DSN", dsn);
    }
  }
  ~Driver() {
    module->Uninit(nullptr);
    module.reset();
    context.reset();
  }
  void Transfer(unsigned long tid) {
    if (manager->BeginGlobal(tid) != XA_OK) Fail("xa_start");
    for (size_t db = 0; db < props.size(); ++db) {
      GXSetValListInt(props[db].get(), "Tid", static_cast<int32_t>(tid));
      IGXDBConnection* raw = nullptr;
      if (module->CreateGblConn(GX_JDBC_GLOBAL_CONN, 1, props[db].get(), "", &raw) != GX_OK) Fail("CreateGblConn");
      auto conn = GXPtr<GXODBC2Connection>::Adopt(static_cast<GXODBC2Connection*>(raw));
      if (!Exec(conn->Odbc(), conn->Handle(), "UPDATE accounts SET balance = balance + 1 WHERE id = 1"))
        Fail("UPDATE");
    }
    if (manager->CompleteGlobal(tid, true) != XA_OK) Fail("two phases");
  }
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<FakeTxnMgr> manager;
  GXPtr<GXODBC2Module> module;
  std::vector<GXPtr<IGXValList>> props;
};

struct Raw {
  explicit Raw(GXODBC2Module* module) : v(module->Vector(0)) {
    for (const char* dsn : {"pga", "pgb"}) {
      SQLHDBC hdbc = SQL_NULL_HDBC;
      if (module->OpenRawConnection(dsn, "gxtest", "", 0, &hdbc) != GX_OK) Fail("raw connect");
      conns.push_back(hdbc);
    }
  }
  ~Raw() {
    for (SQLHDBC hdbc : conns) {
      v->SQLDisconnect(hdbc);
      v->SQLFreeConnect(hdbc);
    }
  }
  void Transfer(unsigned long n) {
    const std::string gid = "raw_" + std::to_string(getpid()) + "_" + std::to_string(n);
    for (SQLHDBC c : conns) Exec(v, c, "BEGIN");
    for (SQLHDBC c : conns)
      if (!Exec(v, c, "UPDATE accounts SET balance = balance + 1 WHERE id = 1")) Fail("raw UPDATE");
    // A gid names one transaction in the whole server: one for each database.
    for (size_t db = 0; db < conns.size(); ++db)
      if (!Exec(v, conns[db], "PREPARE TRANSACTION '" + gid + "_" + std::to_string(db) + "'")) Fail("raw PREPARE");
    for (size_t db = 0; db < conns.size(); ++db)
      if (!Exec(v, conns[db], "COMMIT PREPARED '" + gid + "_" + std::to_string(db) + "'")) Fail("raw COMMIT PREPARED");
  }
  const odbc2_vector_t* v;
  std::vector<SQLHDBC> conns;
};

template <class Side>
double Rate(Side& side, double seconds, unsigned long* next) {
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  unsigned long done = 0;
  while (std::chrono::steady_clock::now() < end) {
    side.Transfer(++*next);
    ++done;
  }
  return done / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  odbctest::PgServer server;
  g_server = &server;
  server.SetUp();
  if (!server.Running()) Fail("the PostgreSQL server did not start");
  for (const char* db : {"gxa", "gxb"}) {
    server.Psql(std::string("CREATE DATABASE ") + db);
    server.Psql("CREATE TABLE accounts (id int PRIMARY KEY, balance int NOT NULL); INSERT INTO accounts VALUES (1, 0)",
                db);
  }
  char pattern[] = "/tmp/odbc2_xa_bench_XXXXXX";
  if (!mkdtemp(pattern)) Fail("mkdtemp");
  const std::string dir = pattern;
  g_dir = dir;
  auto section = [&](const char* name, const char* db) {
    return std::string("[") + name + "]\nDriver = PostgreSQL\nServername = 127.0.0.1\nPort = " +
           std::to_string(server.Port()) + "\nDatabase = " + db + "\nUsername = gxtest\n\n";
  };
  std::ofstream(dir + "/odbcinst.ini") << "[PostgreSQL]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n";
  std::ofstream(dir + "/odbc.ini") << section("pga", "gxa") << section("pgb", "gxb");
  setenv("ODBCSYSINI", dir.c_str(), 1);
  setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
  std::printf("load average at start: %s\n", LoadAverage().c_str());
  {
    Driver driver(dir);
    Raw raw(driver.module.get());
    unsigned long next = 1000;
    std::vector<double> ours, theirs;
    for (int round = 0; round < 3; ++round) {
      ours.push_back(Rate(driver, seconds, &next));
      theirs.push_back(Rate(raw, seconds, &next));
      std::printf("round %d: driver and switch %.0f/s, raw unixODBC %.0f/s\n", round + 1, ours.back(), theirs.back());
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    std::printf("median: driver and switch %.0f transactions/s, raw unixODBC %.0f/s: %.2fx\n", ours[1], theirs[1],
                ours[1] / theirs[1]);
  }
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  GXGDSSetConfigFile(nullptr);
  CleanUp();
  return 0;
}
