// Hierarchical queries: 100 parents with 10 children each, walked through
// libhierdata over the SQLite test driver (one parent query, one child query
// per parent row, every value read) beside the same 101 queries run with
// SQLite prepared statements in a loop (the child statement bound and reset
// per parent), in the same run.
//
//   BM_Walk/hierdata   Execute, then every parent and child row
//   BM_Walk/sqlite     the same rows with sqlite3_step
//
// Read items_per_second as trees walked per second; the ratio of the pair is
// the figure of interest.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "data_module.h"
#include "datap_module.h"
#include "eval_module.h"
#include "gx/context_functions.h"
#include "gx/value.h"
#include "query.h"
#include "sqlite_module.h"

namespace {

constexpr int kParents = 100, kChildren = 10;

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hierdata_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    file = dir + "/bench.db";
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE parents (id INTEGER, name TEXT);"
                 "CREATE TABLE children (parent_id INTEGER, name TEXT, amount REAL);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
                 " INSERT INTO parents SELECT i, 'parent ' || i FROM n;"
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999)"
                 " INSERT INTO children SELECT i / 10 + 1, 'child ' || i, i * 0.5 FROM n;",
                 nullptr, nullptr, nullptr);

    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    eval = GXPtr<GXEvalModule>::Adopt(new GXEvalModule);
    eval->Init(context.get());
    datap = GXPtr<GXDataPModule>::Adopt(new GXDataPModule);
    datap->Init(context.get());
    data = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    driver = GXPtr<IGXModuleData>::Adopt(new gx::testdriver::GXTestSqliteModuleOf<gx::testdriver::InitKind::Plain>);
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DB", file.c_str());
    driver->CreateConn(0, 1, props.get(), conn.put());

    datap->CreateHierQuery(hq.put());
    auto parents = GXPtr<IGXQuery>::Adopt(GXQuery::Make(data.get()));
    parents->SetTables("parents");
    parents->SetOrderBy("id");
    auto children = GXPtr<IGXQuery>::Adopt(GXQuery::Make(data.get()));
    children->SetTables("children");
    children->SetOrderBy("name");
    if (hq->AddQuery(parents.get(), conn.get(), "parents", nullptr, nullptr) != GX_OK ||
        hq->AddQuery(children.get(), conn.get(), "children", "parents", "children.parent_id = parents.id") != GX_OK)
      abort();
  }
  ~Fixture() {
    sqlite3_close(db);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::string dir, file;
  sqlite3* db = nullptr;
  GXPtr<IGXContext> context;
  GXPtr<GXEvalModule> eval;
  GXPtr<GXDataPModule> datap;
  GXPtr<GXDataModule> data;
  GXPtr<IGXModuleData> driver;
  GXPtr<IGXDataConn> conn;
  GXPtr<IGXHierQuery> hq;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

[[gnu::noinline]] long WalkHier(IGXHierQuery* hq) {
  GXPtr<IGXHierResultSet> rs;
  if (hq->Execute(0, 0, nullptr, rs.put()) != GX_OK) abort();
  long rows = 0, sum = 0;
  char buffer[64];
  do {
    if (rs->GetValue("parents", "name", buffer, sizeof buffer) != GX_OK) abort();
    sum += buffer[0];
    do {
      if (rs->GetValue("children", "name", buffer, sizeof buffer) != GX_OK) abort();
      sum += buffer[0];
      if (rs->GetValue("children", "amount", buffer, sizeof buffer) != GX_OK) abort();
      sum += buffer[0];
      ++rows;
    } while (rs->MoveNext("children") == GX_OK);
  } while (rs->MoveNext("parents") == GX_OK);
  benchmark::DoNotOptimize(sum);
  return rows;
}

[[gnu::noinline]] long WalkSqlite(sqlite3* db) {
  sqlite3_stmt *parents = nullptr, *children = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM parents ORDER BY id", -1, &parents, nullptr);
  sqlite3_prepare_v2(db, "SELECT * FROM children WHERE parent_id = ? ORDER BY name", -1, &children, nullptr);
  long rows = 0, sum = 0;
  while (sqlite3_step(parents) == SQLITE_ROW) {
    sum += sqlite3_column_text(parents, 1)[0];
    sqlite3_bind_int(children, 1, sqlite3_column_int(parents, 0));
    while (sqlite3_step(children) == SQLITE_ROW) {
      sum += sqlite3_column_text(children, 1)[0];
      sum += static_cast<long>(sqlite3_column_double(children, 2));
      ++rows;
    }
    sqlite3_reset(children);
  }
  sqlite3_finalize(children);
  sqlite3_finalize(parents);
  benchmark::DoNotOptimize(sum);
  return rows;
}

void BM_Walk(benchmark::State& state) {
  const bool hier = state.range(0) != 0;
  for (auto _ : state) {
    const long rows = hier ? WalkHier(Data().hq.get()) : WalkSqlite(Data().db);
    if (rows != kParents * kChildren) abort();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(hier ? "hierdata" : "sqlite");
}

BENCHMARK(BM_Walk)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
