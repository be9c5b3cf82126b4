// The driver behind the front end (libdataaccess2), loaded by its class id:
// connections by data source name, and a resource manager of RESOURCEMGR
// registered with the client library's switch, whose branch login the
// front end's global connection uses.
#include "orcl2_test_support.h"
#include "xa.h"

namespace orcl2test {
namespace {

TEST_F(Orcl2Test, ConnectionsThroughTheFrontEnd) {
  StartFront();
  auto props = Props();
  GXPtr<IGXDBConnection> conn;
  ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_UNSPECIFIED, props.get(), conn.put()), GX_OK) << AllRecords();
  EXPECT_EQ(binder->binds, 1);
  ASSERT_EQ(conn->SetAutoCommit(0), GX_OK);
  ASSERT_EQ(conn->SetTransactionIsolation(8), GX_OK);
  ASSERT_EQ(conn->Commit(), GX_OK);
  conn.reset();
  ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, props.get(), conn.put()), GX_OK);
  char on = 0;
  ASSERT_EQ(conn->GetAutoCommit(&on), GX_OK);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(gxoci_test::calls("olog"), 1);  // the driver's cached connection
  // A refused login: the driver's record copied into the front end's chain.
  GXSetValListString(props.get(), "PSWD", "wrong");
  GXPtr<IGXDBConnection> none;
  EXPECT_NE(front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, props.get(), none.put()), GX_OK);
  const std::string why = AllErrors(static_cast<IGXData2Module*>(front.get()));
  EXPECT_NE(why.find("ORA-01017"), std::string::npos) << why;
}

TEST_F(Orcl2Test, AGlobalConnectionThroughTheFrontEndUsesTheBranchLogin) {
  const std::string key = kInstanceKey;
  StartFront("[" + key + "\\RESOURCEMGR\\rmora]\nOpenString = \"GXOCI_XA+Acc=P/scott/tiger+SqlNet=main+DB=sales\"\n" +
             "DatabaseType = \"oracle\"\nThreadMode = \"multiple\"\nIsEnabled = 1\n");
  const auto regs = manager->Registrations();
  ASSERT_EQ(regs.size(), 1u) << AllRecords();
  EXPECT_EQ(regs[0].xaSwitch, &xaosw);
  auto props = Props();
  GXSetValListString(props.get(), "ResourceMgr", "rmora");
  ASSERT_EQ(manager->BeginGlobal(11), XA_OK);
  GXPtr<IGXDBConnection> conn;
  ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, props.get(), conn.put()), GX_OK) << AllRecords();
  char xa = 0;
  ASSERT_EQ(conn->IsXaConnection(&xa), GX_OK);
  EXPECT_EQ(xa, 1);
  EXPECT_EQ(conn->SetTransactionIsolation(2), GX_OK) << AllRecords();
  EXPECT_EQ(gxoci_test::calls("olog"), 0);  // the switch's login, none of the driver's
  conn.reset();
  EXPECT_EQ(manager->CompleteGlobal(11, true), XA_OK);
  xaosw.xa_close_entry(const_cast<char*>(""), 1, TMNOFLAGS);
}

}  // namespace
}  // namespace orcl2test
