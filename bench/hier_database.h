// The hierarchical benchmarks' rows and query: 100 parents with 10
// children each in a SQLite file of a new temporary directory, a two-level
// query over them through libhierdata and the SQLite test driver, and the
// native walk that reads every value. The directory is removed with the
// object.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>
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

constexpr int kParents = 100, kChildren = 10;

// The SQLite file of the rows, open; names of the column type `text` (the
// ODBC driver reads a TEXT column as a long one, in pieces, as it does any
// long column: the demo's tables use VARCHAR).
inline sqlite3* BenchHierFill(const std::string& file, const std::string& text = "TEXT") {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db,
               ("CREATE TABLE parents (id INTEGER, name " + text + ");"
                "CREATE TABLE children (parent_id INTEGER, name " + text + ", amount REAL);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
                " INSERT INTO parents SELECT i, 'parent ' || i FROM n;"
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999)"
                " INSERT INTO children SELECT i / 10 + 1, 'child ' || i, i * 0.5 FROM n;")
                  .c_str(),
               nullptr, nullptr, nullptr);
  return db;
}

// The two-level query (parents by id, each one's children by name) over `conn`.
inline GXPtr<IGXHierQuery> BenchHierQuery(GXDataPModule* datap, GXDataModule* data, IGXDataConn* conn) {
  GXPtr<IGXHierQuery> hq;
  datap->CreateHierQuery(hq.put());
  auto parents = GXPtr<IGXQuery>::Adopt(GXQuery::Make(data));
  parents->SetTables("parents");
  parents->SetOrderBy("id");
  auto children = GXPtr<IGXQuery>::Adopt(GXQuery::Make(data));
  children->SetTables("children");
  children->SetOrderBy("name");
  if (hq->AddQuery(parents.get(), conn, "parents", nullptr, nullptr) != GX_OK ||
      hq->AddQuery(children.get(), conn, "children", "parents", "children.parent_id = parents.id") != GX_OK)
    abort();
  return hq;
}

struct BenchHierData {
  BenchHierData() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hier_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    file = dir + "/bench.db";
    db = BenchHierFill(file);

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

    hq = BenchHierQuery(datap.get(), data.get(), conn.get());
  }
  ~BenchHierData() {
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

// Execute, then every parent and child row with each value read: the rows.
[[gnu::noinline]] inline long WalkHier(IGXHierQuery* hq) {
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
