// The classic drivers side by side: one scenario through the classic front
// end on the ODBC driver (SQLite and PostgreSQL), the Oracle driver and the
// Sybase driver, each data source routed to its driver by DAE\DATASOURCES:
// a join with ORDER BY, a row write with values that look like SQL, a
// prepared query with a marker, a rolled-back transaction, an asynchronous
// query and a sequence. The answers agree; where they may not (the ODBC
// driver has no sequences on SQLite and PostgreSQL), the row says so.
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data_conn.h"
#include "data_module.h"
#include "driver_front.h"
#include "driver_test_context.h"
#include "gx/order.h"
#include "gxct_test.h"
#include "gxoci_test.h"
#include "odbc_module.h"
#include "one_resource_trans.h"
#include "orcl_module.h"
#include "pg_server.h"
#include "syb_module.h"

namespace {

odbctest::PgServer& g_pg = odbctest::PgServer::Get();

struct Backend {
  const char* dsn;
  unsigned long driver;
  const char* user;
  const char* password;
  const char* db;  // the DB property, or null
  const char* customers;
  const char* orders;
  bool sequences;
};

const Backend kBackends[] = {
    {"sqlitebooks", 1, "", "", nullptr, "CREATE TABLE customers (id INTEGER, name VARCHAR(80))",
     "CREATE TABLE orders (id INTEGER, cust INTEGER, amount DOUBLE PRECISION)", false},
    {"pgbooks", 1, "gxtest", "", nullptr, "CREATE TABLE customers (id INTEGER, name VARCHAR(80))",
     "CREATE TABLE orders (id INTEGER, cust INTEGER, amount DOUBLE PRECISION)", false},
    {"orclbooks", 16, "scott", "tiger", "books", "CREATE TABLE customers (id NUMBER(10), name VARCHAR2(80))",
     "CREATE TABLE orders (id NUMBER(10), cust NUMBER(10), amount NUMBER(10,2))", true},
    {"sybbooks", 32, "sa", "secret", "srv:books", "CREATE TABLE customers (id int, name varchar(80))",
     "CREATE TABLE orders (id int, cust int, amount float)", true},
};

class ClassicDrivers : public GXDriverTestContext, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    GXDriverTestContext::SetUp();
    ASSERT_TRUE(g_pg.Running());
    g_pg.Psql("DROP TABLE IF EXISTS customers; DROP TABLE IF EXISTS orders;");
    // ODBC: SQLite and PostgreSQL through the driver manager, whose
    // configuration is read once a process (a directory of the process's
    // own, removed at its end; a fresh SQLite file each test).
    static const std::string odbcDir = [] {
      std::string pattern = (std::filesystem::temp_directory_path() / "classic_odbc_XXXXXX").string();
      if (!mkdtemp(pattern.data())) return std::string();
      static std::string removed = pattern;
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(removed, ec);
      });
      return pattern;
    }();
    ASSERT_FALSE(odbcDir.empty());
    std::filesystem::remove(odbcDir + "/sqlite.db");
    std::ofstream(odbcDir + "/odbcinst.ini") << "[SQLite3]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n\n"
                                             << "[PostgreSQL]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n";
    std::ofstream(odbcDir + "/odbc.ini") << "[sqlitebooks]\nDriver = SQLite3\nDatabase = " << odbcDir << "/sqlite.db\n\n"
                                         << g_pg.DataSource("pgbooks");
    setenv("ODBCSYSINI", odbcDir.c_str(), 1);
    setenv("ODBCINI", (odbcDir + "/odbc.ini").c_str(), 1);
    // Oracle: the alias "books" of libgxoci.
    ASSERT_EQ(gxoci_test::add_user(Path("books.db"), "scott", "tiger"), 0);
    std::ofstream(Path("aliases.conf")) << "books = books.db\n";
    setenv("GXOCI_CONFIG", Path("aliases.conf").c_str(), 1);
    // Sybase: the server "srv" of libgxct with its database "books".
    std::filesystem::create_directories(Path("srv"));
    sqlite3* db = nullptr;
    sqlite3_open(Path("srv/books.db").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE marker (x); DROP TABLE marker;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(gxct_add_login(Path("srv").c_str(), "sa", "secret", "books"), CS_SUCCEED);
    std::ofstream(Path("servers.conf")) << "srv = " << Path("srv") << "\ndefault = srv\n";
    setenv("GXCT_CONFIG", Path("servers.conf").c_str(), 1);

    std::map<std::string, std::string> sections;
    sections["DAE\\DRIVERS\\1"] =
        "LIBRARY = \"/usr/lib/x86_64-linux-gnu/libodbc.so.2\"\nNAME = \"ODBC\"\n"
        "GUID = \"{2F522100-60D5-11CF-96FB-0020AFED9A65}\"\n";
    sections["DAE\\DRIVERS\\16"] = "NAME = \"ORACLE_OCI\"\nGUID = \"{957B5790-E768-11D0-8BB0-00A024D18033}\"\n";
    sections["DAE\\DRIVERS\\32"] = "NAME = \"SYBASE_CTLIB\"\nGUID = \"{C452E468-69FB-1410-81EC-0800208055C0}\"\n";
    sections["DAE\\DATASOURCES"] =
        "sqlitebooks = \"ODBC\"\npgbooks = \"ODBC\"\norclbooks = \"ORACLE_OCI\"\nsybbooks = \"SYBASE_CTLIB\"\n";
    Begin("DAE\\ODBC", "", sections, true);
    binder = GXPtr<GXModulesBinder>::Adopt(new GXModulesBinder);
    binder->Add<GXDSODBCModule>(CLSID_GXModuleDataSource_ODBC_Basic)
        .Add<GXDSORCLModule>(CLSID_GXModuleDataSource_ORCL_Basic)
        .Add<GXDSSYBModule>(CLSID_GXModuleDataSource_SYB_Basic);
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    ASSERT_EQ(front->Init(context.get()), GX_OK);
    conn = Connect();
    ASSERT_TRUE(conn) << AllRecords();
  }
  void TearDown() override {
    conn.reset();
    if (front) front->Uninit(nullptr);
    front.reset();
    if (binder) binder->made.clear();
    binder.reset();
    g_pg.Psql("DROP TABLE IF EXISTS customers; DROP TABLE IF EXISTS orders;");
    GXDriverTestContext::TearDown();
  }
  GXPtr<IGXValList> Props() const {
    const Backend& b = GetParam();
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", b.dsn);
    if (*b.user) GXSetValListString(props.get(), "USER", b.user);
    if (*b.password) GXSetValListString(props.get(), "PSWD", b.password);
    if (b.db) GXSetValListString(props.get(), "DB", b.db);
    return props;
  }
  GXPtr<IGXDataConn> Connect() {
    GXPtr<IGXDataConn> c;
    EXPECT_EQ(front->CreateConn(0, GX_DA_DRIVER_FROM_DSN, Props().get(), c.put()), GX_OK) << AllRecords();
    return c;
  }
  GXPtr<IGXQuery> Query(const std::string& sql) { return GXFrontQuery(front.get(), sql); }
  HRESULT Exec(const std::string& sql, IGXTrans* trans = nullptr) {
    GXPtr<IGXResultSet> rs;
    return conn->ExecuteQuery(0, Query(sql).get(), trans, nullptr, rs.put());
  }
  // Every row of a result set: its columns' texts joined by ' ', rows by '|'.
  static std::string Rows(IGXResultSet* rs) {
    std::string out;
    unsigned long columns = 0;
    rs->GetNumColumns(&columns);
    for (HRESULT hr = GX_OK; hr == GX_OK; hr = rs->FetchNext()) {
      std::string row;
      for (unsigned long c = 1; c <= columns; ++c) {
        char text[256] = "";
        rs->GetValueString(c, text, sizeof text);
        row += (c > 1 ? " " : "") + std::string(text);
      }
      if (row.empty() && columns == 0) break;
      out += row + "|";
    }
    return out;
  }
  std::string Select(const std::string& sql) {
    GXPtr<IGXResultSet> rs;
    if (conn->ExecuteQuery(0, Query(sql).get(), nullptr, nullptr, rs.put()) != GX_OK || !rs) return "<failed>";
    return Rows(rs.get());
  }
  IGXModuleData* Driver() {
    for (const auto& m : binder->made) {
      unsigned long yes = 0;
      if (m->DriverSupported(GetParam().driver, &yes) == GX_OK && yes) return m.get();
    }
    return nullptr;
  }

  GXPtr<GXModulesBinder> binder;
  GXPtr<GXDataModule> front;
  GXPtr<IGXDataConn> conn;
};

TEST_P(ClassicDrivers, OneScenarioOneAnswer) {
  const Backend& b = GetParam();
  ASSERT_EQ(Exec(b.customers), GX_OK) << AllRecords();
  ASSERT_EQ(Exec(b.orders), GX_OK) << AllRecords();
  for (const char* sql : {"INSERT INTO customers (id, name) VALUES (1, 'Ann')",
                          "INSERT INTO customers (id, name) VALUES (2, 'Bob')",
                          "INSERT INTO orders (id, cust, amount) VALUES (10, 1, 5.5)",
                          "INSERT INTO orders (id, cust, amount) VALUES (11, 2, 7.25)",
                          "INSERT INTO orders (id, cust, amount) VALUES (12, 1, 1)"})
    ASSERT_EQ(Exec(sql), GX_OK) << sql << AllRecords();

  // A join with ORDER BY.
  EXPECT_EQ(Select("SELECT c.name, o.id FROM customers c, orders o WHERE c.id = o.cust ORDER BY o.amount"),
            "Ann 12|Ann 10|Bob 11|");

  // A row written through the catalogue's table, with values that look
  // like SQL, read back as given.
  const std::string hostile = "O'Brien'); DROP TABLE orders; --";
  GXPtr<IGXTable> table;
  ASSERT_EQ(conn->GetTable("customers", table.put()), GX_OK) << AllRecords();
  ASSERT_EQ(table->AllocRow(), GX_OK);
  ASSERT_EQ(table->SetValueInt(1, 3), GX_OK);
  ASSERT_EQ(table->SetValueString(2, hostile.c_str()), GX_OK);
  ASSERT_EQ(table->AddRow(0, nullptr), GX_OK) << AllRecords();
  EXPECT_EQ(Select("SELECT name FROM customers WHERE id = 3"), hostile + "|");
  EXPECT_EQ(Select("SELECT COUNT(*) FROM orders"), "3|");

  // A prepared query with a marker, run twice.
  GXPtr<IGXPreparedQuery> prepared;
  ASSERT_EQ(conn->PrepareQuery(0, Query("SELECT name FROM customers WHERE id = :id").get(), nullptr, nullptr,
                               prepared.put()),
            GX_OK)
      << AllRecords();
  for (int id : {2, 3}) {
    auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListInt(values.get(), ":id", id);
    GXPtr<IGXResultSet> rs;
    ASSERT_EQ(prepared->Execute(0, values.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
    ASSERT_TRUE(rs);
    EXPECT_EQ(Rows(rs.get()), (id == 2 ? std::string("Bob") : hostile) + "|");
  }
  prepared.reset();

  // A transaction rolled back leaves nothing.
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Exec("INSERT INTO customers (id, name) VALUES (4, 'Dan')", trans.get()), GX_OK) << AllRecords();
  EXPECT_EQ(trans->Rollback(), GX_OK);
  EXPECT_EQ(Select("SELECT COUNT(*) FROM customers"), "3|");

  // An asynchronous query on the driver's own request manager.
  IGXModuleData* driver = Driver();
  ASSERT_NE(driver, nullptr);
  GXPtr<IGXAsyncDAEOp> async;
  ASSERT_EQ(driver->QueryInterface(IID_IGXAsyncDAEOp, async.put_void()), GX_OK);
  IGXResultSet* slot = nullptr;
  GXPtr<IGXOrder> order;
  auto props = Props();
  ASSERT_EQ(async->AsyncQuery(GXAsyncFlags(0, b.driver), Query("SELECT COUNT(*) FROM customers").get(), props.get(),
                              nullptr, nullptr, &slot, order.put()),
            GX_OK);
  IGXOrder* wait = order.get();
  unsigned long index = 0;
  ASSERT_EQ(GXWaitForOrder(&wait, 1, &index, 10000), GX_OK);
  ASSERT_NE(slot, nullptr) << AllRecords();
  EXPECT_EQ(Rows(slot), "3|");
  slot->Release();

  // A sequence: the Oracle and Sybase drivers give 1, 2; the ODBC driver has
  // none on SQLite and PostgreSQL.
  GXPtr<IGXSequenceMgr> mgr;
  GXPtr<IGXSequence> sequence;
  const bool made = conn->QueryInterface(IID_IGXSequenceMgr, mgr.put_void()) == GX_OK &&
                    mgr->CreateSequence("numbers", nullptr, 1, 1, nullptr, sequence.put()) == GX_OK;
  EXPECT_EQ(made, b.sequences) << AllRecords();
  if (made) {
    unsigned long n1 = 0, n2 = 0;
    EXPECT_EQ(sequence->GetNext(&n1), GX_OK);
    EXPECT_EQ(sequence->GetNext(&n2), GX_OK);
    EXPECT_EQ(n1, 1u);
    EXPECT_EQ(n2, 2u);
    EXPECT_EQ(sequence->Drop(), GX_OK);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ClassicDrivers, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.dsn); });

}  // namespace
