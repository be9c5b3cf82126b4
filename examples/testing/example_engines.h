// What the sample application's end-to-end tests and benchmarks share about
// its engine processes: when one is up, the demo database they serve, the
// three engines started on it, the port of the front door.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace gx::example::test {

// True once the engine runs and its log holds the record that it runs
// (0x8040000F) and `record` (0x80400014: its front door listens;
// 0x80400020: its listener for the other engines does).
inline bool ExampleEngineUp(gx::engine::test::EngineProcess& engine, const std::string& logFile,
                            const char* record) {
  using namespace gx::engine::test;
  bool up = false;
  WaitFor(
      [&] {
        const std::vector<std::string> log = Lines(ReadFile(logFile));
        up = LineWith(log, {"0x8040000F"}) >= 0 && LineWith(log, {record}) >= 0;
        return !engine.Running() || up;
      },
      kGenerousWait);
  return up && engine.Running();
}

// The demo database in the directory: orders.db made from data/orders.sql,
// and the odbcinst.ini and odbc.ini that make it the data source "demo"
// through unixODBC and the SQLite ODBC driver. False when it cannot be made.
inline bool MakeDemoDatabase(const gx::engine::test::TempDir& dir) {
  sqlite3* db = nullptr;
  if (sqlite3_open(dir.File("orders.db").c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  const int rc = sqlite3_exec(db, gx::engine::test::ReadFile(std::string(GX_EXAMPLE_DIR) + "/data/orders.sql").c_str(),
                              nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::ofstream(dir.File("odbcinst.ini")) << "[SQLite3]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
  std::ofstream(dir.File("odbc.ini")) << "[demo]\nDriver = SQLite3\nDatabase = " << dir.File("orders.db")
                                      << "\nNoCreat = 1\n";
  return rc == SQLITE_OK;
}

// The example's three engines of dir/gx.conf (engine 2 the Java engine),
// started from the last, each in dir/engine<e> with its log dir/engine<e>.log
// and the demo data source's environment. False as soon as one does not
// come up (those that did keep running).
inline bool StartExampleEngines(const gx::engine::test::TempDir& dir, gx::engine::test::EngineProcess (&engines)[3]) {
  for (size_t e = 3; e-- > 0;) {
    const std::string number = std::to_string(e), home = dir.File("engine" + number);
    std::filesystem::create_directories(home);
    engines[e].Start(home,
                     {"GX_CONF=" + dir.File("gx.conf"), "ODBCSYSINI=" + dir.Path(), "ODBCINI=" + dir.File("odbc.ini"),
                      std::string("PATH=") + GX_ENGINE_BIN_DIR + ":/usr/bin:/bin"},
                     "gxengine", {"-cset", "CCS0", "-eng", number});
    if (!ExampleEngineUp(engines[e], dir.File("engine" + number + ".log"), e == 0 ? "0x80400014" : "0x80400020"))
      return false;
  }
  return true;
}

// The port engine 0's front door listens on, from its log (0 when it has none).
inline uint16_t FrontDoorPort(const std::string& logFile) {
  using namespace gx::engine::test;
  const std::vector<std::string> log = Lines(ReadFile(logFile));
  const int line = LineWith(log, {"0x80400014", " port "});
  if (line < 0) return 0;
  const std::string& listening = log[line];
  return static_cast<uint16_t>(std::stoul(listening.substr(listening.rfind(" port ") + 6)));
}

}  // namespace gx::example::test
