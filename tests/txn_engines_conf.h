// What the engine tests and benchmarks of the transaction manager share:
// the manager's settings for engines of the test instance (storage below
// `dir`, a trace file per engine when `traceSpec` is not empty) and the
// classes of the test libraries, as the text the engines add to their
// configuration; and a pair of engines with a database each.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engines_test_support.h"
#include "pg_databases.h"

namespace gx::engines::test {

struct TxnTestClass {
  const char* id;
  const char* name;
  const char* library = "libgxtest_txn.so";
};

inline std::string TxnMoreConf(const std::string& dir, std::initializer_list<int> engines,
                               std::initializer_list<TxnTestClass> classes, const char* traceSpec) {
  ConfText conf;
  const std::string instance = std::string(kServerRoot) + kInstance;
  conf.Key(instance + "\\TXNMGR")
      .Number("IsEnabled", 1)
      .Text("DirectoryRoot", dir + "/root")
      .Text("MirrorDirectoryRoot", dir + "/mirror");
  for (int n : engines) {
    conf.Key(instance + "\\TXNMGR\\ENG" + std::to_string(n))
        .Text("LogVolumeDiskName", "logDisk")
        .Number("IsRawPartition", 0)
        .Number("AdminMode", 0);
    if (*traceSpec) conf.Text("TraceSpecification", traceSpec).Text("TraceDestination", "trace.out");
  }
  for (const TxnTestClass& c : classes)
    conf.Key(kClassImpRoot + std::string(c.id) + "\\1.0")
        .Text("Name", c.name)
        .Text("Library", c.library)
        .Text("Application", "TxnTest")
        .Number("Type", 3000);
  const std::string path = dir + "/more.conf";
  conf.WriteTo(path);
  return ReadFile(path);
}

// Two engines, each with the remote-request modules, then `modules`, and its
// own database `dbs[n]` (GX_TXN_TEST_DB_A), and each with a front door. Started
// anew with other ports when a port was taken; null (the last try's dump in
// `why`) when they did not start.
// Kills the engines of the set that still run.
inline void StopTxnEngines(EngineSet* engines) {
  for (size_t n : {0, 1})
    if (engines && engines->Process(n).Running()) engines->Kill(n);
}

inline std::unique_ptr<EngineSet> StartTxnEngines(const char* const dbs[2], std::initializer_list<const char*> modules,
                                                  const std::string& conf, std::string* why) {
  std::unique_ptr<EngineSet> engines;
  for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
    std::vector<EngineSpec> specs;
    for (int n : {0, 1}) {
      std::vector<std::string> listed = RemoteModules();
      listed.insert(listed.end(), modules.begin(), modules.end());
      EngineSpec spec{3000, FreePort(), FreePort(), listed};
      spec.environment = {"GX_TXN_TEST_DB_A=" + pgtest::ConnInfo(dbs[n])};
      specs.push_back(spec);
    }
    engines = std::make_unique<EngineSet>(specs, EngineSet::RandomKey(), conf);
    if (engines->StartAll()) return engines;
    StopTxnEngines(engines.get());
  }
  *why = engines->Dump();
  return nullptr;
}

}  // namespace gx::engines::test
