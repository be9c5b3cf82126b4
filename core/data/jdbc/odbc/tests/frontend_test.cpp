// The driver behind the JDBC-style front end (libdataaccess2), loaded by
// its class id as an engine loads it: connections by data source name over
// SQLite, and the resource managers of RESOURCEMGR registered with the
// driver's switch, which opens them (PostgreSQL) or refuses them (SQLite).
#include "data2_module.h"
#include "fake_txn_mgr.h"
#include "gx/binder.h"
#include "odbc2_pg_switch.h"
#include "odbc2_test_support.h"
#include "pg_server.h"

namespace odbctest {
namespace {

PgServer& server = PgServer::Get();

constexpr char kOdbc2ClassId[] = "{A5EF0C60-0C99-11D2-BCA9-0060082DACD5}";

// Makes this driver for its class id, in this process.
class DriverBinder final : public IGXBinder {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXBinder, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Bind(const GUID& classId, unsigned long, unsigned long, IGXObject*, IGXObject** out) override {
    *out = nullptr;
    if (classId != CLSID_GXModuleDataSource_ODBC2_Basic) return GXE_BIND_NOCLASS;
    *out = static_cast<IGXData2Module*>(new GXODBC2Module);
    ++binds;
    return GX_OK;
  }
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long, IGXObject*, unsigned char**,
                   unsigned long*) override {
    return GXE_NOTAVAILABLE;
  }
  int binds = 0;

 private:
  GXBasic m_ref;
};

class Odbc2Frontend : public Odbc2Test {
 protected:
  void StartFront(Conf conf) {
    WriteSharedDataSources(server.DataSource("pgbooks"));
    conf.Line("DAE2\\DRIVERS\\1", std::string("GUID = \"") + kOdbc2ClassId + "\"")
        .Line("DAE2\\DRIVERS\\1", "ENABLE = 1")
        .Line("DAE2\\DRIVERS\\1", "PRIORITY = 1")
        .Line("DAE2\\DATASOURCES", "books = \"ODBC\"");
    manager = GXPtr<FakeTxnMgr>::Adopt(new FakeTxnMgr);
    manager->driveSwitches = true;
    beforeInit = [this](IGXContext* c) {
      c->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
      c->SetObject(GX_TXNMGR_MODULE_NAME, 0, 0, 0, static_cast<IGXTxnMgrModule*>(manager.get()), 0, 0, 0);
    };
    afterStop = [this] {
      if (front) front->Uninit(nullptr);
      front.reset();
    };
    Start(conf.Library(1, kDriverManager));
    front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    front->Init(context.get());
  }
  void TearDown() override {
    afterStop();
    afterStop = nullptr;
    Odbc2Test::TearDown();
    manager.reset();
  }
  GXPtr<DriverBinder> binder = GXPtr<DriverBinder>::Adopt(new DriverBinder);
  GXPtr<FakeTxnMgr> manager;
  GXPtr<GXData2Module> front;
};

TEST_F(Odbc2Frontend, ConnectionsByDataSourceNameReachTheDriver) {
  StartFront(Conf2());
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "books");
  GXPtr<IGXDBConnection> conn;
  ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_UNSPECIFIED, props.get(), conn.put()), GX_OK) << AllRecords();
  EXPECT_EQ(binder->binds, 1);
  ASSERT_EQ(conn->SetAutoCommit(0), GX_OK);
  ASSERT_EQ(conn->Commit(), GX_OK);
  char on = 1;
  ASSERT_EQ(conn->GetAutoCommit(&on), GX_OK);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(conn->Close(), GX_OK);
  conn.reset();
  // A second request gets the driver's cached connection, in auto-commit again.
  ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_UNSPECIFIED, props.get(), conn.put()), GX_OK);
  ASSERT_EQ(conn->GetAutoCommit(&on), GX_OK);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(binder->binds, 1);
  // A data source the driver manager does not know: refused with the driver's record copied.
  GXSetValListString(props.get(), "DSN", "nowhere");
  GXPtr<IGXDBConnection> none;
  EXPECT_NE(front->CreateConn(0, GX_JDBC_DRIVER_ODBC, props.get(), none.put()), GX_OK);
}

TEST_F(Odbc2Frontend, ResourceManagersRegisterThroughTheDriversSwitch) {
  ASSERT_TRUE(server.Running());
  StartFront(Conf2()
                 .Line("RESOURCEMGR\\rmpg", "OpenString = \"DSN=pgbooks;UID=gxtest;PWD=\"")
                 .Line("RESOURCEMGR\\rmpg", "DatabaseType = \"mssql\"")
                 .Line("RESOURCEMGR\\rmpg", "ThreadMode = \"multiple\"")
                 .Line("RESOURCEMGR\\rmpg", "IsEnabled = 1")
                 .Line("RESOURCEMGR\\rmlite", "OpenString = \"DSN=books\"")
                 .Line("RESOURCEMGR\\rmlite", "DatabaseType = \"mssql\"")
                 .Line("RESOURCEMGR\\rmlite", "ThreadMode = \"multiple\"")
                 .Line("RESOURCEMGR\\rmlite", "IsEnabled = 1"));
  // The PostgreSQL manager is opened and registered; the SQLite one is refused.
  const std::vector<FakeTxnMgr::Registration> registered = manager->Registrations();
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].openInfo, "DSN=pgbooks;UID=gxtest;PWD=");
  EXPECT_EQ(registered[0].xaSwitch, &gxodbc2_pg_switch);
  // A global connection of the front end outside a transaction is refused.
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "pgbooks");
  GXSetValListString(props.get(), "ResourceMgr", "rmpg");
  GXPtr<IGXDBConnection> conn;
  EXPECT_NE(front->CreateConn(0, GX_JDBC_DRIVER_ODBC, props.get(), conn.put()), GX_OK);
}

}  // namespace
}  // namespace odbctest
