// What the drivers' fetch benchmarks share: a temporary directory with the
// SQLite file of 100,000 rows of five columns, the front end in a context
// with the ODBC driver over unixODBC and the SQLite ODBC driver on that
// file, the row-buffer properties of a pass, the row its values are read
// into, the process's peak resident size, and one pass over a query's rows
// through the front end's connection wrapper (ExecuteQuery, FetchNext, the
// five values of every row by GetValueByOrd). The pass is a function of its
// own, so that the instruction scripts can count it alone.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "data_conn.h"
#include "data_module.h"
#include "driver_bench_setup.h"
#include "gx/context_functions.h"
#include "gx/dataaccess.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "odbc_module.h"
#include "query.h"

inline constexpr int kFetchRows = 100000;
inline constexpr char kFetchSelect[] = "SELECT id, name, amount, placed, note FROM rows";

struct FetchBench {
  // A new temporary directory named for the benchmark.
  explicit FetchBench(const char* name) {
    dir = benchsetup::MakeDir(name);
  }
  // The rows in `file`, in a table made by `create` (the driver's type
  // names for id, name, amount, placed and note).
  static void MakeRows(const std::string& file, const std::string& create) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 (create +
                  ";WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                  " INSERT INTO rows SELECT i, 'name ' || i, i * 0.25, '2024-03-05 13:45:07',"
                  " 'a note on row ' || i FROM n;")
                     .c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  // The ODBC data source "books" on `file`, the context, the ODBC driver
  // (its connection cached once) and the front end with the query.
  void StartFront(const std::string& file) {
    benchsetup::WriteOdbcFiles(dir, benchsetup::SqliteOdbcDriver(), benchsetup::SqliteDataSource("books", file));
    benchsetup::StartContext(dir, benchsetup::ClassicOdbcDriverSection(), &context, &events);
    odbc = GXPtr<GXDSODBCModule>::Adopt(new GXDSODBCModule);
    odbc->Init(context.get());
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    odbcProps = benchsetup::Props({{"DSN", "books"}});
    odbcConn = GXPtr<IGXDataConn>::Adopt(GXDataConn::Make(front.get(), odbc.get(), 1, odbcProps.get()));
    query = GXPtr<IGXQuery>::Adopt(GXQuery::Make(front.get()));
    query->SetSQL(kFetchSelect);
    Warm(odbc.get(), 1, odbcProps.get());
  }
  // One connection of the driver opened and cached, so that no pass logs on.
  static void Warm(IGXModuleData* module, unsigned long driver, IGXValList* props) {
    GXPtr<IGXDataConn> warm;
    module->CreateConn(0, driver, props, warm.put());
  }

  std::string dir;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXDSODBCModule> odbc;
  GXPtr<GXDataModule> front;
  GXPtr<IGXValList> odbcProps;
  GXPtr<IGXDataConn> odbcConn;
  GXPtr<IGXQuery> query;
};

inline GXPtr<IGXValList> RowProps(long fetchSize, bool buffering) {
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "RS_BUFFERING", buffering ? "TRUE" : "FALSE");
  GXSetValListInt(props.get(), "RS_FETCH_SIZE", static_cast<int32_t>(fetchSize));
  GXSetValListInt(props.get(), "RS_MAX_ROWS", kFetchRows);
  GXSetValListInt(props.get(), "RS_MAX_SIZE", 64 << 20);
  return props;
}

struct FetchRow {
  int32_t id = 0;
  char name[24];
  double amount = 0;
  tagGXDATETIME placed{};
  char note[48];
};

inline double PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

__attribute__((noinline)) inline long ReadAllFrontend(IGXDataConn* conn, IGXQuery* query, IGXValList* rowProps) {
  GXPtr<IGXResultSet> rs;
  if (conn->ExecuteQuery(0, query, nullptr, rowProps, rs.put()) != GX_OK) return -1;
  FetchRow row;
  long rows = 0;
  for (HRESULT hr = GX_OK; hr == GX_OK; hr = rs->FetchNext()) {
    rs->GetValueByOrd(1, reinterpret_cast<char*>(&row.id), sizeof row.id);
    rs->GetValueByOrd(2, row.name, sizeof row.name);
    rs->GetValueByOrd(3, reinterpret_cast<char*>(&row.amount), sizeof row.amount);
    rs->GetValueByOrd(4, reinterpret_cast<char*>(&row.placed), sizeof row.placed);
    rs->GetValueByOrd(5, row.note, sizeof row.note);
    ++rows;
  }
  benchmark::DoNotOptimize(row);
  return rows;
}


// The timed passes over the front end's connection `conn`; false (the
// benchmark marked) when one fails.
inline bool RunFetchPasses(benchmark::State& state, IGXDataConn* conn, IGXQuery* query, IGXValList* rowProps) {
  for (auto _ : state) {
    const long rows = ReadAllFrontend(conn, query, rowProps);
    if (rows != kFetchRows) {
      state.SkipWithError(rows < 0 ? "ExecuteQuery failed" : "row count");
      return false;
    }
  }
  state.counters["peak_rss_kb"] = PeakRssKb();
  state.SetItemsProcessed(state.iterations() * kFetchRows);
  return true;
}

// The passes of the ODBC driver on the same file.
inline void RunOdbcFetch(benchmark::State& state, FetchBench& f) {
  auto rowProps = RowProps(state.range(0), state.range(1) != 0);
  RunFetchPasses(state, f.odbcConn.get(), f.query.get(), rowProps.get());
}

// The passes of a classic driver through the front end's connection `conn`,
// and the bytes of the row buffer of one result set of the same settings
// (ResultSet::BufferBytes) read to its end on a connection of its own.
template <class ResultSet>
void RunDriverFetch(benchmark::State& state, FetchBench& f, IGXModuleData* module, unsigned long driver,
                    IGXValList* props, IGXDataConn* conn) {
  auto rowProps = RowProps(state.range(0), state.range(1) != 0);
  if (!RunFetchPasses(state, conn, f.query.get(), rowProps.get())) return;
  GXPtr<IGXDataConn> physical;
  GXPtr<IGXResultSet> probe;
  module->CreateConn(0, driver, props, physical.put());
  if (!physical || physical->ExecuteQuery(0, f.query.get(), nullptr, rowProps.get(), probe.put()) != GX_OK) return;
  while (probe->FetchNext() == GX_OK) {
  }
  state.counters["buffer_bytes"] = static_cast<double>(static_cast<ResultSet*>(probe.get())->BufferBytes());
}
