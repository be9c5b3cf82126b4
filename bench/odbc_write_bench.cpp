// Row inserts on SQLite through unixODBC, in one run:
//   BM_Insert/table        10,000 rows through a catalogue table's IGXTableOps::AddRow
//                          (AllocRow, three typed setters, AddRow)
//   BM_Insert/raw          the same inserts with raw calls, each row as the table makes
//                          it: SQLAllocStmt, SQLPrepare, three SQLBindParameter,
//                          SQLExecute, SQLFreeStmt
//   BM_Insert/raw_prepared the same inserts on one statement prepared once (a
//                          bound of what any per-row statement can reach)
// and each of them again with the 10,000 rows in one transaction (".../trans":
// the table's through a one-resource coordinator, the raw ones with
// auto-commit off and one SQLEndTran), where SQLite's commit per row no
// longer hides the driver's own cost.
// Read items_per_second as rows per second. The table is emptied before each
// batch of 10,000, outside the timing.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/value.h"
#include "odbc_module.h"
#include "odbc_table.h"
#include "one_resource_trans.h"
#include "query.h"

namespace {

// Rows per iteration; the same number scales items_per_second.
constexpr int kRows = 10000;
// The width of name is repeated as the size 40 in BindRow and in BM_InsertRaw's buffer, so change
// them together.
constexpr char kCreate[] = "CREATE TABLE rows (id INTEGER, name VARCHAR(40), amount DOUBLE)";
constexpr char kInsert[] = "INSERT INTO rows (id, name, amount) VALUES (?, ?, ?)";

// Holds two separate connections to the same SQLite file: conn, with table and ops, goes through
// the driver, and dbc through plain ODBC calls on its own environment.
struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "odbc_write_bench_XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so pattern holds the real directory name afterwards.
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    // Each temporary stream closes at the end of its statement, so the file is complete before
    // anything reads it.
    std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    std::ofstream(dir + "/odbc.ini") << "[books]\nDriver = SQLite3\nDatabase = " << dir
                                     << "/bench.db\nSyncPragma = OFF\n";
    // Both variables must be set before the first connect, when unixODBC looks up the "books" data
    // source.
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    const std::string key = GX_GDS_SERVER_ROOT "\\CCS0";
    std::ofstream(dir + "/gx.conf") << "[" << key << "]\n[" << key << "\\DAE\\DRIVERS\\1]\n"
                                    << "LIBRARY = \"/usr/lib/x86_64-linux-gnu/libodbc.so.2\"\nNAME = \"ODBC\"\n";
    GXSetEngineIdentity("CCS0", 1);
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    driver = GXPtr<GXDSODBCModule>::Adopt(new GXDSODBCModule);
    driver->Init(context.get());
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", "books");
    if (driver->CreateConn(0, 1, props.get(), conn.put()) != GX_OK) abort();
    // The table has to exist before GetTable asks for it by name.
    Exec(kCreate);
    if (conn->GetTable("rows", table.put()) != GX_OK) abort();
    // ops is another interface of the same table object: values are set through table, and the row
    // is sent through ops.
    if (table->QueryInterface(IID_IGXTableOps, ops.put_void()) != GX_OK) abort();

    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    if (!SQL_SUCCEEDED(SQLConnect(dbc, (SQLCHAR*)"books", SQL_NTS, nullptr, 0, nullptr, 0))) abort();
  }
  // The table's interfaces and the connection are released before the driver is uninitialised, and
  // the directory goes last because the database file in it is in use until then. The error_code
  // overload keeps remove_all from throwing on a file system error.
  ~Fixture() {
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    ops.reset();
    table.reset();
    conn.reset();
    driver->Uninit(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Runs on the driver's connection, not on dbc, and aborts on failure.
  void Exec(const char* sql) {
    GXPtr<IGXQuery> query = GXPtr<IGXQuery>::Adopt(GXQuery::Make(nullptr));
    query->SetSQL(sql);
    GXPtr<IGXResultSet> rs;
    if (conn->ExecuteQuery(0, query.get(), nullptr, nullptr, rs.put()) != GX_OK) abort();
  }
  std::string dir;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXDSODBCModule> driver;
  GXPtr<IGXDataConn> conn;
  GXPtr<IGXTable> table;
  GXPtr<IGXTableOps> ops;
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
};

Fixture& F() {
  // Built on the first call, then shared by all the benchmarks and kept until the process ends.
  static Fixture* f = new Fixture;
  return *f;
}

// The longest result is "name 9999", nine characters, well inside the 40-byte buffer of the raw
// inserts.
std::string Name(int i) { return "name " + std::to_string(i); }

void BM_InsertTable(benchmark::State& state) {
  Fixture& f = F();
  const bool inTrans = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Without this the table would grow by 10,000 rows with each iteration.
    f.Exec("DELETE FROM rows");
    state.ResumeTiming();
    // Stays null without the argument, and AddRow then gets no transaction. Otherwise each
    // iteration has a new one.
    GXPtr<OneResourceTrans> trans;
    if (inTrans) trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
    for (int i = 0; i < kRows; ++i) {
      const std::string name = Name(i);
      f.table->AllocRow();
      // Ordinals count from 1 in the column order of kCreate. Row 3 is 3, "name 3", 1.5.
      f.table->SetValueInt(1, static_cast<unsigned long>(i));
      f.table->SetValueString(2, name.c_str());
      f.table->SetValueDouble(3, i * 0.5);
      if (f.ops->AddRow(0, trans.get(), f.conn.get()) != GX_OK) {
        state.SkipWithError("AddRow failed");
        return;
      }
    }
    // Runs while the clock is on, so the single commit is part of the measured batch.
    if (trans && trans->Commit() != GX_OK) {
      state.SkipWithError("Commit failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// One row's parameters bound as the table binds them.
void BindRow(SQLHSTMT stmt, SQLINTEGER* id, char* name, SQLLEN* nameLength, double* amount) {
  // ODBC stores these addresses and reads them at SQLExecute, so the variables must outlive the
  // execution. The null length pointer is fine for a fixed-size type and means the value is not
  // NULL.
  SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 10, 0, id, 4, nullptr);
  // The length comes from nameLength, because the text in name has no terminator.
  SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, name, 40, nameLength);
  SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, amount, 8, nullptr);
}

void BM_InsertRaw(benchmark::State& state) {
  Fixture& f = F();
  // The first argument selects one prepared statement for the whole batch, the second one
  // transaction for the whole batch.
  const bool once = state.range(0) != 0;
  const bool inTrans = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    // This runs on the other connection, so it must be finished before dbc opens its transaction:
    // SQLite allows one writer at a time.
    f.Exec("DELETE FROM rows");
    state.ResumeTiming();
    if (inTrans)
      SQLSetConnectAttr(f.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    // Declared outside the row loop so that their addresses stay valid for the statement that is
    // bound only once.
    SQLINTEGER id = 0;
    char name[40];
    SQLLEN nameLength = 0;
    double amount = 0;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (once) {
      SQLAllocHandle(SQL_HANDLE_STMT, f.dbc, &stmt);
      SQLPrepare(stmt, (SQLCHAR*)kInsert, SQL_NTS);
      BindRow(stmt, &id, name, &nameLength, &amount);
    }
    for (int i = 0; i < kRows; ++i) {
      const std::string text = Name(i);
      // Overwrites the bound buffer; a statement prepared once picks up the new values at its next
      // SQLExecute without binding again.
      std::memcpy(name, text.c_str(), text.size());
      nameLength = static_cast<SQLLEN>(text.size());
      id = i;
      amount = i * 0.5;
      if (!once) {
        SQLAllocHandle(SQL_HANDLE_STMT, f.dbc, &stmt);
        SQLPrepare(stmt, (SQLCHAR*)kInsert, SQL_NTS);
        BindRow(stmt, &id, name, &nameLength, &amount);
      }
      if (!SQL_SUCCEEDED(SQLExecute(stmt))) {
        state.SkipWithError("SQLExecute failed");
        return;
      }
      if (!once) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    if (once) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (inTrans) {
      SQLEndTran(SQL_HANDLE_DBC, f.dbc, SQL_COMMIT);
      // Auto-commit goes back on because dbc is shared with later iterations and benchmarks, whose
      // setup and per-row commits rely on it.
      SQLSetConnectAttr(f.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(BM_InsertTable)->Name("BM_Insert/table")->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_InsertRaw)->Name("BM_Insert/raw")->Args({0, 0})->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_InsertRaw)->Name("BM_Insert/raw_prepared")->Args({1, 0})->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_InsertTable)->Name("BM_Insert/table/trans")->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// The pair is {prepared once, one transaction}, so {0, 1} prepares for every row but commits once.
BENCHMARK(BM_InsertRaw)->Name("BM_Insert/raw/trans")->Args({0, 1})->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_InsertRaw)
    ->Name("BM_Insert/raw_prepared/trans")
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_MAIN();
