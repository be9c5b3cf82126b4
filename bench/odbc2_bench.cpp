// The JDBC-style ODBC driver on SQLite through unixODBC, in one run:
//   BM_Connect/cached  CreateConn + Release of a cached connection of this driver
//   BM_Connect/pooled  SQLDriverConnect + SQLDisconnect with unixODBC's pooling
// both on 16 threads (items_per_second: connects per second), and the row path
// over 100,000 rows of five columns (integer, varchar, double, date, integer),
// each value of each row read (items_per_second: rows per second):
//   BM_Rows/forward    libdataaccess2 and this driver, forward-only, fetch size 100
//   BM_Rows/scroll     the same, scroll-insensitive (the front end's page cache)
//   BM_Rows/raw        SQLExecDirect and SQLExtendedFetch into 100-row
//                      column-wise bindings, the values read off the arrays
//   BM_Rows/*_pg      the same three on PostgreSQL (a server the bench starts)
//   BM_Query/timeout/<s>  a one-row ExecuteQuery with a query time-out of s
//                      seconds (0: none) through the front end
// and the write path: 10,000 rows (integer, varchar, double) inserted in one
// transaction (items_per_second: rows per second), the table emptied first:
//   BM_Write/front/1    libdataaccess2 and this driver: a prepared INSERT,
//                       the three setters and ExecuteUpdate per row
//   BM_Write/front/100  the same in batches of 100 rows (AddBatch, ExecuteBatch)
//   BM_Write/raw/1      SQLPrepare once, SQLBindParameter and SQLExecute per row
//   BM_Write/raw/100    SQLParamOptions(100) executions over 100-row arrays
//   BM_Write/*_pg       the same on PostgreSQL
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "gx/value.h"
#include "data2_module.h"
#include "driver_bench_setup.h"
#include "driver_binder.h"
#include "odbc2_module.h"
#include "odbc_pooled_connect.h"
#include "pg_server.h"

namespace {

struct Fixture {
  Fixture() {
    // The PostgreSQL passes run on a server of the bench's own, started first
    // (the driver manager reads odbc.ini once).
    pg.SetUp();
    benchsetup::WriteOdbcFiles(dir,
                               "[ODBC]\nPooling = Yes\n\n" + benchsetup::SqliteOdbcDriver("CPTimeout = 120\n") +
                                   "\n[PostgreSQL]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n",
                               benchsetup::SqliteDataSource("books", dir + "/bench.db") + "\n" +
                                   pg.DataSource("pgbench"));
    benchsetup::StartContext(dir,
                             benchsetup::Section("DAE2\\DRIVERS\\1") +
                                 "LIBRARY = \"/usr/lib/x86_64-linux-gnu/libodbc.so.2\"\nNAME = \"ODBC\"\n" +
                                 "GUID = \"" + kOdbc2ClassId + "\"\nENABLE = 1\nPRIORITY = 1\n" +
                                 benchsetup::Section("DAE2\\DATASOURCES") + "books = \"ODBC\"\npgbench = \"ODBC\"\n",
                             &context, &events);
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    driver = GXPtr<GXODBC2Module>::Adopt(new GXODBC2Module);
    if (driver->Init(context.get()) != GX_OK) abort();
    props = benchsetup::Props({{"DSN", "books"}});
    front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    front->Init(context.get());
    if (front->CreateConn(0, GX_JDBC_DRIVER_ODBC, props.get(), frontConn.put()) != GX_OK) abort();
    FillRows();
    if (pg.Running() &&
        pg.Psql("CREATE TABLE rows5 AS SELECT x AS id, ('name' || x)::varchar(24) AS name, x * 1.5::float8 AS amount, "
                "DATE '2020-01-01' + x % 1000 AS day, x % 7 AS qty FROM generate_series(1, 100000) AS x") == 0) {
      front->CreateConn(0, GX_JDBC_DRIVER_ODBC, benchsetup::Props({{"DSN", "pgbench"}, {"USER", "gxtest"}}).get(),
                        pgConn.put());
    }
  }
  // 100,000 rows of five columns, made once.
  void FillRows() {
    GXPtr<IGXDBStatement> s;
    frontConn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, s.put());
    unsigned long count = 0;
    s->ExecuteUpdate("DROP TABLE IF EXISTS rows5", &count);
    s->ExecuteUpdate("CREATE TABLE rows5 (id INTEGER, name VARCHAR(24), amount DOUBLE, day DATE, qty INTEGER)",
                     &count);
    if (s->ExecuteUpdate("INSERT INTO rows5 WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                         "WHERE x < 100000) SELECT x, 'name' || x, x * 1.5, date('2020-01-01', '+' || (x % 1000) "
                         "|| ' days'), x % 7 FROM c",
                         &count) != GX_OK)
      abort();
  }
  ~Fixture() { benchsetup::RemoveDir(dir); }
  odbctest::PgServer pg;
  std::string dir = benchsetup::MakeDir("odbc2_bench");
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<DriverBinder> binder = GXPtr<DriverBinder>::Adopt(new DriverBinder);
  GXPtr<GXODBC2Module> driver;
  GXPtr<IGXValList> props;
  GXPtr<GXData2Module> front;
  GXPtr<IGXDBConnection> frontConn;
  GXPtr<IGXDBConnection> pgConn;  // null when the server did not start
};

Fixture& F() {
  static Fixture* f = [] {
    auto* made = new Fixture;  // outlives the benchmark threads; its directory and server go at the end
    static Fixture* const kept = made;
    std::atexit([] {
      kept->pg.TearDown();
      benchsetup::RemoveDir(kept->dir);
    });
    return made;
  }();
  return *f;
}

void BM_ConnectCached(benchmark::State& state) {
  Fixture& f = F();
  benchsetup::RunConnects(state, [&] {
    IGXDBConnection* conn = nullptr;
    if (f.driver->CreateConn(0, 1, f.props.get(), &conn) != GX_OK) return false;
    conn->Release();
    return true;
  });
}
BENCHMARK(BM_ConnectCached)->Name("BM_Connect/cached")->Threads(16)->UseRealTime();

void BM_ConnectPooled(benchmark::State& state) {
  F();
  RunPooledConnects(state, "DSN=books");
}
BENCHMARK(BM_ConnectPooled)->Name("BM_Connect/pooled")->Threads(16)->UseRealTime();

constexpr long kRows = 100000;
constexpr char kRowsQuery[] = "SELECT id, name, amount, day, qty FROM rows5";

// Every row's five values through the front end; the rows read.
__attribute__((noinline)) long Odbc2ReadFront(IGXDBConnection* conn, int type) {
  GXPtr<IGXDBStatement> s;
  if (conn->CreateStatement(type, GX_JDBC_CONCUR_READ_ONLY, s.put()) != GX_OK) return -1;
  s->SetFetchSize(100);
  GXPtr<IGXDBResultSet> rs;
  if (s->ExecuteQuery(kRowsQuery, rs.put()) != GX_OK || !rs) return -1;
  long rows = 0, sum = 0;
  char has = 0;
  while (rs->Next(&has) == GX_OK && has) {
    int id = 0, qty = 0;
    char name[32];
    double amount = 0;
    tagGXDate day{};
    rs->GetInt(1, &id);
    rs->GetString(2, name, sizeof name);
    rs->GetDouble(3, &amount);
    rs->GetDate(4, &day);
    rs->GetInt(5, &qty);
    sum += id + qty + day.day + static_cast<long>(amount) + name[0];
    ++rows;
  }
  benchmark::DoNotOptimize(sum);
  return rows;
}

// The same with raw calls: 100-row column-wise blocks, the values copied off the arrays.
__attribute__((noinline)) long Odbc2ReadRaw(SQLHDBC dbc) {
  constexpr SQLULEN kBlock = 100;
  SQLHSTMT h = SQL_NULL_HSTMT;
  SQLAllocStmt(dbc, &h);
  SQLSetStmtOption(h, SQL_ROWSET_SIZE, kBlock);
  if (!SQL_SUCCEEDED(SQLExecDirect(h, (SQLCHAR*)kRowsQuery, SQL_NTS))) return -1;
  static SQLINTEGER id[kBlock], qty[kBlock];
  static char name[kBlock][32];
  static double amount[kBlock];
  static DATE_STRUCT day[kBlock];
  static SQLLEN length[5][kBlock];
  SQLBindCol(h, 1, SQL_C_LONG, id, sizeof id[0], length[0]);
  SQLBindCol(h, 2, SQL_C_CHAR, name, sizeof name[0], length[1]);
  SQLBindCol(h, 3, SQL_C_DOUBLE, amount, sizeof amount[0], length[2]);
  SQLBindCol(h, 4, SQL_C_DATE, day, sizeof day[0], length[3]);
  SQLBindCol(h, 5, SQL_C_LONG, qty, sizeof qty[0], length[4]);
  SQLUSMALLINT status[kBlock];
  SQLULEN got = 0;
  long rows = 0, sum = 0;
  while (SQL_SUCCEEDED(SQLExtendedFetch(h, SQL_FETCH_NEXT, 0, &got, status)) && got > 0) {
    for (SQLULEN r = 0; r < got; ++r) {
      char copy[32];
      std::memcpy(copy, name[r], std::min<size_t>(static_cast<size_t>(length[1][r]) + 1, sizeof copy));
      sum += id[r] + qty[r] + day[r].day + static_cast<long>(amount[r]) + copy[0];
    }
    rows += static_cast<long>(got);
  }
  SQLFreeStmt(h, SQL_DROP);
  benchmark::DoNotOptimize(sum);
  return rows;
}

// range(0): the result-set type; range(1): 1 for PostgreSQL, 0 for SQLite.
void BM_RowsFront(benchmark::State& state) {
  Fixture& f = F();
  IGXDBConnection* conn = state.range(1) ? f.pgConn.get() : f.frontConn.get();
  if (!conn) {
    state.SkipWithError("no PostgreSQL server");
    return;
  }
  for (auto _ : state)
    if (Odbc2ReadFront(conn, static_cast<int>(state.range(0))) != kRows) state.SkipWithError("row count");
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowsFront)->Name("BM_Rows/forward")->Args({GX_JDBC_TYPE_FORWARD_ONLY, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsFront)->Name("BM_Rows/scroll")->Args({GX_JDBC_TYPE_SCROLL_INSENSITIVE, 0})->Unit(benchmark::kMillisecond);

void BM_RowsRaw(benchmark::State& state) {
  Fixture& f = F();
  const bool postgres = state.range(0) != 0;
  if (postgres && !f.pgConn) {
    state.SkipWithError("no PostgreSQL server");
    return;
  }
  SQLHENV env = SQL_NULL_HENV;
  SQLAllocEnv(&env);
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocConnect(env, &dbc);
  SQLConnect(dbc, (SQLCHAR*)(postgres ? "pgbench" : "books"), SQL_NTS, (SQLCHAR*)(postgres ? "gxtest" : ""), SQL_NTS,
             (SQLCHAR*)"", SQL_NTS);
  for (auto _ : state)
    if (Odbc2ReadRaw(dbc) != kRows) state.SkipWithError("row count");
  SQLDisconnect(dbc);
  SQLFreeConnect(dbc);
  SQLFreeEnv(env);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowsRaw)->Name("BM_Rows/raw")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsFront)->Name("BM_Rows/forward_pg")->Args({GX_JDBC_TYPE_FORWARD_ONLY, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsFront)->Name("BM_Rows/scroll_pg")->Args({GX_JDBC_TYPE_SCROLL_INSENSITIVE, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsRaw)->Name("BM_Rows/raw_pg")->Arg(1)->Unit(benchmark::kMillisecond);

// One row of one query; false when it failed.
__attribute__((noinline)) bool Odbc2OneRowQuery(IGXDBStatement* s) {
  GXPtr<IGXDBResultSet> rs;
  if (s->ExecuteQuery("SELECT qty FROM rows5 WHERE rowid = 7", rs.put()) != GX_OK || !rs) return false;
  char has = 0;
  int qty = 0;
  rs->Next(&has);
  rs->GetInt(1, &qty);
  benchmark::DoNotOptimize(qty);
  return true;
}

void BM_QueryTimeOut(benchmark::State& state) {
  Fixture& f = F();
  GXPtr<IGXDBStatement> s;
  f.frontConn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, s.put());
  s->SetQueryTimeout(static_cast<unsigned long>(state.range(0)));
  for (auto _ : state)
    if (!Odbc2OneRowQuery(s.get())) {
      state.SkipWithError("ExecuteQuery");
      break;
    }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueryTimeOut)->Name("BM_Query/timeout")->Arg(0)->Arg(30);

constexpr long kWriteRows = 10000;
constexpr char kInsert[] = "INSERT INTO w3 (id, name, amount) VALUES (?, ?, ?)";

// The table emptied (made on first use) through `conn`.
bool EmptyW3(IGXDBConnection* conn, bool postgres) {
  GXPtr<IGXDBStatement> s;
  if (conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, s.put()) != GX_OK) return false;
  unsigned long count = 0;
  s->ExecuteUpdate(postgres ? "CREATE TABLE IF NOT EXISTS w3 (id INTEGER, name VARCHAR(24), amount DOUBLE PRECISION)"
                            : "CREATE TABLE IF NOT EXISTS w3 (id INTEGER, name VARCHAR(24), amount DOUBLE)",
                   &count);
  return s->ExecuteUpdate("DELETE FROM w3", &count) == GX_OK;
}

// 10,000 rows through the front end in one transaction, `batch` rows an execution.
__attribute__((noinline)) bool Odbc2WriteFront(IGXDBConnection* conn, long batch) {
  GXPtr<IGXDBPreparedStatement> p;
  if (conn->PrepareStatement(kInsert, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, p.put()) != GX_OK) return false;
  conn->SetAutoCommit(0);
  char name[24];
  bool ok = true;
  for (long i = 0; i < kWriteRows && ok; ++i) {
    std::snprintf(name, sizeof name, "name%ld", i);
    p->SetInt(1, static_cast<unsigned long>(i));
    p->SetString(2, name);
    p->SetDouble(3, i * 1.5);
    if (batch == 1) {
      unsigned long count = 0;
      ok = p->ExecuteUpdate(nullptr, &count) == GX_OK;
    } else {
      p->AddBatch(nullptr);
      if ((i + 1) % batch == 0) {
        GXPtr<IGXValList> counts;
        ok = p->ExecuteBatch(counts.put()) == GX_OK;
      }
    }
  }
  ok = conn->Commit() == GX_OK && ok;
  conn->SetAutoCommit(1);
  return ok;
}

// The same with raw calls: the statement prepared once, the parameters
// bound per execution from `batch`-row arrays.
__attribute__((noinline)) bool Odbc2WriteRaw(SQLHDBC dbc, long batch) {
  SQLHSTMT h = SQL_NULL_HSTMT;
  SQLAllocStmt(dbc, &h);
  SQLSetConnectOption(dbc, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
  if (!SQL_SUCCEEDED(SQLPrepare(h, (SQLCHAR*)kInsert, SQL_NTS))) return false;
  static SQLINTEGER id[100];
  static char name[100][24];
  static double amount[100];
  static SQLLEN length[3][100];
  SQLULEN done = 0;
  if (batch > 1) SQLParamOptions(h, static_cast<SQLULEN>(batch), &done);
  bool ok = true;
  for (long i = 0; i < kWriteRows && ok; ++i) {
    const long r = i % batch;
    id[r] = static_cast<SQLINTEGER>(i);
    length[1][r] = std::snprintf(name[r], sizeof name[r], "name%ld", i);
    amount[r] = i * 1.5;
    length[0][r] = length[2][r] = 0;
    if (r + 1 < batch) continue;
    SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, id, 0, length[0]);
    SQLBindParameter(h, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 24, 0, name, sizeof name[0], length[1]);
    SQLBindParameter(h, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, amount, 0, length[2]);
    ok = SQL_SUCCEEDED(SQLExecute(h));
  }
  ok = SQL_SUCCEEDED(SQLTransact(SQL_NULL_HENV, dbc, SQL_COMMIT)) && ok;
  SQLSetConnectOption(dbc, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON);
  SQLFreeStmt(h, SQL_DROP);
  return ok;
}

// range(0): rows an execution; range(1): 1 for PostgreSQL.
void BM_WriteFront(benchmark::State& state) {
  Fixture& f = F();
  const bool postgres = state.range(1) != 0;
  IGXDBConnection* conn = postgres ? f.pgConn.get() : f.frontConn.get();
  if (!conn) {
    state.SkipWithError("no PostgreSQL server");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const bool emptied = EmptyW3(conn, postgres);
    state.ResumeTiming();
    if (!emptied || !Odbc2WriteFront(conn, state.range(0))) {
      state.SkipWithError("insert");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kWriteRows);
}
BENCHMARK(BM_WriteFront)->Name("BM_Write/front")->Args({1, 0})->Args({100, 0})->Unit(benchmark::kMillisecond);

void BM_WriteRaw(benchmark::State& state) {
  Fixture& f = F();
  const bool postgres = state.range(1) != 0;
  IGXDBConnection* conn = postgres ? f.pgConn.get() : f.frontConn.get();
  if (!conn) {
    state.SkipWithError("no PostgreSQL server");
    return;
  }
  SQLHENV env = SQL_NULL_HENV;
  SQLAllocEnv(&env);
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocConnect(env, &dbc);
  SQLConnect(dbc, (SQLCHAR*)(postgres ? "pgbench" : "books"), SQL_NTS, (SQLCHAR*)(postgres ? "gxtest" : ""), SQL_NTS,
             (SQLCHAR*)"", SQL_NTS);
  for (auto _ : state) {
    state.PauseTiming();
    const bool emptied = EmptyW3(conn, postgres);
    state.ResumeTiming();
    if (!emptied || !Odbc2WriteRaw(dbc, state.range(0))) {
      state.SkipWithError("insert");
      break;
    }
  }
  SQLDisconnect(dbc);
  SQLFreeConnect(dbc);
  SQLFreeEnv(env);
  state.SetItemsProcessed(state.iterations() * kWriteRows);
}
BENCHMARK(BM_WriteRaw)->Name("BM_Write/raw")->Args({1, 0})->Args({100, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFront)->Name("BM_Write/front_pg")->Args({1, 1})->Args({100, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRaw)->Name("BM_Write/raw_pg")->Args({1, 1})->Args({100, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
