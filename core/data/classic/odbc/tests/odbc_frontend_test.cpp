// The driver behind the front end: data sources routed to their driver by
// the configuration, a table from the catalogue written through the front
// end's table with values that look like SQL, read back by a query, on
// SQLite and PostgreSQL.
#include "data_conn.h"
#include "data_module.h"
#include "driver_front.h"
#include "odbc_test_support.h"
#include "pg_server.h"

namespace odbctest {
namespace {

// Runs the same write and read on two databases through the front end's module, which picks the
// driver from the data source's name. The fixture puts the binder and the front end into place
// from the beforeInit hook and takes them down before the base fixture. Connect and Run then go
// through the front end alone, and the test casts the connection back to see which driver it got.
PgServer& g_pg = PgServer::Get();

class FrontEndOdbc : public OdbcTest {
 protected:
  void SetUp() override {
    OdbcTest::SetUp();
    ASSERT_TRUE(g_pg.Running());
    WriteSharedDataSources(g_pg.DataSource("pgbooks"));
    // Two drivers over the driver manager; the data sources name theirs.
    const char* guid = "{2F522100-60D5-11CF-96FB-0020AFED9A65}";
    Conf conf;
    // Both drivers load the same library; their numbers and names alone tell them apart, and the
    // DATASOURCES lines refer to those names.
    conf.Library(1, kDriverManager, "ODBC").Library(128, kDriverManager, "INFORMIX_CLI");
    conf.Line("DAE\\DRIVERS\\1", std::string("GUID = \"") + guid + "\"");
    conf.Line("DAE\\DRIVERS\\128", std::string("GUID = \"") + guid + "\"");
    conf.Line("DAE\\DATASOURCES", "books = \"INFORMIX_CLI\"").Line("DAE\\DATASOURCES", "pgbooks = \"ODBC\"");
    beforeInit = [this](IGXContext* c) {
      binder = GXPtr<GXModulesBinder>::Adopt(new GXModulesBinder);
      binder->Add<GXDSODBCModule>(CLSID_GXModuleDataSource_ODBC_Basic);
      // The filled binder is set in the context before the front end is initialised with that
      // context.
      c->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
      front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
      front->Init(c);
    };
    Start(conf);
  }
  void TearDown() override {
    // `front` is null when SetUp stopped early, for example because PostgreSQL was not running;
    // TearDown runs even then.
    if (front) front->Uninit(nullptr);
    front.reset();
    binder.reset();
    OdbcTest::TearDown();
  }
  GXPtr<IGXDataConn> Connect(const char* dsn) {
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", dsn);
    GXSetValListString(props.get(), "USER", "gxtest");
    GXPtr<IGXDataConn> conn;
    // A failure here does not stop the test, so the caller must check the connection for null.
    EXPECT_EQ(front->CreateConn(0, GX_DA_DRIVER_FROM_DSN, props.get(), conn.put()), GX_OK) << dsn << AllRecords();
    return conn;
  }
  GXPtr<IGXResultSet> Run(IGXDataConn* conn, const char* sql) {
    GXPtr<IGXQuery> query;
    EXPECT_EQ(front->CreateQuery(query.put()), GX_OK);
    query->SetSQL(sql);
    GXPtr<IGXResultSet> rs;
    EXPECT_EQ(conn->ExecuteQuery(0, query.get(), nullptr, nullptr, rs.put()), GX_OK) << sql << AllRecords();
    return rs;
  }

  GXPtr<GXModulesBinder> binder;
  GXPtr<GXDataModule> front;
};

TEST_F(FrontEndOdbc, DataSourcesReachTheirDriverAndWriteThroughTheFrontEndsTable) {
  const struct {
    const char* dsn;
    unsigned long driver;
  } cases[] = {{"books", 128}, {"pgbooks", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dsn);
    GXPtr<IGXDataConn> conn = Connect(c.dsn);
    ASSERT_TRUE(conn);
    EXPECT_EQ(static_cast<GXDataConn*>(conn.get())->DriverId(), c.driver);
    Run(conn.get(), "DROP TABLE IF EXISTS notes");
    Run(conn.get(), "CREATE TABLE notes (id integer, body varchar(100))");

    GXPtr<IGXTable> table;
    ASSERT_EQ(conn->GetTable("notes", table.put()), GX_OK) << AllRecords();
    const char* bodies[] = {"O'Brien", "'); DROP TABLE notes; --"};
    unsigned long id = 0;
    // Each row is allocated, filled by column numbers that start at 1, and then added; the ids
    // become 1 and 2.
    for (const char* body : bodies) {
      ASSERT_EQ(table->AllocRow(), GX_OK);
      ASSERT_EQ(table->SetValueInt(1, ++id), GX_OK);
      ASSERT_EQ(table->SetValueString(2, body), GX_OK);
      ASSERT_EQ(table->AddRow(0, nullptr), GX_OK) << AllRecords();
    }
    // Removes the O'Brien row, so the query below has exactly one row, the one with id 2.
    ASSERT_EQ(table->DeleteRow(0, "id = 1", nullptr), GX_OK);
    GXPtr<IGXResultSet> rs = Run(conn.get(), "SELECT id, body FROM notes ORDER BY id");
    ASSERT_TRUE(rs);
    char body[128] = "";
    // The result set already stands on its first row after the query; FetchNext would move past
    // it.
    ASSERT_EQ(rs->GetValueString(2, body, sizeof body), GX_OK);
    EXPECT_STREQ(body, "'); DROP TABLE notes; --");
    EXPECT_EQ(rs->FetchNext(), GX_DA_NOMOREROWS);
  }
}

}  // namespace
}  // namespace odbctest
