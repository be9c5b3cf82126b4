// What the drivers' write benchmarks share: a batch of each side timed with
// the tables emptied before it (outside the timing), the four sides
// registered under BM_Write/table, raw, prepared and raw_exec, and a main
// that runs one side once (`<bench> <side> 1`, for callgrind) or the
// benchmarks; for the classic drivers also the front end and a driver's
// connection with its two tables (WriteBench) and the product's two sides
// (table writes and prepared executes).
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "data_module.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "gx/value.h"

inline std::string WriteName(int i) { return "name " + std::to_string(i); }

struct WriteBench {
  // A new temporary directory named for the benchmark.
  explicit WriteBench(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
  }
  // The context with an event manager, `driver` and the front end started
  // in it, a connection of `driverId` to `db` as bench/bench, the tables
  // made by `createRows` (id, name, amount) and `createPairs` (id, name),
  // the table "rows" with its IGXTableOps and `preparedSql` prepared.
  void Start(IGXModuleData* driver, unsigned long driverId, const char* db, const char* createRows,
             const char* createPairs, const char* preparedSql) {
    const std::string key = GX_GDS_SERVER_ROOT "\\CCS0";
    std::ofstream(dir + "/gx.conf") << "[" << key << "]\n";
    GXSetEngineIdentity("CCS0", 1);
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    driver->Init(context.get());
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    front->Init(context.get());
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", "bench");
    GXSetValListString(props.get(), "DB", db);
    GXSetValListString(props.get(), "USER", "bench");
    GXSetValListString(props.get(), "PSWD", "bench");
    if (driver->CreateConn(0, driverId, props.get(), conn.put()) != GX_OK) abort();
    Exec(createRows);
    Exec(createPairs);
    if (conn->GetTable("rows", table.put()) != GX_OK) abort();
    if (table->QueryInterface(IID_IGXTableOps, ops.put_void()) != GX_OK) abort();
    if (conn->PrepareQuery(0, Query(preparedSql).get(), nullptr, nullptr, prepared.put()) != GX_OK) abort();
  }
  GXPtr<IGXQuery> Query(const char* sql) {
    GXPtr<IGXQuery> query;
    front->CreateQuery(query.put());
    query->SetSQL(sql);
    return query;
  }
  void Exec(const char* sql) {
    GXPtr<IGXResultSet> rs;
    if (conn->ExecuteQuery(0, Query(sql).get(), nullptr, nullptr, rs.put()) != GX_OK) abort();
  }
  void Empty() {
    Exec("DELETE FROM rows");
    Exec("DELETE FROM pairs");
  }

  std::string dir;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXDataModule> front;
  GXPtr<IGXDataConn> conn;
  GXPtr<IGXTable> table;
  GXPtr<IGXTableOps> ops;
  GXPtr<IGXPreparedQuery> prepared;
};

// `rows` rows through the table (AllocRow, three typed setters, AddRow),
// in `trans` (null: the connection's own).
inline bool WriteTableRows(WriteBench& f, int rows, IGXTrans* trans) {
  for (int i = 0; i < rows; ++i) {
    const std::string name = WriteName(i);
    f.table->AllocRow();
    f.table->SetValueInt(1, static_cast<unsigned long>(i));
    f.table->SetValueString(2, name.c_str());
    f.table->SetValueDouble(3, i * 0.25);
    if (f.ops->AddRow(0, trans, f.conn.get()) != GX_OK) return false;
  }
  return true;
}

// `rows` executes of the prepared insert with ":id" and ":name".
inline bool WritePreparedRows(WriteBench& f, int rows, IGXTrans* trans) {
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (int i = 0; i < rows; ++i) {
    GXSetValListInt(values.get(), ":id", i);
    GXSetValListString(values.get(), ":name", WriteName(i).c_str());
    GXPtr<IGXResultSet> rs;
    if (f.prepared->Execute(0, values.get(), trans, nullptr, rs.put()) != GX_OK) return false;
  }
  return true;
}

// Fixture gives Get() (the process's one fixture) and Empty(); each write
// answers whether its batch of `rows` went through.
template <class Fixture, bool (*Write)(Fixture&), int Rows>
void BM_WriteBatch(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  for (auto _ : state) {
    state.PauseTiming();
    f.Empty();
    state.ResumeTiming();
    if (!Write(f)) {
      state.SkipWithError("a write failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * Rows);
}

template <class Fixture, bool (*Table)(Fixture&), bool (*Raw)(Fixture&), bool (*Prepared)(Fixture&),
          bool (*RawExec)(Fixture&), int Rows>
int WriteBenchMain(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[2], "1") == 0) {
    Fixture& f = Fixture::Get();
    const std::string side = argv[1];
    const bool good = side == "table" ? Table(f) : side == "raw" ? Raw(f) : side == "prepared" ? Prepared(f) : RawExec(f);
    return good ? 0 : 1;
  }
  benchmark::RegisterBenchmark("BM_Write/table", BM_WriteBatch<Fixture, Table, Rows>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Write/raw", BM_WriteBatch<Fixture, Raw, Rows>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Write/prepared", BM_WriteBatch<Fixture, Prepared, Rows>)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Write/raw_exec", BM_WriteBatch<Fixture, RawExec, Rows>)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
