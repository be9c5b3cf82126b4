// What the data-access drivers' benchmarks set up alike: a temporary
// directory for their files, ODBC data sources in it (the driver manager
// reads odbcinst.ini and odbc.ini from there), a libgxoci database "bench",
// a libgxct server "srv1", gx.conf below the instance's key with the engine
// identity, a context and an event manager, property lists, and the loop of
// one connect a pass.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include "gx/context_functions.h"
#include "gx/data2.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "gx/value.h"
#if __has_include("gxoci_test.h")
#include "gxoci_test.h"
#endif
#if __has_include("gxct_test.h")
#include <sqlite3.h>

#include "gxct_test.h"
#endif

namespace benchsetup {

// A time-out bench's passes: `run` (true when the statement was cancelled)
// timed on the wall and on the calling thread's CPU; the counters cpu_ms
// (a pass) and cpu_percent (of the wait).
template <class Run>
void MeasureTimedOutWaits(benchmark::State& state, Run run) {
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    timespec cpu0{}, cpu1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
    const auto start = std::chrono::steady_clock::now();
    if (!run()) state.SkipWithError("no time-out");
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
    cpu += (cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
  }
  state.counters["cpu_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
  state.counters["cpu_percent"] = wall > 0 ? cpu * 100 / wall : 0;
}

// The rows of the drivers' five-column row passes (an integer, a text, a
// double, a timestamp, a text), one getter a value; the rows read, and a
// sum of what was read in *sum.
inline int64_t ReadFiveColumnRows(IGXDBResultSet* rs, int64_t* sum) {
  char has = 0;
  int64_t rows = 0;
  while (rs->Next(&has) == GX_OK && has) {
    int id = 0;
    char name[32], code[16];
    double amount = 0;
    tagGXTimestamp day{};
    rs->GetInt(1, &id);
    rs->GetString(2, name, sizeof name);
    rs->GetDouble(3, &amount);
    rs->GetTimestamp(4, &day);
    rs->GetString(5, code, sizeof code);
    *sum += id + name[0] + static_cast<int64_t>(amount) + day.day + code[0];
    ++rows;
  }
  return rows;
}

inline const std::string kInstanceKey = GX_GDS_SERVER_ROOT "\\CCS0";
inline constexpr char kSqliteOdbcDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// "[<instance key>\<name>]" and a line end; the instance's own section for an empty name.
inline std::string Section(const std::string& name = "") {
  return "[" + kInstanceKey + (name.empty() ? "" : "\\" + name) + "]\n";
}

// The classic front end's ODBC driver (id 1) over unixODBC.
inline std::string ClassicOdbcDriverSection() {
  return Section("DAE\\DRIVERS\\1") + "LIBRARY = \"/usr/lib/x86_64-linux-gnu/libodbc.so.2\"\nNAME = \"ODBC\"\n";
}

// A new temporary directory "<prefix>_XXXXXX".
inline std::string MakeDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
  if (!mkdtemp(pattern.data())) abort();
  return pattern;
}

inline void RemoveDir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// odbcinst.ini and odbc.ini of these texts in `dir`, named to the driver manager.
inline void WriteOdbcFiles(const std::string& dir, const std::string& odbcinst, const std::string& odbcini) {
  std::ofstream(dir + "/odbcinst.ini") << odbcinst;
  std::ofstream(dir + "/odbc.ini") << odbcini;
  setenv("ODBCSYSINI", dir.c_str(), 1);
  setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
}

// The SQLite ODBC driver's section of odbcinst.ini, and a data source of it on `file`.
inline std::string SqliteOdbcDriver(const std::string& more = "") {
  return std::string("[SQLite3]\nDriver = ") + kSqliteOdbcDriver + "\n" + more;
}
inline std::string SqliteDataSource(const std::string& name, const std::string& file) {
  return "[" + name + "]\nDriver = SQLite3\nDatabase = " + file + "\n";
}

#if __has_include("gxoci_test.h")
// The libgxoci database dir/bench.db under the alias "bench", user bench
// with password bench (benches that link libgxoci).
inline void MakeOciDatabase(const std::string& dir) {
  if (gxoci_test::add_user(dir + "/bench.db", "bench", "bench") != 0) abort();
  std::ofstream(dir + "/aliases.conf") << "bench = bench.db\n";
  setenv("GXOCI_CONFIG", (dir + "/aliases.conf").c_str(), 1);
}
#endif

#if __has_include("gxct_test.h")
// The libgxct server srv1 (the default) in dir/srv1 with the database pubs
// (holding `sql`, when given) and the login bench/bench (benches that link
// libgxct).
inline void MakeCtServer(const std::string& dir, const char* sql = nullptr) {
  std::filesystem::create_directories(dir + "/srv1");
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/srv1/pubs.db").c_str(), &db);
  sqlite3_exec(db, sql ? sql : "CREATE TABLE t (a INTEGER)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (gxct_add_login((dir + "/srv1").c_str(), "bench", "bench", "pubs") != CS_SUCCEED) abort();
  std::ofstream(dir + "/servers.conf") << "srv1 = " << dir << "/srv1\ndefault = srv1\n";
  setenv("GXCT_CONFIG", (dir + "/servers.conf").c_str(), 1);
}
#endif

// dir/gx.conf of the instance's section and `sections`, the engine identity
// CCS0, and a new context holding a new event manager.
inline void StartContext(const std::string& dir, const std::string& sections, GXPtr<IGXContext>* context,
                         GXPtr<IGXEventMgr>* events) {
  std::ofstream(dir + "/gx.conf") << Section() << sections;
  GXSetEngineIdentity("CCS0", 1);
  GXGDSSetConfigFile((dir + "/gx.conf").c_str());
  *context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXCreateEventMgr(events->put());
  (*context)->SetObject("IID_IGXEventMgr", 0, 0, 0, events->get(), 0, 0, 0);
}

// A value list of text values.
inline GXPtr<IGXValList> Props(std::initializer_list<std::pair<const char*, const char*>> values) {
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (const auto& [name, value] : values) GXSetValListString(props.get(), name, value);
  return props;
}

// One `connect()` a pass, each making a connection and letting it go; it
// answers false when the connect failed.
template <class Connect>
void RunConnects(benchmark::State& state, Connect&& connect) {
  for (auto _ : state) {
    if (!connect()) {
      state.SkipWithError("CreateConn");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace benchsetup
