// Fixtures of the JDBC-style Sybase driver's tests: the libgxct servers of
// the Sybase tests (ctlib_servers.h) and a driver test context
// (driver_test_context.h) that also holds the tests' transaction manager
// and a binder that makes this driver by its class id; the driver started
// in it, and (when asked) the front end (libdataaccess2) in front of it.
#pragma once

#include <time.h>

#include <chrono>
#include <functional>

#include "ctlib_servers.h"
#include "data2_module.h"
#include "driver_test_context.h"
#include "fake_txn_mgr.h"
#include "module_binder.h"
#include "jdbc/common/testing/error_chain.h"
#include "syb2_connection.h"
#include "syb2_module.h"

namespace syb2test {

inline constexpr char kSyb2ClassId[] = "{3FFD2A90-0C9A-11D2-BCA9-0060082DACD5}";

// A recursive count that runs until it is cancelled.
inline constexpr char kEndless[] =
    "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) SELECT count(*) FROM c";

// Makes this driver for its class id, in this process, as an engine's
// binder makes it from its library.
using Syb2Binder = GXModuleBinder<GXSYB2Module, CLSID_GXModuleDataSource_SYB2_Basic>;

class Syb2Test : public GXDriverTestContext {
 protected:
  void SetUp() override {
    GXDriverTestContext::SetUp();
    ASSERT_TRUE(gxcttest::MakeServers(m_dir));
  }
  void TearDown() override {
    Stop();
    gxct_reset();
    GXDriverTestContext::TearDown();
  }

  // `lines` below DAE2\SYBASE_CTLIB and the other sections; the driver
  // started in a new context.
  void Start(const std::string& lines = "", const std::map<std::string, std::string>& other = {}) {
    Begin("DAE2\\SYBASE_CTLIB", lines, other, true);
    manager = GXPtr<FakeTxnMgr>::Adopt(new FakeTxnMgr);
    manager->driveSwitches = true;
    context->SetObject(GX_TXNMGR_MODULE_NAME, 0, 0, 0, static_cast<IGXTxnMgrModule*>(manager.get()), 0, 0, 0);
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    module = GXPtr<GXSYB2Module>::Adopt(new GXSYB2Module);
    ASSERT_EQ(module->Init(context.get()), GX_OK);
  }
  // The front end over a driver table that names this driver (id 32),
  // with the data source "books" mapped to it.
  void StartFront(const std::string& lines = "") {
    Start(lines, {{"DAE2\\DRIVERS\\32", std::string("GUID = \"") + kSyb2ClassId +
                                            "\"\nENABLE = 1\nPRIORITY = 1\nNAME = \"SYBASE_CTLIB\"\n"},
                  {"DAE2\\DATASOURCES", "books = \"SYBASE_CTLIB\"\n"}});
    front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    front->Init(context.get());
  }
  void Stop() {
    if (front) front->Uninit(nullptr);
    front.reset();
    if (module) module->Uninit(nullptr);
    module.reset();
    End();
    manager.reset();
  }

  static GXPtr<IGXValList> Props(const char* db = "srv1:pubs", const char* user = "sa",
                                 const char* password = "secret", const char* dsn = "books") {
    return gxcttest::Props(db, user, password, dsn);
  }
  static std::vector<std::string> Sent() { return gxcttest::Sent(); }
  static std::string AllErrors(IUnknown* object) { return GXErrorChainText(object); }
  GXPtr<GXSYB2Connection> Connect(unsigned long flags, IGXValList* props, HRESULT expect = GX_OK) {
    IGXDBConnection* conn = nullptr;
    EXPECT_EQ(module->CreateConn(flags, GX_JDBC_DRIVER_SYBASE_CTLIB, props, &conn), expect) << AllRecords();
    return GXPtr<GXSYB2Connection>::Adopt(static_cast<GXSYB2Connection*>(conn));
  }
  // The first column of each row of `sql` on a server's database, read
  // through SQLite.
  std::vector<std::string> Rows(const std::string& sql, const char* server = "srv1", const char* db = "pubs") {
    std::vector<std::string> rows;
    sqlite3* handle = nullptr;
    sqlite3_open((Path(server) + "/" + db + ".db").c_str(), &handle);
    sqlite3_exec(
        handle, sql.c_str(),
        [](void* out, int, char** values, char**) {
          static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "NULL");
          return 0;
        },
        &rows, nullptr);
    sqlite3_close(handle);
    return rows;
  }

  GXPtr<FakeTxnMgr> manager;
  GXPtr<Syb2Binder> binder = GXPtr<Syb2Binder>::Adopt(new Syb2Binder);
  GXPtr<GXSYB2Module> module;
  GXPtr<GXData2Module> front;
};

// The front end started, with one of its connections to the test server.
class Syb2FrontTest : public Syb2Test {
 protected:
  void SetUp() override {
    Syb2Test::SetUp();
    StartFront();
    ASSERT_EQ(front->CreateConn(GX_JDBC_CONN_NOT_CACHED, GX_JDBC_DRIVER_SYBASE_CTLIB, Props().get(), conn.put()),
              GX_OK)
        << AllRecords();
  }
  void TearDown() override {
    conn.reset();
    Syb2Test::TearDown();
  }
  GXPtr<IGXDBStatement> Statement(int type = GX_JDBC_TYPE_FORWARD_ONLY, int concurrency = GX_JDBC_CONCUR_READ_ONLY) {
    GXPtr<IGXDBStatement> st;
    EXPECT_EQ(conn->CreateStatement(type, concurrency, st.put()), GX_OK) << AllRecords();
    return st;
  }
  // `sql` run as an update through a statement of its own.
  void Exec(const std::string& sql) {
    unsigned long n = 0;
    GXPtr<IGXDBStatement> st = Statement();
    ASSERT_TRUE(st);
    ASSERT_EQ(st->ExecuteUpdate(sql.c_str(), &n), GX_OK) << sql << "\n" << AllErrors(st.get()) << AllRecords();
  }

  // An execution under a 2-second query time-out: it ends with GXE_NOTAVAILABLE
  // after about 2 seconds, the waiting thread sleeping in its polls.
  static void ExpectTimedOut(const std::function<HRESULT()>& run) {
    timespec cpu0{}, cpu1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
    const auto start = std::chrono::steady_clock::now();
    const HRESULT hr = run();
    const auto waited = std::chrono::steady_clock::now() - start;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
    EXPECT_EQ(hr, GXE_NOTAVAILABLE);
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::seconds(20));
    const double cpu = (cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
    EXPECT_LT(cpu, 1.0);
  }

  GXPtr<IGXDBConnection> conn;
};

}  // namespace syb2test
