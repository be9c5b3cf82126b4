// The JDBC-style Sybase driver's cached connects on libgxct, in one run, on
// 1 and 16 threads (items_per_second: connects per second):
//   BM_Connect/cached  CreateConn + Release through libdataaccess2: the front
//                      end asks the driver, which hands out a free cached
//                      connection reset with "rollback tran", and gives it
//                      back
//   BM_Connect/pool    a minimal pool of libgxct connections: a mutex, a
//                      vector, the same "rollback tran" at each hand-out
// and BM_Connect/<side>/count: 20,000 of each on one thread, a fixed count
// for callgrind (--toggle-collect='*ConnectPass*' counts the passes alone);
// and 100,000 rows of five columns (int, varchar(30), float, datetime,
// char(10)), one getter a value (GetInt, GetString, GetDouble,
// GetTimestamp, GetString; items_per_second: rows per second):
//   BM_Rows/forward    the front end's statement and result set over this
//                      driver's, forward-only, fetch size 100
//   BM_Rows/scroll     the same, scroll-insensitive (the front end's pages)
//   BM_Rows/raw        ct_command, ct_send, ct_results, the same ct_bind of
//                      100 rows into one page, ct_fetch, the same conversions
// and 10,000 executions of a prepared one-row INSERT of three columns,
// auto-commit on (items_per_second: executions per second):
//   BM_Prepared/insert the front end's prepared statement over this
//                      driver's: three setters and ExecuteUpdate a row
//   BM_Prepared/raw    the same dynamic statement: ct_dynamic CS_EXECUTE,
//                      three ct_param, ct_send and the results loop a row
// and 10,000 new rows of three columns on an updatable result, auto-commit
// on (items_per_second: rows per second):
//   BM_InsertRow/updatable  the front end's result set over this driver's
//                      cursor: three Update setters and InsertRow a row
//   BM_InsertRow/raw   the same calls without the driver: a cursor open on
//                      the table, and on a second command a language INSERT
//                      with the three values as ct_param, ct_send and the
//                      results loop a row
// and BM_Timeout/2s: the CPU time of a statement waiting out a 2-second
// query time-out (cpu_ms, cpu_percent of the wait).
#include <benchmark/benchmark.h>
#include <ctpublic.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "data2_module.h"
#include "driver_bench_setup.h"
#include "syb2_test_support.h"

namespace {

// 100,000 rows of five columns, written straight into the stand-in's
// database.
constexpr char kRowsTable[] =
    "CREATE TABLE rows5 (id int, name varchar(30), amount float, day datetime, code char(10));"
    "INSERT INTO rows5 WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 100000) "
    "SELECT i, 'name' || i, i + 0.25, '2020-01-02 03:04:05.250', 'code' FROM c;"
    "CREATE TABLE ins3 (id int, name varchar(30), amount float);"
    "CREATE TABLE ins3r (id int, name varchar(30), amount float);"
    "CREATE TABLE upd3 (id int, name varchar(30), amount float);"
    "CREATE TABLE upd3r (id int, name varchar(30), amount float)";

struct Fixture {
  Fixture() {
    benchsetup::MakeCtServer(dir, kRowsTable);
    benchsetup::StartContext(dir,
                             benchsetup::Section("DAE2\\DRIVERS\\32") + "GUID = \"" + syb2test::kSyb2ClassId +
                                 "\"\nENABLE = 1\nPRIORITY = 1\n" + benchsetup::Section("DAE2\\SYBASE_CTLIB"),
                             &context, &events);
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    front->Init(context.get());
    // The first login (its password check is slow on purpose) before any pass.
    GXPtr<IGXDBConnection> conn;
    if (front->CreateConn(0, GX_JDBC_DRIVER_SYBASE_CTLIB, Props().get(), conn.put()) != GX_OK) abort();
    if (cs_ctx_alloc(CS_VERSION_100, &raw) != CS_SUCCEED || ct_init(raw, CS_VERSION_100) != CS_SUCCEED) abort();
  }
  ~Fixture() { benchsetup::RemoveDir(dir); }
  // The bench's login, as each request's own list.
  static GXPtr<IGXValList> Props() {
    return benchsetup::Props({{"DSN", "bench"}, {"DB", "srv1:pubs"}, {"USER", "bench"}, {"PSWD", "bench"}});
  }
  std::string dir = benchsetup::MakeDir("syb2_bench");
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<syb2test::Syb2Binder> binder = GXPtr<syb2test::Syb2Binder>::Adopt(new syb2test::Syb2Binder);
  GXPtr<GXData2Module> front;
  CS_CONTEXT* raw = nullptr;  // the pool's
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_Cached(benchmark::State& state) {
  Fixture& f = F();
  // Each thread's own properties, as each request has its own.
  GXPtr<IGXValList> props = Fixture::Props();
  benchsetup::RunConnects(state, [&] {
    GXPtr<IGXDBConnection> conn;
    return f.front->CreateConn(0, GX_JDBC_DRIVER_SYBASE_CTLIB, props.get(), conn.put()) == GX_OK;
  });
}
BENCHMARK(BM_Cached)->Name("BM_Connect/cached")->Threads(1)->Threads(16)->UseRealTime();

// One language command run to the end of its results.
bool RunText(CS_COMMAND* cmd, const char* text) {
  if (ct_command(cmd, CS_LANG_CMD, const_cast<char*>(text), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED ||
      ct_send(cmd) != CS_SUCCEED)
    return false;
  CS_INT type = 0;
  CS_RETCODE rc;
  bool ok = true;
  while ((rc = ct_results(cmd, &type)) == CS_SUCCEED) ok = ok && type != CS_CMD_FAIL;
  return ok && rc == CS_END_RESULTS;
}

// The peer: connections kept in a vector under a mutex, "rollback tran" at
// each hand-out.
struct Pool {
  struct Conn {
    CS_CONNECTION* con = nullptr;
    CS_COMMAND* cmd = nullptr;
  };
  std::mutex mutex;
  std::vector<Conn> free;
  Conn Take(CS_CONTEXT* ctx) {
    Conn c;
    {
      std::lock_guard hold(mutex);
      if (!free.empty()) {
        c = free.back();
        free.pop_back();
      }
    }
    if (!c.con) {  // a new connection only while fewer are free than threads ask
      if (ct_con_alloc(ctx, &c.con) != CS_SUCCEED) abort();
      ct_con_props(c.con, CS_SET, CS_USERNAME, const_cast<char*>("bench"), CS_NULLTERM, nullptr);
      ct_con_props(c.con, CS_SET, CS_PASSWORD, const_cast<char*>("bench"), CS_NULLTERM, nullptr);
      if (ct_connect(c.con, const_cast<char*>("srv1"), CS_NULLTERM) != CS_SUCCEED) abort();
      if (ct_cmd_alloc(c.con, &c.cmd) != CS_SUCCEED || !RunText(c.cmd, "USE pubs")) abort();
    }
    if (!RunText(c.cmd, "rollback tran")) abort();
    return c;
  }
  void Give(Conn c) {
    std::lock_guard hold(mutex);
    free.push_back(c);
  }
};

void BM_Pool(benchmark::State& state) {
  Fixture& f = F();
  static Pool pool;
  for (auto _ : state) pool.Give(pool.Take(f.raw));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pool)->Name("BM_Connect/pool")->Threads(1)->Threads(16)->UseRealTime();

constexpr char kRowsQuery[] = "SELECT id, name, amount, day, code FROM rows5";

// Each side's pass (the query sent, every row read) is a function of its
// own, so that callgrind can count it alone (--toggle-collect='*RowsPass*');
// -1 when the query failed.
__attribute__((noinline)) int64_t RowsPass(IGXDBConnection* conn, int type) {
  GXPtr<IGXDBStatement> st;
  GXPtr<IGXDBResultSet> rs;
  if (conn->CreateStatement(type, GX_JDBC_CONCUR_READ_ONLY, st.put()) != GX_OK || st->SetFetchSize(100) != GX_OK ||
      st->ExecuteQuery(kRowsQuery, rs.put()) != GX_OK)
    return -1;
  int64_t sum = 0;
  const int64_t rows = benchsetup::ReadFiveColumnRows(rs.get(), &sum);
  benchmark::DoNotOptimize(sum);
  return rows;
}

// The rows of the query through libdataaccess2: the front end's statement
// and result set over this driver's, fetch size 100, one getter a value.
void BM_Rows(benchmark::State& state) {
  Fixture& f = F();
  GXPtr<IGXValList> props = Fixture::Props();
  GXPtr<IGXDBConnection> conn;
  if (f.front->CreateConn(0, GX_JDBC_DRIVER_SYBASE_CTLIB, props.get(), conn.put()) != GX_OK) abort();
  const int type = state.range(0) ? GX_JDBC_TYPE_SCROLL_INSENSITIVE : GX_JDBC_TYPE_FORWARD_ONLY;
  int64_t rows = 0;
  for (auto _ : state) {
    const int64_t n = RowsPass(conn.get(), type);
    if (n < 0) {
      state.SkipWithError("query");
      return;
    }
    rows += n;
  }
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_Rows)->Name("BM_Rows/forward")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rows)->Name("BM_Rows/scroll")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// One pass, for callgrind.
BENCHMARK(BM_Rows)->Name("BM_Rows/forward/count")->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// The raw side's page: 100 rows of each column, its copied lengths and
// indicators.
struct RawPage {
  static constexpr int kRows = 100;
  struct Column {
    CS_INT type, length;
  };
  static constexpr Column kColumns[5] = {
      {CS_INT_TYPE, 4}, {CS_CHAR_TYPE, 31}, {CS_FLOAT_TYPE, 8}, {CS_DATETIME_TYPE, 8}, {CS_CHAR_TYPE, 11}};
  RawPage() {
    for (int k = 0; k < 5; ++k) {
      values[k].resize(static_cast<size_t>(kColumns[k].length) * kRows);
      copied[k].resize(kRows);
      indicators[k].resize(kRows);
    }
  }
  std::vector<unsigned char> values[5];
  std::vector<CS_INT> copied[5];
  std::vector<CS_SMALLINT> indicators[5];
};

// The same rows with libgxct's own calls: the same binds of 100 rows into
// one page, ct_fetch, the same conversions (texts copied and terminated,
// datetimes cracked).
__attribute__((noinline)) int64_t RawRowsPass(CS_CONTEXT* ctx, CS_COMMAND* cmd, RawPage& page) {
  if (ct_command(cmd, CS_LANG_CMD, const_cast<char*>(kRowsQuery), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED ||
      ct_send(cmd) != CS_SUCCEED)
    return -1;
  int64_t sum = 0, rows = 0;
  CS_INT type = 0;
  while (ct_results(cmd, &type) == CS_SUCCEED) {
    if (type != CS_ROW_RESULT) continue;
    for (int k = 0; k < 5; ++k) {
      CS_DATAFMT format{};
      format.datatype = RawPage::kColumns[k].type;
      format.maxlength = RawPage::kColumns[k].length;
      format.format = RawPage::kColumns[k].type == CS_CHAR_TYPE ? CS_FMT_NULLTERM : CS_FMT_UNUSED;
      format.count = RawPage::kRows;
      ct_bind(cmd, k + 1, &format, page.values[k].data(), page.copied[k].data(), page.indicators[k].data());
    }
    CS_INT n = 0;
    while (ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, &n) == CS_SUCCEED && n > 0) {
      for (int r = 0; r < n; ++r) {
        auto text = [&](int k, char* out, size_t size) {
          const size_t len = std::min<size_t>(static_cast<size_t>(page.copied[k][r]), size - 1);
          std::memcpy(out, page.values[k].data() + static_cast<size_t>(r) * RawPage::kColumns[k].length, len);
          out[len] = 0;
        };
        CS_INT id = 0;
        double amount = 0;
        CS_DATETIME when{};
        std::memcpy(&id, page.values[0].data() + r * 4, 4);
        std::memcpy(&amount, page.values[2].data() + r * 8, 8);
        std::memcpy(&when, page.values[3].data() + r * 8, 8);
        CS_DATEREC day{};
        cs_dt_crack(ctx, CS_DATETIME_TYPE, &when, &day);
        char name[32], code[16];
        text(1, name, sizeof name);
        text(4, code, sizeof code);
        sum += id + name[0] + static_cast<int64_t>(amount) + day.datedmonth + code[0];
        ++rows;
      }
    }
  }
  benchmark::DoNotOptimize(sum);
  return rows;
}

void BM_RowsRaw(benchmark::State& state) {
  Fixture& f = F();
  static Pool pool;
  Pool::Conn c = pool.Take(f.raw);
  RawPage page;
  int64_t rows = 0;
  for (auto _ : state) {
    const int64_t n = RawRowsPass(f.raw, c.cmd, page);
    if (n < 0) {
      state.SkipWithError("query");
      return;
    }
    rows += n;
  }
  pool.Give(c);
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_RowsRaw)->Name("BM_Rows/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RowsRaw)->Name("BM_Rows/raw/count")->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int kPreparedRows = 10000;
constexpr char kInsertText[] = "INSERT INTO ins3 (id, name, amount) VALUES (?, ?, ?)";

// 10,000 executions of the prepared one-row INSERT through libdataaccess2:
// three setters and ExecuteUpdate a row, auto-commit on. Each side's pass
// is a function of its own (--toggle-collect='*InsertPass*').
__attribute__((noinline)) bool PreparedInsertPass(IGXDBPreparedStatement* ps, int first) {
  char name[32];
  for (int i = first; i < first + kPreparedRows; ++i) {
    std::snprintf(name, sizeof name, "name%d", i);
    unsigned long n = 0;
    if (ps->SetInt(1, static_cast<unsigned long>(i)) != GX_OK || ps->SetString(2, name) != GX_OK ||
        ps->SetDouble(3, i + 0.25) != GX_OK || ps->ExecuteUpdate(nullptr, &n) != GX_OK || n != 1)
      return false;
  }
  return true;
}

void BM_PreparedInsert(benchmark::State& state) {
  Fixture& f = F();
  GXPtr<IGXDBConnection> conn;
  if (f.front->CreateConn(0, GX_JDBC_DRIVER_SYBASE_CTLIB, Fixture::Props().get(), conn.put()) != GX_OK) abort();
  GXPtr<IGXDBPreparedStatement> ps;
  if (conn->PrepareStatement(kInsertText, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, ps.put()) != GX_OK)
    abort();
  int first = 0;
  for (auto _ : state) {
    if (!PreparedInsertPass(ps.get(), first)) {
      state.SkipWithError("insert");
      return;
    }
    first += kPreparedRows;
  }
  state.SetItemsProcessed(state.iterations() * kPreparedRows);
}
BENCHMARK(BM_PreparedInsert)->Name("BM_Prepared/insert")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Row i's three values (i, "name<i>", i + 0.25) sent with ct_param on what
// `cmd` holds, named "@p1".."@p3" when `named`, then ct_send and the
// results loop.
bool SendThreeValues(CS_COMMAND* cmd, int i, bool named) {
  char name[32];
  const int length = std::snprintf(name, sizeof name, "name%d", i);
  CS_INT id = i;
  double amount = i + 0.25;
  CS_DATAFMT format{};
  format.maxlength = CS_UNUSED;
  format.status = CS_INPUTVALUE;
  auto param = [&](const char* label, CS_INT type, void* data, CS_INT size) {
    if (named) {
      std::strcpy(format.name, label);
      format.namelen = 3;
    }
    format.datatype = type;
    return ct_param(cmd, &format, data, size, 0) == CS_SUCCEED;
  };
  if (!param("@p1", CS_INT_TYPE, &id, sizeof id) || !param("@p2", CS_CHAR_TYPE, name, length) ||
      !param("@p3", CS_FLOAT_TYPE, &amount, sizeof amount) || ct_send(cmd) != CS_SUCCEED)
    return false;
  CS_INT type = 0;
  CS_RETCODE rc;
  bool ok = true;
  while ((rc = ct_results(cmd, &type)) == CS_SUCCEED) ok = ok && type != CS_CMD_FAIL;
  return ok && rc == CS_END_RESULTS;
}

// The same dynamic statement with libgxct's own calls: prepared once,
// then ct_dynamic CS_EXECUTE, three ct_param, ct_send and the results loop
// a row.
__attribute__((noinline)) bool RawInsertPass(CS_COMMAND* cmd, int first) {
  for (int i = first; i < first + kPreparedRows; ++i)
    if (ct_dynamic(cmd, CS_EXECUTE, const_cast<char*>("rawins"), CS_NULLTERM, nullptr, CS_UNUSED) != CS_SUCCEED ||
        !SendThreeValues(cmd, i, false))
      return false;
  return true;
}

void BM_RawInsert(benchmark::State& state) {
  Fixture& f = F();
  static Pool pool;
  Pool::Conn c = pool.Take(f.raw);
  if (ct_dynamic(c.cmd, CS_PREPARE, const_cast<char*>("rawins"), CS_NULLTERM,
                 const_cast<char*>("INSERT INTO ins3r (id, name, amount) VALUES (?, ?, ?)"), CS_NULLTERM) !=
          CS_SUCCEED ||
      ct_send(c.cmd) != CS_SUCCEED)
    abort();
  CS_INT type = 0;
  while (ct_results(c.cmd, &type) == CS_SUCCEED) {
  }
  int first = 0;
  for (auto _ : state) {
    if (!RawInsertPass(c.cmd, first)) {
      state.SkipWithError("insert");
      return;
    }
    first += kPreparedRows;
  }
  pool.Give(c);
  state.SetItemsProcessed(state.iterations() * kPreparedRows);
}
BENCHMARK(BM_RawInsert)->Name("BM_Prepared/raw")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kInsertRows = 10000;

// 10,000 rows inserted through an updatable result set of libdataaccess2:
// three Update setters and InsertRow a row, on the insert row. Each side's
// pass is a function of its own (--toggle-collect='*InsertRowPass*').
__attribute__((noinline)) bool UpdatableInsertRowPass(IGXDBResultSet* rs, int first) {
  char name[32];
  for (int i = first; i < first + kInsertRows; ++i) {
    std::snprintf(name, sizeof name, "name%d", i);
    unsigned long need = 0;
    if (rs->UpdateInt(1, i) != GX_OK || rs->UpdateString(2, name) != GX_OK || rs->UpdateDouble(3, i + 0.25) != GX_OK ||
        rs->InsertRow(&need) != GX_OK || need != 2)
      return false;
  }
  return true;
}

void BM_UpdatableInsertRow(benchmark::State& state) {
  Fixture& f = F();
  GXPtr<IGXDBConnection> conn;
  if (f.front->CreateConn(0, GX_JDBC_DRIVER_SYBASE_CTLIB, Fixture::Props().get(), conn.put()) != GX_OK) abort();
  GXPtr<IGXDBStatement> st;
  GXPtr<IGXDBResultSet> rs;
  if (conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE, st.put()) != GX_OK ||
      st->ExecuteQuery("SELECT id, name, amount FROM upd3", rs.put()) != GX_OK || rs->MoveToInsertRow() != GX_OK)
    abort();
  int first = 0;
  for (auto _ : state) {
    if (!UpdatableInsertRowPass(rs.get(), first)) {
      state.SkipWithError("InsertRow");
      return;
    }
    first += kInsertRows;
  }
  rs->Close();
  st->Close();
  state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_UpdatableInsertRow)->Name("BM_InsertRow/updatable")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows with libgxct's own calls: the language INSERT with three
// ct_param, ct_send and the results loop a row, on a second command while
// a cursor is open on the table (as the driver's rows are written).
__attribute__((noinline)) bool RawInsertRowPass(CS_COMMAND* cmd, int first) {
  for (int i = first; i < first + kInsertRows; ++i)
    if (ct_command(cmd, CS_LANG_CMD, const_cast<char*>("INSERT upd3r (id,name,amount) VALUES (@p1,@p2,@p3)"),
                   CS_NULLTERM, CS_UNUSED) != CS_SUCCEED ||
        !SendThreeValues(cmd, i, true))
      return false;
  return true;
}

void BM_RawInsertRow(benchmark::State& state) {
  Fixture& f = F();
  static Pool pool;
  Pool::Conn c = pool.Take(f.raw);
  CS_COMMAND* cursor = nullptr;
  if (ct_cmd_alloc(c.con, &cursor) != CS_SUCCEED ||
      ct_cursor(cursor, CS_CURSOR_DECLARE, const_cast<char*>("rawc"), CS_NULLTERM,
                const_cast<char*>("SELECT id, name, amount FROM upd3r"), CS_NULLTERM, CS_FOR_UPDATE) != CS_SUCCEED ||
      ct_cursor(cursor, CS_CURSOR_ROWS, nullptr, CS_UNUSED, nullptr, CS_UNUSED, 1) != CS_SUCCEED ||
      ct_cursor(cursor, CS_CURSOR_OPEN, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_UNUSED) != CS_SUCCEED ||
      ct_send(cursor) != CS_SUCCEED)
    abort();
  CS_INT type = 0;
  while (ct_results(cursor, &type) == CS_SUCCEED && type != CS_CURSOR_RESULT) {
  }
  int first = 0;
  for (auto _ : state) {
    if (!RawInsertRowPass(c.cmd, first)) {
      state.SkipWithError("insert");
      return;
    }
    first += kInsertRows;
  }
  if (ct_cursor(cursor, CS_CURSOR_CLOSE, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_DEALLOC) == CS_SUCCEED &&
      ct_send(cursor) == CS_SUCCEED)
    while (ct_results(cursor, &type) == CS_SUCCEED) {
    }
  ct_cmd_drop(cursor);
  pool.Give(c);
  state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_RawInsertRow)->Name("BM_InsertRow/raw")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A statement with a 2-second query time-out whose execution runs until it
// is cancelled (a recursive count): cpu_percent is the waiting thread's CPU
// time over the wall time of the wait (it waits in ct_poll, 100 ms a poll).
void BM_Timeout(benchmark::State& state) {
  Fixture& f = F();
  GXPtr<IGXDBConnection> conn;
  if (f.front->CreateConn(0, GX_JDBC_DRIVER_SYBASE_CTLIB, Fixture::Props().get(), conn.put()) != GX_OK) abort();
  benchsetup::MeasureTimedOutWaits(state, [&] {
    GXPtr<IGXDBStatement> st;
    conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, st.put());
    st->SetQueryTimeout(2);
    GXPtr<IGXDBResultSet> rs;
    return st->ExecuteQuery("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) SELECT count(*) FROM c",
                            rs.put()) != GX_OK;
  });
}
BENCHMARK(BM_Timeout)->Name("BM_Timeout/2s")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kCountedConnects = 20000;

__attribute__((noinline)) bool CachedConnectPass(IGXData2Module* front, IGXValList* props) {
  for (int i = 0; i < kCountedConnects; ++i) {
    GXPtr<IGXDBConnection> conn;
    if (front->CreateConn(0, GX_JDBC_DRIVER_SYBASE_CTLIB, props, conn.put()) != GX_OK) return false;
  }
  return true;
}

__attribute__((noinline)) void PoolConnectPass(Pool& pool, CS_CONTEXT* ctx) {
  for (int i = 0; i < kCountedConnects; ++i) pool.Give(pool.Take(ctx));
}

void BM_CachedCount(benchmark::State& state) {
  Fixture& f = F();
  GXPtr<IGXValList> props = Fixture::Props();
  for (auto _ : state)
    if (!CachedConnectPass(f.front.get(), props.get())) state.SkipWithError("CreateConn");
  state.SetItemsProcessed(state.iterations() * kCountedConnects);
}
BENCHMARK(BM_CachedCount)->Name("BM_Connect/cached/count")->Iterations(1)->UseRealTime();

void BM_PoolCount(benchmark::State& state) {
  Fixture& f = F();
  static Pool pool;
  pool.Give(pool.Take(f.raw));  // its connection made before the pass
  for (auto _ : state) PoolConnectPass(pool, f.raw);
  state.SetItemsProcessed(state.iterations() * kCountedConnects);
}
BENCHMARK(BM_PoolCount)->Name("BM_Connect/pool/count")->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
