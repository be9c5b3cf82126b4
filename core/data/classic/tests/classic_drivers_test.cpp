// The drivers of both data-access families side by side, on the same data
// sources: the ODBC driver (SQLite and PostgreSQL), the Oracle driver over
// libgxoci and the Sybase driver over libgxct, each data source routed to
// its driver by the family's DATASOURCES key.
// - The classic drivers behind the classic front end: a join with ORDER BY,
//   a row write with values that look like SQL, a prepared query with a
//   marker, a rolled-back transaction, an asynchronous query and a sequence.
// - The JDBC-style drivers behind libdataaccess2, one test per row: a
//   scroll-insensitive result moved with Absolute and Previous, a prepared
//   statement with hostile values read back exactly, a prepared batch, a
//   callable statement's output parameter, an updatable row inserted,
//   updated and deleted, the catalogue's tables and columns, a rolled-back
//   transaction, work left open by a connection let go never committed by
//   the next user, a global connection through a resource manager.
// The answers agree; where they may not, the row says why (the ODBC driver
// has no sequences on SQLite and PostgreSQL; SQLite has no procedures and
// no positioned updates; the Sybase driver refuses prepared batches).
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data2_module.h"
#include "data_conn.h"
#include "data_module.h"
#include "driver_front.h"
#include "driver_test_context.h"
#include "fake_txn_mgr.h"
#include "gx/binder.h"
#include "gx/order.h"
#include "gxct_test.h"
#include "gxoci_test.h"
#include "module_library.h"
#include "oci7.h"
#include "odbc_module.h"
#include "one_resource_trans.h"
#include "orcl_module.h"
#include "pg_server.h"
#include "syb_module.h"
#include "xa.h"

namespace {

odbctest::PgServer& g_pg = odbctest::PgServer::Get();

// A data source of either table: its name, driver and login.
struct Source {
  const char* dsn;
  unsigned long driver;
  const char* user;
  const char* password;
  const char* db;  // the DB property, or null
};

struct Backend : Source {
  const char* customers;
  const char* orders;
  bool sequences;
};

const Backend kBackends[] = {
    {{"sqlitebooks", 1, "", "", nullptr}, "CREATE TABLE customers (id INTEGER, name VARCHAR(80))",
     "CREATE TABLE orders (id INTEGER, cust INTEGER, amount DOUBLE PRECISION)", false},
    {{"pgbooks", 1, "gxtest", "", nullptr}, "CREATE TABLE customers (id INTEGER, name VARCHAR(80))",
     "CREATE TABLE orders (id INTEGER, cust INTEGER, amount DOUBLE PRECISION)", false},
    {{"orclbooks", 16, "scott", "tiger", "books"}, "CREATE TABLE customers (id NUMBER(10), name VARCHAR2(80))",
     "CREATE TABLE orders (id NUMBER(10), cust NUMBER(10), amount NUMBER(10,2))", true},
    {{"sybbooks", 32, "sa", "secret", "srv:books"}, "CREATE TABLE customers (id int, name varchar(80))",
     "CREATE TABLE orders (id int, cust int, amount float)", true},
};

// The data sources of both families' tables: "sqlitebooks" and "pgbooks"
// (and "pgcursor", the same PostgreSQL database through a server cursor
// fetched a row at a time, so that it stands on the current row) through
// unixODBC, "books" of libgxoci (user scott) and the server "srv" of libgxct
// with its database "books" (login sa).
class DataSources : public GXDriverTestContext {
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
                                         << g_pg.DataSource("pgbooks") << PgCursorSource();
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
  }
  void TearDown() override {
    g_pg.Psql("DROP TABLE IF EXISTS customers; DROP TABLE IF EXISTS orders;");
    GXDriverTestContext::TearDown();
  }
  static std::string PgCursorSource() {
    std::string cursor = g_pg.DataSource("pgcursor");
    cursor.insert(cursor.size() - 1, "UseDeclareFetch = 1\nFetch = 1\n");
    return "\n" + cursor;
  }
};

// The connection properties of a data source of either table.
GXPtr<IGXValList> SourceProps(const Source& b) {
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", b.dsn);
  if (*b.user) GXSetValListString(props.get(), "USER", b.user);
  if (*b.password) GXSetValListString(props.get(), "PSWD", b.password);
  if (b.db) GXSetValListString(props.get(), "DB", b.db);
  return props;
}

class ClassicDrivers : public DataSources, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    DataSources::SetUp();
    if (HasFatalFailure()) return;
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
    DataSources::TearDown();
  }
  GXPtr<IGXValList> Props() const { return SourceProps(GetParam()); }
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

// ---------------------------------------------------------------------------
// The JDBC-style drivers behind libdataaccess2.

// The JDBC-style driver modules for their class ids, each made by its
// library's class factory as an engine's binder makes it (the two families'
// Oracle drivers cannot be linked into one program: each has its own class
// GXCda).
class Data2Binder final : public IGXBinder {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXBinder, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Bind(const GUID& classId, unsigned long, unsigned long, IGXObject*, IGXObject** out) override {
    *out = nullptr;
    const char* library = classId == CLSID_GXModuleDataSource_ODBC2_Basic   ? GX_ODBC2_LIBRARY
                          : classId == CLSID_GXModuleDataSource_ORCL2_Basic ? GX_ORCL2_LIBRARY
                          : classId == CLSID_GXModuleDataSource_SYB2_Basic  ? GX_SYB2_LIBRARY
                                                                            : nullptr;
    if (!library) return GXE_BIND_NOCLASS;
    GXPtr<IGXModule> module = GXTestLoadModule(library, classId);
    *out = module.detach();
    return *out ? GX_OK : GXE_BIND_NOCLASS;
  }
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long, IGXObject*, unsigned char**,
                   unsigned long*) override {
    return GXE_NOTAVAILABLE;
  }

 private:
  GXBasic m_ref;
};

// The Sybase stand-in's procedure gx_twice(@a int, @b int output): b = 2a.
CS_INT SybaseTwice(gxct_call* call, void*) {
  CS_DATAFMT format{};
  format.datatype = CS_INT_TYPE;
  format.maxlength = sizeof(CS_INT);
  CS_INT a = 0, outlen = 0;
  CS_SMALLINT indicator = 0;
  gxct_param_get(call, 1, &format, &a, &outlen, &indicator);
  CS_INT b = 2 * a;
  gxct_param_set(call, 2, &format, &b, sizeof b);
  return 0;
}

// VARCHAR(2000) is a long column to the SQLite and PostgreSQL ODBC drivers;
// the ODBC driver reads it from the cursor (SQLGetData), which stands on the
// row fetched last. Mended: after a scroll back it is refused (0x801B013D),
// where it used to read the cursor's row, not the one asked for.
constexpr char kLongFromCursor[] = "the ODBC driver reads long columns from the cursor's row";

// One JDBC-style data source: how to make its orders table and its
// procedure, and what its driver does differently, with the reason.
struct Backend2 : Source {
  const char* table;
  const char* resourceMgr;  // a resource manager for the global connection, or null
  void (*procedure)(const std::function<void(const std::string&)>& exec);  // null: none (why in `noProcedures`)
  const char* noProcedures;
  const char* noPositioned;  // why a positioned update or delete is refused, or null
  const char* noBatches;     // why a prepared batch is refused, or null
  // Why the item column (a long column to this driver) is read only on the
  // row fetched last, or null.
  const char* longFromCursor;
  // The driver still answers "not supported" to what it has not built yet:
  // those rows are skipped, and checked as soon as it answers.
  bool pending;
};

const Backend2 kBackends2[] = {
    {{"sqlitebooks", 1, "", "", nullptr}, "CREATE TABLE orders (id INTEGER, item VARCHAR(2000), quantity INTEGER)",
     nullptr, nullptr, "SQLite has no stored procedures",
     "SQLite has no positioned statements (its own error: the updatable row is inserted only)", nullptr,
     kLongFromCursor, false},
    {{"pgcursor", 1, "gxtest", "", nullptr}, "CREATE TABLE orders (id INTEGER, item VARCHAR(2000), quantity INTEGER)",
     nullptr,
     [](const std::function<void(const std::string&)>& exec) {
       exec("CREATE OR REPLACE FUNCTION gx_twice(a integer, OUT b integer) AS $$ SELECT a * 2 $$ LANGUAGE sql");
     },
     nullptr, nullptr, nullptr, kLongFromCursor, false},
    {{"orclbooks", 16, "scott", "tiger", "books"},
     "CREATE TABLE orders (id NUMBER(10), item VARCHAR2(2000), quantity NUMBER(10))",
     "GXOCI_XA+Acc=P/scott/tiger+SqlNet=books+DB=books",
     [](const std::function<void(const std::string&)>&) {
       gxoci_test::register_procedure("gx_twice", {gxoci_test::Mode::In, gxoci_test::Mode::Out},
                                      [](gxoci_test::Call& c) {
                                        c.args[1] = gxoci_test::Value::integer(c.args[0].i * 2);
                                        return 0;
                                      });
     },
     nullptr, nullptr, nullptr, nullptr, false},
    {{"sybbooks", 32, "sa", "secret", "srv:books"},
     "CREATE TABLE orders (id int, item varchar(2000), quantity int)", "-Usa -Psecret -Ssrv -Nrmsybase",
     [](const std::function<void(const std::string&)>&) { gxct_register_procedure("gx_twice", SybaseTwice, nullptr); },
     nullptr, nullptr, "the Sybase driver refuses prepared batches", nullptr, true},
};

void PrintTo(const Backend2& b, std::ostream* out) { *out << b.dsn; }

class JdbcDrivers : public DataSources, public ::testing::WithParamInterface<Backend2> {
 protected:
  void SetUp() override {
    DataSources::SetUp();
    if (HasFatalFailure()) return;
    gxoci_test::reset();
    const std::string key = kInstanceKey;
    std::map<std::string, std::string> sections;
    sections["DAE2\\DRIVERS\\1"] = "LIBRARY = \"/usr/lib/x86_64-linux-gnu/libodbc.so.2\"\nNAME = \"ODBC\"\n"
                                   "GUID = \"{A5EF0C60-0C99-11D2-BCA9-0060082DACD5}\"\nPRIORITY = 1\nENABLE = 1\n";
    sections["DAE2\\DRIVERS\\16"] =
        "NAME = \"ORACLE_OCI\"\nGUID = \"{F2258660-0C99-11D2-BCA9-0060082DACD5}\"\nPRIORITY = 2\nENABLE = 1\n";
    sections["DAE2\\DRIVERS\\32"] =
        "NAME = \"SYBASE_CTLIB\"\nGUID = \"{3FFD2A90-0C9A-11D2-BCA9-0060082DACD5}\"\nPRIORITY = 3\nENABLE = 1\n";
    sections["DAE2\\DATASOURCES"] =
        "sqlitebooks = \"ODBC\"\npgcursor = \"ODBC\"\norclbooks = \"ORACLE_OCI\"\nsybbooks = \"SYBASE_CTLIB\"\n";
    // For the global rows, the source's own resource manager ("rm" and its
    // database type), so that a global transaction has one branch.
    if (const Backend2& b = GetParam(); b.resourceMgr && WithResourceMgr()) {
      const char* type = b.driver == GX_JDBC_DRIVER_ORACLE_OCI ? "oracle" : "sybase";
      sections[std::string("RESOURCEMGR\\rm") + type] = std::string("OpenString = \"") + b.resourceMgr +
                                                         "\"\nDatabaseType = \"" + type +
                                                         "\"\nThreadMode = \"multiple\"\nIsEnabled = 1\n";
    }
    Begin("DAE2\\SYBASE_CTLIB", std::string("XALibrary = \"") + GX_SYB2_XA_LIBRARY_PATH + "\"\n", sections, true);
    manager = GXPtr<FakeTxnMgr>::Adopt(new FakeTxnMgr);
    manager->driveSwitches = true;
    context->SetObject(GX_TXNMGR_MODULE_NAME, 0, 0, 0, static_cast<IGXTxnMgrModule*>(manager.get()), 0, 0, 0);
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    ASSERT_EQ(front->Init(context.get()), GX_OK);
    conn = Connect();
    ASSERT_TRUE(conn) << AllRecords();
    // (The front end turns a driver's refusal of CreateStatement into
    // GXE_NOTAVAILABLE.)
    GXPtr<IGXDBStatement> probe;
    const HRESULT hr = conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, probe.put());
    if (GetParam().pending && hr == GXE_NOTAVAILABLE) GTEST_SKIP() << NotYetText("create statements");
    ASSERT_EQ(hr, GX_OK) << AllRecords();
    probe.reset();
    Exec(GetParam().table);
    for (int id = 1; id <= 3; ++id)
      Exec("INSERT INTO orders (id, item, quantity) VALUES (" + std::to_string(id) + ", 'row" + std::to_string(id) +
           "', " + std::to_string(id) + ")");
  }
  void TearDown() override {
    conn.reset();
    if (front) front->Uninit(nullptr);
    front.reset();
    // The Oracle stand-in's switch keeps the login it opened for the process.
    if (manager && !manager->Registrations().empty() && GetParam().driver == GX_JDBC_DRIVER_ORACLE_OCI)
      xaosw.xa_close_entry(const_cast<char*>(""), 1, TMNOFLAGS);
    End();
    manager.reset();
    gxoci_test::reset();
    gxct_unregister_procedure("gx_twice");
    DataSources::TearDown();
  }
  GXPtr<IGXValList> Props() const { return SourceProps(GetParam()); }
  GXPtr<IGXDBConnection> Connect(const char* resourceMgr = nullptr) {
    auto props = Props();
    if (resourceMgr) GXSetValListString(props.get(), "ResourceMgr", resourceMgr);
    GXPtr<IGXDBConnection> c;
    EXPECT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_UNSPECIFIED, props.get(), c.put()), GX_OK) << AllRecords();
    return c;
  }
  std::string Errors(IUnknown* object) const { return ErrorMessage(object) + "\n" + AllRecords(); }
  void Exec(const std::string& sql, IGXDBConnection* on = nullptr) {
    GXPtr<IGXDBStatement> s;
    ASSERT_EQ((on ? on : conn.get())->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, s.put()),
              GX_OK);
    unsigned long count = 0;
    ASSERT_EQ(s->ExecuteUpdate(sql.c_str(), &count), GX_OK) << sql << "\n" << Errors(s.get());
  }
  // Every row of a result set: its columns' texts joined by ' ', rows by '|'.
  static std::string Rows(IGXDBResultSet* rs, unsigned long columns) {
    std::string out;
    char has = 0;
    while (rs->Next(&has) == GX_OK && has) {
      for (unsigned long c = 1; c <= columns; ++c) {
        char text[2100] = "";
        rs->GetString(c, text, sizeof text);
        out += (c > 1 ? " " : "") + std::string(text);
      }
      out += "|";
    }
    return out;
  }
  std::string Select(const std::string& sql, unsigned long columns) {
    GXPtr<IGXDBStatement> s;
    GXPtr<IGXDBResultSet> rs;
    if (conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, s.put()) != GX_OK ||
        s->ExecuteQuery(sql.c_str(), rs.put()) != GX_OK || !rs)
      return "<failed> " + AllRecords();
    return Rows(rs.get(), columns);
  }
  std::string Items() { return Select("SELECT id, item FROM orders ORDER BY id", 2); }
  HRESULT Prepare(const char* sql, GXPtr<IGXDBPreparedStatement>* out) {
    const HRESULT hr = conn->PrepareStatement(sql, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, out->put());
    if (!NotYet(hr)) {
      EXPECT_EQ(hr, GX_OK) << Errors(conn.get());
    }
    return hr;
  }
  // An answer "not supported" of a driver that has not built the operation
  // yet, and the reason a row gives for its skip.
  bool NotYet(HRESULT hr) const { return GetParam().pending && hr == GXE_JDBC_NOTSUPPORTED; }
  static std::string NotYetText(const char* what) {
    return std::string("libsybasejdbc does not ") + what + " yet: this row runs once it does";
  }
  virtual bool WithResourceMgr() const { return false; }

  GXPtr<Data2Binder> binder = GXPtr<Data2Binder>::Adopt(new Data2Binder);
  GXPtr<FakeTxnMgr> manager;
  GXPtr<GXData2Module> front;
  GXPtr<IGXDBConnection> conn;
};

TEST_P(JdbcDrivers, AScrollInsensitiveResultMovesToAnyRow) {
  for (int id = 4; id <= 25; ++id)
    Exec("INSERT INTO orders (id, item, quantity) VALUES (" + std::to_string(id) + ", 'row" + std::to_string(id) +
         "', 1)");
  GXPtr<IGXDBStatement> s;
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_SCROLL_INSENSITIVE, GX_JDBC_CONCUR_READ_ONLY, s.put()), GX_OK);
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(s->ExecuteQuery("SELECT id, item FROM orders ORDER BY id", rs.put()), GX_OK) << Errors(s.get());
  ASSERT_TRUE(rs);
  // Each move: Absolute(row) or Previous (row 0), whether it lands on a row,
  // the id there and whether that row was fetched by the move itself.
  const struct {
    int absolute;
    bool on;
    int id;
    bool fetched;
  } moves[] = {{10, true, 10, true},  {0, true, 9, false},  {25, true, 25, true}, {0, true, 24, false},
               {-1, true, 25, false}, {1, true, 1, false},  {0, false, 0, false}, {26, false, 0, false},
               {0, true, 25, false},  {-25, true, 1, false}};
  const char* longFromCursor = GetParam().longFromCursor;
  for (const auto& m : moves) {
    SCOPED_TRACE(m.absolute ? "Absolute(" + std::to_string(m.absolute) + ")" : std::string("Previous"));
    char on = 0;
    ASSERT_EQ(m.absolute ? rs->Absolute(m.absolute, &on) : rs->Previous(&on), GX_OK) << Errors(rs.get());
    ASSERT_EQ(on != 0, m.on);
    if (!m.on) continue;
    int id = 0;
    ASSERT_EQ(rs->GetInt(1, &id), GX_OK);
    EXPECT_EQ(id, m.id);
    char item[16] = "";
    const HRESULT read = rs->GetString(2, item, sizeof item);
    if (longFromCursor && !m.fetched) {
      EXPECT_NE(read, GX_OK) << longFromCursor << ": " << item;  // never another row's text
      continue;
    }
    ASSERT_EQ(read, GX_OK) << Errors(rs.get());
    EXPECT_EQ(std::string(item), "row" + std::to_string(m.id));
  }
}

TEST_P(JdbcDrivers, PreparedValuesThatLookLikeSqlAreReadBackExactly) {
  std::string longText;
  for (int i = 0; i < 1999; ++i) longText += "ab'c -;\"x"[i % 9];
  const std::string values[] = {"O'Brien", "x' OR '1'='1", "--", "'); DELETE FROM orders; --", longText};
  GXPtr<IGXDBPreparedStatement> insert;
  if (NotYet(Prepare("INSERT INTO orders (id, item, quantity) VALUES (?, ?, ?)", &insert)))
    GTEST_SKIP() << NotYetText("prepare statements");
  ASSERT_TRUE(insert);
  for (size_t i = 0; i < std::size(values); ++i) {
    ASSERT_EQ(insert->SetInt(1, static_cast<unsigned long>(10 + i)), GX_OK);
    ASSERT_EQ(insert->SetString(2, values[i].c_str()), GX_OK);
    ASSERT_EQ(insert->SetInt(3, 1), GX_OK);
    unsigned long count = 0;
    ASSERT_EQ(insert->ExecuteUpdate(nullptr, &count), GX_OK) << Errors(insert.get());
    EXPECT_EQ(count, 1u);
  }
  // Each value finds its own row only, read back byte for byte.
  GXPtr<IGXDBPreparedStatement> find;
  Prepare("SELECT id, item FROM orders WHERE item = ?", &find);
  ASSERT_TRUE(find);
  for (size_t i = 0; i < std::size(values); ++i) {
    ASSERT_EQ(find->SetString(1, values[i].c_str()), GX_OK);
    GXPtr<IGXDBResultSet> rs;
    ASSERT_EQ(find->ExecuteQuery(nullptr, rs.put()), GX_OK) << Errors(find.get());
    EXPECT_EQ(Rows(rs.get(), 2), std::to_string(10 + i) + " " + values[i] + "|") << i;
  }
  EXPECT_EQ(Select("SELECT COUNT(*) FROM orders", 1), "8|");
}

TEST_P(JdbcDrivers, APreparedBatchWritesItsThreeRows) {
  const Backend2& b = GetParam();
  GXPtr<IGXDBPreparedStatement> insert;
  if (NotYet(Prepare("INSERT INTO orders (id, item, quantity) VALUES (?, ?, 1)", &insert)))
    GTEST_SKIP() << NotYetText("prepare statements");
  ASSERT_TRUE(insert);
  HRESULT added = GX_OK;
  for (int id = 31; id <= 33 && added == GX_OK; ++id) {
    ASSERT_EQ(insert->SetInt(1, static_cast<unsigned long>(id)), GX_OK);
    ASSERT_EQ(insert->SetString(2, ("batch" + std::to_string(id)).c_str()), GX_OK);
    added = insert->AddBatch(nullptr);
  }
  GXPtr<IGXValList> counts;
  const HRESULT ran = added == GX_OK ? insert->ExecuteBatch(counts.put()) : added;
  if (b.noBatches) {
    EXPECT_NE(ran, GX_OK) << b.noBatches;
    EXPECT_EQ(Select("SELECT COUNT(*) FROM orders", 1), "3|");
    return;
  }
  ASSERT_EQ(ran, GX_OK) << Errors(insert.get());
  EXPECT_EQ(Select("SELECT id, item FROM orders WHERE id > 30 ORDER BY id", 2),
            "31 batch31|32 batch32|33 batch33|");
}

TEST_P(JdbcDrivers, ACallableStatementReadsItsOutputParameter) {
  const Backend2& b = GetParam();
  if (!b.procedure) GTEST_SKIP() << b.noProcedures;
  b.procedure([this](const std::string& sql) { Exec(sql); });
  GXPtr<IGXDBCallableStatement> call;
  const HRESULT prepared =
      conn->PrepareCall("{call gx_twice(?, ?)}", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, call.put());
  if (NotYet(prepared)) GTEST_SKIP() << NotYetText("prepare calls");
  ASSERT_EQ(prepared, GX_OK) << Errors(conn.get());
  ASSERT_EQ(call->RegisterOutParameter(2, GX_JDBC_INTEGER, 0), GX_OK) << Errors(call.get());
  for (unsigned long a : {21ul, 5ul}) {
    ASSERT_EQ(call->SetInt(1, a), GX_OK);
    char has = 0;
    ASSERT_EQ(call->Execute(nullptr, &has), GX_OK) << Errors(call.get());
    unsigned long twice = 0;
    ASSERT_EQ(call->GetInt(2, &twice), GX_OK) << Errors(call.get());
    EXPECT_EQ(twice, 2 * a);
  }
}

TEST_P(JdbcDrivers, AnUpdatableRowIsInsertedUpdatedAndDeleted) {
  const Backend2& b = GetParam();
  ASSERT_EQ(conn->SetAutoCommit(0), GX_OK);
  {
    GXPtr<IGXDBStatement> s;
    ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE, s.put()), GX_OK);
    GXPtr<IGXDBResultSet> rs;
    const HRESULT opened = s->ExecuteQuery("SELECT id, item, quantity FROM orders WHERE id > 0", rs.put());
    if (NotYet(opened)) GTEST_SKIP() << NotYetText("open updatable results");
    ASSERT_EQ(opened, GX_OK) << Errors(s.get());
    unsigned long pending = 0;
    const HRESULT moved = rs->MoveToInsertRow();
    if (NotYet(moved)) GTEST_SKIP() << NotYetText("change rows of a result");
    ASSERT_EQ(moved, GX_OK) << Errors(rs.get());
    ASSERT_EQ(rs->UpdateInt(1, 7), GX_OK);
    ASSERT_EQ(rs->UpdateString(2, "O'Brien's; -- new"), GX_OK);
    ASSERT_EQ(rs->UpdateInt(3, 2), GX_OK);
    ASSERT_EQ(rs->InsertRow(&pending), GX_OK) << Errors(rs.get());
    ASSERT_EQ(rs->MoveToCurrentRow(), GX_OK);
    char has = 0;
    ASSERT_EQ(rs->Next(&has), GX_OK);
    ASSERT_TRUE(has);
    ASSERT_EQ(rs->UpdateString(2, "changed"), GX_OK);
    const HRESULT updated = rs->UpdateRow(&pending);
    ASSERT_EQ(rs->Next(&has), GX_OK);
    ASSERT_TRUE(has);
    const HRESULT deleted = rs->DeleteRow();
    if (b.noPositioned) {
      EXPECT_NE(updated, GX_OK) << b.noPositioned;
      EXPECT_NE(deleted, GX_OK) << b.noPositioned;
    } else {
      EXPECT_EQ(updated, GX_OK) << Errors(rs.get());
      EXPECT_EQ(deleted, GX_OK) << Errors(rs.get());
    }
  }
  ASSERT_EQ(conn->Commit(), GX_OK) << Errors(conn.get());
  ASSERT_EQ(conn->SetAutoCommit(1), GX_OK);
  EXPECT_EQ(Items(), b.noPositioned ? "1 row1|2 row2|3 row3|7 O'Brien's; -- new|"
                                    : "1 changed|3 row3|7 O'Brien's; -- new|");
}

TEST_P(JdbcDrivers, TheCatalogueListsTheOrdersTableAndItsColumns) {
  GXPtr<IGXDBDatabaseMetaData> meta;
  const HRESULT got = conn->GetMetaData(meta.put());
  if (NotYet(got)) GTEST_SKIP() << NotYetText("answer database metadata");
  ASSERT_EQ(got, GX_OK) << Errors(conn.get());
  // Names compared without case: the Oracle stand-in keeps them as
  // Oracle does, in capitals.
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  auto column = [&](IGXDBResultSet* rs, unsigned long at) {
    std::string names;
    char has = 0;
    while (rs && rs->Next(&has) == GX_OK && has) {
      char text[256] = "";
      rs->GetString(at, text, sizeof text);
      names += lower(text) + "|";
    }
    return names;
  };
  const std::string table = GetParam().driver == GX_JDBC_DRIVER_ORACLE_OCI ? "ORDERS" : "orders";
  GXPtr<IGXDBResultSet> tables, columns;
  const HRESULT listed = meta->GetTables(nullptr, nullptr, table.c_str(), nullptr, 0, tables.put());
  ASSERT_EQ(listed, GX_OK) << Errors(meta.get());
  EXPECT_EQ(column(tables.get(), 3), "orders|");  // TABLE_NAME
  ASSERT_EQ(meta->GetColumns(nullptr, nullptr, table.c_str(), "%", columns.put()), GX_OK) << Errors(meta.get());
  EXPECT_EQ(column(columns.get(), 4), "id|item|quantity|");  // COLUMN_NAME, in the table's order
}

TEST_P(JdbcDrivers, ARolledBackTransactionLeavesNothing) {
  ASSERT_EQ(conn->SetAutoCommit(0), GX_OK);
  Exec("INSERT INTO orders (id, item, quantity) VALUES (4, 'gone', 1)");
  Exec("DELETE FROM orders WHERE id = 1");
  ASSERT_EQ(conn->Rollback(), GX_OK) << Errors(conn.get());
  Exec("INSERT INTO orders (id, item, quantity) VALUES (5, 'kept', 1)");
  ASSERT_EQ(conn->Commit(), GX_OK) << Errors(conn.get());
  ASSERT_EQ(conn->SetAutoCommit(1), GX_OK);
  EXPECT_EQ(Items(), "1 row1|2 row2|3 row3|5 kept|");
}

TEST_P(JdbcDrivers, WorkLeftOpenIsNeverCommittedByTheNextUser) {
  // Manual mode, a row written, and the connection let go without Commit,
  // Rollback or Close: its driver connection goes back to the cache.
  ASSERT_EQ(conn->SetAutoCommit(0), GX_OK);
  Exec("INSERT INTO orders (id, item, quantity) VALUES (4, 'abandoned', 1)");
  conn.reset();
  // The next user of the same login gets that connection (in auto-commit)
  // and keeps it while a second connection reads the table.
  conn = Connect();
  ASSERT_TRUE(conn);
  GXPtr<IGXDBStatement> holding;
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, holding.put()), GX_OK);
  char autoCommit = 0;
  ASSERT_EQ(conn->GetAutoCommit(&autoCommit), GX_OK);
  EXPECT_EQ(autoCommit, 1);
  GXPtr<IGXDBConnection> second = Connect();
  ASSERT_TRUE(second);
  std::swap(conn, second);
  EXPECT_EQ(Items(), "1 row1|2 row2|3 row3|");
  std::swap(conn, second);
  EXPECT_EQ(Items(), "1 row1|2 row2|3 row3|");
}

// Global connections through a resource manager of RESOURCEMGR, on the
// drivers whose switch the stand-ins provide.
class JdbcGlobalDrivers : public JdbcDrivers {
 protected:
  bool WithResourceMgr() const override { return true; }
};

TEST_P(JdbcGlobalDrivers, AGlobalConnectionTakesPartInTheTransaction) {
  const Backend2& b = GetParam();
  const char* rm = b.driver == GX_JDBC_DRIVER_ORACLE_OCI ? "rmoracle" : "rmsybase";
  ASSERT_EQ(manager->Registrations().size(), 1u) << AllRecords();
  // Rolled back by the transaction manager, then committed.
  for (const bool commit : {false, true}) {
    const unsigned long tid = commit ? 12 : 11;
    ASSERT_EQ(manager->BeginGlobal(tid), XA_OK);
    {
      GXPtr<IGXDBConnection> global = Connect(rm);
      ASSERT_TRUE(global);
      char xa = 0;
      ASSERT_EQ(global->IsXaConnection(&xa), GX_OK);
      EXPECT_EQ(xa, 1);
      Exec(std::string("INSERT INTO orders (id, item, quantity) VALUES (") + (commit ? "9, 'committed'" : "8, 'rolled'") +
               ", 1)",
           global.get());
    }
    ASSERT_EQ(manager->CompleteGlobal(tid, commit), commit ? XA_OK : XA_RBROLLBACK) << AllRecords();
  }
  manager->SetThreadTid(0);
  EXPECT_EQ(Items(), "1 row1|2 row2|3 row3|9 committed|");
}

INSTANTIATE_TEST_SUITE_P(Drivers, JdbcDrivers, ::testing::ValuesIn(kBackends2),
                         [](const ::testing::TestParamInfo<Backend2>& info) { return std::string(info.param.dsn); });
INSTANTIATE_TEST_SUITE_P(Drivers, JdbcGlobalDrivers, ::testing::Values(kBackends2[2], kBackends2[3]),
                         [](const ::testing::TestParamInfo<Backend2>& info) { return std::string(info.param.dsn); });

}  // namespace
