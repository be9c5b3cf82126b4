// The PostgreSQL set-up the driver's database tests stand on: the server the
// tests start, reached through the driver manager and a DSN of odbc.ini.
#include "odbc_test_support.h"
#include "pg_server.h"

namespace odbctest {
namespace {

PgServer& g_pg = PgServer::Get();

class PostgresFixture : public OdbcTest {};

TEST_F(PostgresFixture, DriverManagerConnectsThroughADataSourceOfOdbcIni) {
  ASSERT_TRUE(g_pg.Running());
  WriteOdbcIni(g_pg.DataSource("ledger"));
  Start(Conf().Library(1, kDriverManager));
  ASSERT_EQ(module->ValidateODBCEnvironment(0), GX_OK);
  const odbc_vector_t* odbc = module->Vector(0);
  SQLHDBC dbc = SQL_NULL_HDBC;
  ASSERT_EQ(odbc->SQLAllocConnect(module->Environment(0), &dbc), SQL_SUCCESS);
  SQLRETURN rc = odbc->SQLConnect(dbc, (SQLCHAR*)"ledger", SQL_NTS, (SQLCHAR*)"gxtest", SQL_NTS, (SQLCHAR*)"", SQL_NTS);
  if (!GXOdbcOk(rc)) DSODBCLogError(module.get(), dbc, SQL_NULL_HSTMT, 0, "Connect", module->Error());
  ASSERT_TRUE(GXOdbcOk(rc)) << AllRecords();
  char dbms[64] = "";
  SQLSMALLINT length = 0;
  EXPECT_EQ(odbc->SQLGetInfo(dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &length), SQL_SUCCESS);
  EXPECT_STREQ(dbms, "PostgreSQL");
  odbc->SQLDisconnect(dbc);
  odbc->SQLFreeConnect(dbc);
}

}  // namespace
}  // namespace odbctest
