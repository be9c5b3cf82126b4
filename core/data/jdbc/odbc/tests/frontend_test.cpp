// The driver behind the JDBC-style front end (libdataaccess2), loaded by
// its class id as an engine loads it: connections by data source name over
// SQLite, and the resource managers of RESOURCEMGR registered with the
// driver's switch, which opens them (PostgreSQL) or refuses them (SQLite).
#include "frontend_fixture.h"
#include "odbc2_pg_switch.h"

namespace odbctest {
namespace {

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
