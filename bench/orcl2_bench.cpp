// The JDBC-style Oracle driver's cached connects, in one run, on 1 and 16
// threads (items_per_second: connects per second):
//   BM_Connect/cached  CreateConn + Release through libdataaccess2: the front
//                      end asks the driver, which hands out a free cached
//                      connection with auto-commit sent on again (ocon), and
//                      gives it back
//   BM_Connect/pool    a minimal pool of libgxoci logins: a mutex, a vector,
//                      ocon at each hand-out
// and 100,000 rows of five columns (NUMBER(10), VARCHAR2(30), NUMBER(12,2),
// DATE, CHAR(10)), one getter a value (GetInt, GetString, GetDouble,
// GetTimestamp, GetString; items_per_second: rows per second):
//   BM_Rows/forward    the front end's result set over this driver's,
//                      forward-only, fetch size 100
//   BM_Rows/scroll     the same, scroll-insensitive (the front end's page cache)
//   BM_Rows/raw        oparse, the same odefin into one page, ofen of 100, the
//                      same conversions
// and 10,000-row inserts of five columns (integer, two texts, a double, a
// date) in batches of 100, auto-commit on (items_per_second: rows per second):
//   BM_Insert/prepared the front end's prepared statement over this driver's:
//                      five setters a row, AddBatch, ExecuteBatch every 100
//   BM_Insert/raw      obndra arrays of the same columns, oexn of 100
// and 10,000 rows of three columns, one auto-committed insert each:
//   BM_InsertRow/updatable  InsertRow on an updatable result set through the
//                      front end, three Update setters a row
//   BM_InsertRow/raw   an INSERT parsed once, obndrn, oexec a row
// and BM_Timeout/2s: the CPU time of a statement waiting out a 2-second
// query time-out (cpu_ms, cpu_percent of the wait).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <mutex>
#include <string>
#include <vector>

#include "data2_module.h"
#include "driver_bench_setup.h"
#include "gx/value.h"
#include "gxoci_test.h"
#include "jdbc_result_set.h"
#include "orcl2_module.h"
#include "orcl2_result_set.h"
#include "orcl2_test_support.h"
#include "orcl_values.h"

#include <array>
#include <charconv>
#include <chrono>
#include <ctime>
#include <cstring>

namespace {

struct Fixture {
  Fixture() {
    benchsetup::MakeOciDatabase(dir);
    benchsetup::StartContext(dir,
                             benchsetup::Section("DAE2\\DRIVERS\\16") + "GUID = \"" + orcl2test::kOrcl2ClassId +
                                 "\"\nENABLE = 1\nPRIORITY = 1\n" + benchsetup::Section("DAE2\\ORACLE_OCI"),
                             &context, &events);
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    front->Init(context.get());
    // The first logon (its password check is slow on purpose) before any pass.
    GXPtr<IGXDBConnection> conn;
    if (front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, Props().get(), conn.put()) != GX_OK) abort();
    FillRows();
  }
  // 100,000 rows, inserted 1,000 at a time with oexn.
  void FillRows() {
    lda_def lda{};
    hda_def hda{};
    if (olog(&lda, &hda, "bench", -1, "bench", -1, "bench", -1, 0) != 0) abort();
    cda_def c{};
    oopen(&c, &lda, nullptr, -1, -1, nullptr, -1);
    oparse(&c, "CREATE TABLE rows5 (id NUMBER(10), name VARCHAR2(30), amount NUMBER(12,2), day DATE, code CHAR(10))",
           -1, 0, 1);
    oexec(&c);
    constexpr int kBlock = 1000;
    struct Text {
      char s[32];
    };
    std::vector<Text> cols[4];
    for (auto& col : cols) col.resize(kBlock);
    if (oparse(&c, "INSERT INTO rows5 VALUES (:1, :2, :3, TO_DATE(:4, 'YYYY-MM-DD'), 'code')", -1, 0, 1) != 0) abort();
    for (int k = 0; k < 4; ++k) obndrn(&c, k + 1, cols[k].data(), sizeof(Text), 5, 0, nullptr, nullptr, 0, 0);
    ocof(&lda);
    for (int first = 1; first <= 100000; first += kBlock) {
      for (int i = 0; i < kBlock; ++i) {
        const int x = first + i;
        std::snprintf(cols[0][i].s, sizeof cols[0][i].s, "%d", x);
        std::snprintf(cols[1][i].s, sizeof cols[1][i].s, "name%d", x);
        std::snprintf(cols[2][i].s, sizeof cols[2][i].s, "%d.25", x);
        std::snprintf(cols[3][i].s, sizeof cols[3][i].s, "2020-%02d-%02d", 1 + x % 12, 1 + x % 28);
      }
      if (oexn(&c, kBlock, 0) != 0) abort();
    }
    ocom(&lda);
    oclose(&c);
    ologof(&lda);
  }
  ~Fixture() { benchsetup::RemoveDir(dir); }
  // The bench's login, as each request's own list.
  static GXPtr<IGXValList> Props() {
    return benchsetup::Props({{"DSN", "bench"}, {"DB", "bench"}, {"USER", "bench"}, {"PSWD", "bench"}});
  }
  std::string dir = benchsetup::MakeDir("orcl2_bench");
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<orcl2test::Orcl2Binder> binder = GXPtr<orcl2test::Orcl2Binder>::Adopt(new orcl2test::Orcl2Binder);
  GXPtr<GXData2Module> front;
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
    return f.front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, props.get(), conn.put()) == GX_OK;
  });
}
BENCHMARK(BM_Cached)->Name("BM_Connect/cached")->Threads(1)->Threads(16)->UseRealTime();

// The peer: logins kept in a vector under a mutex, ocon at each hand-out.
struct Login {
  lda_def lda{};
  hda_def hda{};
};
struct Pool {
  std::mutex mutex;
  std::vector<Login*> free;
  ~Pool() {
    for (Login* login : free) {
      ologof(&login->lda);
      delete login;
    }
  }
  Login* Take() {
    Login* login = nullptr;
    {
      std::lock_guard hold(mutex);
      if (!free.empty()) {
        login = free.back();
        free.pop_back();
      }
    }
    if (!login) {
      login = new Login;  // a new logon only while fewer are free than threads ask
      if (olog(&login->lda, &login->hda, "bench", -1, "bench", -1, "bench", -1, 0) != 0) abort();
    }
    ocon(&login->lda);
    return login;
  }
  void Give(Login* login) {
    std::lock_guard hold(mutex);
    free.push_back(login);
  }
};

void BM_Pool(benchmark::State& state) {
  F();
  static Pool pool;
  for (auto _ : state) pool.Give(pool.Take());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pool)->Name("BM_Connect/pool")->Threads(1)->Threads(16)->UseRealTime();

constexpr char kRowsQuery[] = "SELECT id, name, amount, day, code FROM rows5";

// The driver's connection of the bench's login, held for the row passes.
GXORCL2Connection* RowsConnection() {
  static GXPtr<GXORCL2Connection> conn = [] {
    Fixture& f = F();
    GXPtr<IGXData2Module> driver;
    GXContextGetObject(f.context.get(), GX_DATA2_MODULE_ORCL_NAME, IID_IGXData2Module, driver.put_void());
    IGXDBConnection* made = nullptr;
    if (!driver || driver->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, Fixture::Props().get(), &made) != GX_OK) abort();
    return GXPtr<GXORCL2Connection>::Adopt(static_cast<GXORCL2Connection*>(made));
  }();
  return conn.get();
}

void BM_Rows(benchmark::State& state) {
  Fixture& f = F();
  GXORCL2Connection* conn = RowsConnection();
  GXORCL2ResultSetOptions options;
  options.fetchSize = 100;
  options.type = state.range(0) ? GX_JDBC_TYPE_SCROLL_INSENSITIVE : GX_JDBC_TYPE_FORWARD_ONLY;
  int64_t rows = 0;
  for (auto _ : state) {
    GXPtr<GXCda> cda;
    std::string text;
    GXPtr<IGXValList> params;
    if (conn->DAEPrepare(kRowsQuery, false, &cda, &text, &params) != GX_OK || oexec(cda->Cursor()) != 0) {
      state.SkipWithError("query");
      return;
    }
    auto driverRs = GXPtr<GXORCL2ResultSet>::Adopt(new GXORCL2ResultSet(conn, nullptr, cda.get(), "", "", &options));
    auto rs = GXPtr<IGXDBResultSet>::Adopt(
        new GXJDBCResultSet(static_cast<IGXData2Module*>(f.front.get()), driverRs.get(), nullptr));
    int64_t sum = 0;
    rows += benchsetup::ReadFiveColumnRows(rs.get(), &sum);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_Rows)->Name("BM_Rows/forward")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rows)->Name("BM_Rows/scroll")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows with the client library's own calls into one page of 100
// rows, with the driver's conversions.
void BM_RowsRaw(benchmark::State& state) {
  F();
  lda_def lda{};
  hda_def hda{};
  if (olog(&lda, &hda, "bench", -1, "bench", -1, "bench", -1, 0) != 0) abort();
  constexpr int kRows = 100;
  constexpr int32_t kWidths[5] = {23, 31, 23, 7, 11};
  constexpr int32_t kTypes[5] = {1, 1, 1, 12, 1};
  std::vector<unsigned char> page[5];
  std::vector<uint16_t> lengths[5];
  std::vector<int16_t> indicators[5];
  for (int k = 0; k < 5; ++k) {
    page[k].resize(static_cast<size_t>(kWidths[k]) * kRows);
    lengths[k].resize(kRows);
    indicators[k].resize(kRows);
  }
  int64_t rows = 0;
  for (auto _ : state) {
    cda_def c{};
    oopen(&c, &lda, nullptr, -1, -1, nullptr, -1);
    oparse(&c, kRowsQuery, -1, 0, 1);
    for (int k = 0; k < 5; ++k)
      odefin(&c, k + 1, page[k].data(), kWidths[k], kTypes[k], 0, indicators[k].data(), nullptr, 0, 0,
             lengths[k].data(), nullptr);
    oexec(&c);
    int64_t sum = 0;
    for (uint32_t before = 0;; before = c.rows_processed) {
      ofen(&c, kRows);
      const int n = static_cast<int>(c.rows_processed - before);
      for (int r = 0; r < n; ++r) {
        auto text = [&](int k, char* out, size_t size) {
          const size_t len = std::min<size_t>(lengths[k][r], size - 1);
          std::memcpy(out, page[k].data() + static_cast<size_t>(r) * kWidths[k], len);
          out[len] = 0;
        };
        char id[24], name[32], amount[24], code[16];
        text(0, id, sizeof id);
        text(1, name, sizeof name);
        text(2, amount, sizeof amount);
        text(4, code, sizeof code);
        double value = 0;
        std::from_chars(amount, amount + std::strlen(amount), value);
        const tagGXDATETIME day = GXORCLDateToDateTime(page[3].data() + static_cast<size_t>(r) * 7);
        sum += std::strtol(id, nullptr, 10) + name[0] + static_cast<int64_t>(value) + day.day + code[0];
        ++rows;
      }
      if (c.rc == 1403 || n == 0) break;
    }
    oclose(&c);
    benchmark::DoNotOptimize(sum);
  }
  ologof(&lda);
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_RowsRaw)->Name("BM_Rows/raw")->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kInsertRows = 10000;
constexpr int kInsertBatch = 100;

// A libgxoci login of the bench's user, auto-commit on, with one cursor
// on which `sql` is parsed; closed and logged off at the end.
struct RawStatement {
  explicit RawStatement(const std::string& sql) {
    if (olog(&lda, &hda, "bench", -1, "bench", -1, "bench", -1, 0) != 0) abort();
    ocon(&lda);
    oopen(&c, &lda, nullptr, -1, -1, nullptr, -1);
    if (oparse(&c, sql.c_str(), -1, 0, 1) != 0) abort();
  }
  ~RawStatement() {
    oclose(&c);
    ologof(&lda);
  }
  lda_def lda{};
  hda_def hda{};
  cda_def c{};
};

void InsertTable(const char* name) {
  RawStatement create(std::string("CREATE TABLE ") + name +
                      " (id NUMBER(10), name VARCHAR2(30), amount NUMBER(12,2), day DATE, code VARCHAR2(10))");
  oexec(&create.c);
}

// One pass of 10,000 rows through the prepared statement; false when a batch
// failed. Each side's pass is a function of its own, so that callgrind can
// count its instructions alone (--toggle-collect=*InsertPass*).
__attribute__((noinline)) bool PreparedInsertPass(IGXDBPreparedStatement* ps) {
  char name[32];
  for (int first = 0; first < kInsertRows; first += kInsertBatch) {
    for (int i = first; i < first + kInsertBatch; ++i) {
      std::snprintf(name, sizeof name, "name%d", i);
      tagGXDate day{};
      day.year = 2020;
      day.month = static_cast<unsigned short>(1 + i % 12);
      day.day = static_cast<unsigned short>(1 + i % 28);
      ps->SetInt(1, static_cast<unsigned long>(i));
      ps->SetString(2, name);
      ps->SetDouble(3, i + 0.25);
      ps->SetDate(4, &day);
      ps->SetString(5, "code");
      ps->AddBatch(nullptr);
    }
    GXPtr<IGXValList> counts;
    if (ps->ExecuteBatch(counts.put()) != GX_OK) return false;
    ps->ClearBatch();
  }
  return true;
}

void BM_InsertPrepared(benchmark::State& state) {
  Fixture& f = F();
  static bool made = (InsertTable("ins_prepared"), true);
  benchmark::DoNotOptimize(made);
  GXPtr<IGXDBConnection> conn;
  if (f.front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, Fixture::Props().get(), conn.put()) != GX_OK) abort();
  GXPtr<IGXDBPreparedStatement> ps;
  if (conn->PrepareStatement("INSERT INTO ins_prepared VALUES (?, ?, ?, ?, ?)", GX_JDBC_TYPE_FORWARD_ONLY,
                             GX_JDBC_CONCUR_READ_ONLY, ps.put()) != GX_OK)
    abort();
  int64_t rows = 0;
  for (auto _ : state) {
    if (!PreparedInsertPass(ps.get())) {
      state.SkipWithError("batch");
      return;
    }
    rows += kInsertRows;
  }
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_InsertPrepared)->Name("BM_Insert/prepared")->Unit(benchmark::kMillisecond)->UseRealTime();

// The raw side's arrays, bound once to the parsed INSERT.
struct RawInsert {
  struct Text {
    char s[32];
  };
  std::vector<int32_t> ids = std::vector<int32_t>(kInsertBatch);
  std::vector<Text> names = std::vector<Text>(kInsertBatch), codes = std::vector<Text>(kInsertBatch);
  std::vector<double> amounts = std::vector<double>(kInsertBatch);
  std::vector<std::array<unsigned char, 7>> days = std::vector<std::array<unsigned char, 7>>(kInsertBatch);
  void Bind(cda_def* c) {
    obndra(c, ":1", -1, ids.data(), 4, 3, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, -1);
    obndra(c, ":2", -1, names.data(), sizeof(Text), 5, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, -1);
    obndra(c, ":3", -1, amounts.data(), 8, 4, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, -1);
    obndra(c, ":4", -1, days.data(), 7, 12, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, -1);
    obndra(c, ":5", -1, codes.data(), sizeof(Text), 5, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, -1);
  }
};

// The same 10,000 rows into the raw arrays, oexn of 100; false when one failed.
__attribute__((noinline)) bool RawInsertPass(cda_def* c, RawInsert& a) {
  for (int first = 0; first < kInsertRows; first += kInsertBatch) {
    for (int k = 0; k < kInsertBatch; ++k) {
      const int i = first + k;
      a.ids[k] = i;
      std::snprintf(a.names[k].s, sizeof a.names[k].s, "name%d", i);
      a.amounts[k] = i + 0.25;
      tagGXDATETIME when{};
      when.year = 2020;
      when.month = static_cast<int16_t>(1 + i % 12);
      when.day = static_cast<int16_t>(1 + i % 28);
      GXORCLDateFromDateTime(when, a.days[k].data());
      std::snprintf(a.codes[k].s, sizeof a.codes[k].s, "code");
    }
    if (oexn(c, kInsertBatch, 0) != 0) return false;
  }
  return true;
}

void BM_InsertRaw(benchmark::State& state) {
  F();
  static bool made = (InsertTable("ins_raw"), true);
  benchmark::DoNotOptimize(made);
  RawStatement insert("INSERT INTO ins_raw VALUES (:1, :2, :3, :4, :5)");
  RawInsert arrays;
  arrays.Bind(&insert.c);
  int64_t rows = 0;
  for (auto _ : state) {
    if (!RawInsertPass(&insert.c, arrays)) {
      state.SkipWithError("oexn");
      return;
    }
    rows += kInsertRows;
  }
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_InsertRaw)->Name("BM_Insert/raw")->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kInsertRowCalls = 10000;

// 10,000 InsertRow calls on an updatable result set, three changed columns
// each, through the front end; false when one failed.
__attribute__((noinline)) bool UpdatableInsertPass(IGXDBResultSet* rs, int first) {
  char name[32];
  for (int i = first; i < first + kInsertRowCalls; ++i) {
    std::snprintf(name, sizeof name, "name%d", i);
    rs->UpdateInt(1, i);
    rs->UpdateString(2, name);
    rs->UpdateDouble(3, i + 0.25);
    unsigned long need = 0;
    if (rs->InsertRow(&need) != GX_OK) return false;
  }
  return true;
}

// The same rows by an INSERT parsed once, obndrn and oexec a row.
__attribute__((noinline)) bool RawInsertRowPass(cda_def* c, int first) {
  int64_t id = 0;
  char name[32];
  double amount = 0;
  obndrn(c, 2, &id, 8, 3, -1, nullptr, nullptr, -1, -1);
  obndrn(c, 3, name, sizeof name, 5, -1, nullptr, nullptr, -1, -1);
  obndrn(c, 4, &amount, 8, 4, -1, nullptr, nullptr, -1, -1);
  for (int i = first; i < first + kInsertRowCalls; ++i) {
    id = i;
    std::snprintf(name, sizeof name, "name%d", i);
    amount = i + 0.25;
    if (oexec(c) != 0) return false;
  }
  return true;
}

void RowsTable(const char* name) {
  RawStatement create(std::string("CREATE TABLE ") + name + " (id NUMBER(10), name VARCHAR2(30), amount NUMBER)");
  oexec(&create.c);
}

void BM_InsertRowUpdatable(benchmark::State& state) {
  Fixture& f = F();
  static bool made = (RowsTable("rows_updatable"), true);
  benchmark::DoNotOptimize(made);
  GXPtr<IGXDBConnection> conn;
  if (f.front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, Fixture::Props().get(), conn.put()) != GX_OK) abort();
  GXPtr<IGXDBStatement> st;
  conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE, st.put());
  GXPtr<IGXDBResultSet> rs;
  if (st->ExecuteQuery("SELECT id, name, amount FROM rows_updatable", rs.put()) != GX_OK ||
      rs->MoveToInsertRow() != GX_OK)
    abort();
  int64_t rows = 0;
  for (auto _ : state) {
    if (!UpdatableInsertPass(rs.get(), static_cast<int>(rows))) {
      state.SkipWithError("InsertRow");
      return;
    }
    rows += kInsertRowCalls;
  }
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_InsertRowUpdatable)->Name("BM_InsertRow/updatable")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InsertRowRaw(benchmark::State& state) {
  F();
  static bool made = (RowsTable("rows_raw"), true);
  benchmark::DoNotOptimize(made);
  RawStatement insert("INSERT INTO ROWS_RAW (ID,NAME,AMOUNT) VALUES (:2,:3,:4)");
  int64_t rows = 0;
  for (auto _ : state) {
    if (!RawInsertRowPass(&insert.c, static_cast<int>(rows))) {
      state.SkipWithError("oexec");
      return;
    }
    rows += kInsertRowCalls;
  }
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_InsertRowRaw)->Name("BM_InsertRow/raw")->Unit(benchmark::kMillisecond)->UseRealTime();

// A statement with a 2-second query time-out whose execution the server
// holds for 30 seconds: the time-out cancels it. cpu_percent is the
// waiting thread's CPU time over the wall time of the wait (it sleeps
// between its polls of the non-blocking call).
void BM_Timeout(benchmark::State& state) {
  Fixture& f = F();
  GXPtr<IGXDBConnection> conn;
  if (f.front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, Fixture::Props().get(), conn.put()) != GX_OK) abort();
  benchsetup::MeasureTimedOutWaits(state, [&] {
    GXPtr<IGXDBStatement> st;
    conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, st.put());
    st->SetQueryTimeout(2);
    gxoci_test::delay_next("oexec", 30000);
    unsigned long n = 0;
    return st->ExecuteUpdate("UPDATE rows5 SET code = 'x' WHERE id = 0", &n) != GX_OK;
  });
}
BENCHMARK(BM_Timeout)->Name("BM_Timeout/2s")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
