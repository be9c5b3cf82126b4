// What the synchroniser's benchmarks between gxengine processes share: the
// engines of one cluster on loopback (the first `servers` its sync servers,
// in rank order, the rest clients) with DSyncOps and the bench loop
// DSyncTokenLoop, the receive-queue monitors' counts, a process's CPU, the
// loop's timed iterations, and the libpq side's connection to the tests'
// PostgreSQL fixture.
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "engines_test_support.h"
#include "http_test_client.h"

namespace dsync_bench {

using namespace gx::engines::test;

inline constexpr char kDSyncId[] = "{3D856177-CC77-1349-ADF5-0800208055C0}";
inline constexpr char kOpsId[] = "{5A3E0060-1111-2222-3344-5566778899D5}";
inline constexpr char kLoopId[] = "{5A3E0060-1111-2222-3344-5566778899D6}";

inline const char*& BenchName() {
  static const char* name = "dsync bench";
  return name;
}

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", BenchName(), what.c_str());
  std::exit(2);
}

inline std::string Get(uint16_t port, const std::string& target, int waitSeconds = 90) {
  TestHttpClient client(port);
  client.Send(HttpRequestText("GET", target));
  HttpResponse r = client.Read(false, std::chrono::seconds(waitSeconds));
  return r.status == 200 ? r.body : std::string();
}

// The configuration beside the engines': instance TEST in cluster C1 with
// these ports its sync servers in rank order, and the two AppLogics.
inline std::string MoreConf(const std::vector<uint16_t>& serverPorts, const std::string& clusterValues) {
  std::string text = std::string("[") + kServerRoot + "TEST\\ClusterName]\nC1 = 0\n[" + kClassImpRoot + kOpsId +
                     "\\1.0]\nName = \"DSyncOps\"\nLibrary = \"libgxtest_dsyncops.so\"\nType = 3000\n[" +
                     kClassImpRoot + kLoopId +
                     "\\1.0]\nName = \"DSyncTokenLoop\"\nLibrary = \"libgxbench_dsynctokenloop.so\"\nType = 3000\n"
                     "[SOFTWARE\\Brevanta\\Application Server\\Clusters\\C1]\n" +
                     clusterValues + "[SOFTWARE\\Brevanta\\Application Server\\Clusters\\C1\\SyncServers]\n";
  for (size_t i = 0; i < serverPorts.size(); ++i)
    text += "127.0.0.1:" + std::to_string(serverPorts[i]) + " = " + std::to_string(i + 1) + "\n";
  return text;
}

// The count of each subtype engine n's monitor received.
inline std::map<int, long> Received(EngineSet& engines, size_t n) {
  std::map<int, long> counts;
  const std::string status = Get(engines.Spec(n).httpPort, "/DSyncOps?op=status");
  const size_t line = status.find("\nreceived");
  if (line == std::string::npos) return counts;
  std::istringstream in(status.substr(line + 9, status.find('\n', line + 1) - line - 9));
  std::string pair;
  while (in >> pair) {
    const size_t eq = pair.find('=');
    if (eq != std::string::npos) counts[std::atoi(pair.c_str())] = std::atol(pair.c_str() + eq + 1);
  }
  return counts;
}

// The messages every engine received, together, since `before`.
inline long ReceivedSince(EngineSet& engines, size_t count, const std::vector<std::map<int, long>>& before) {
  long total = 0;
  for (size_t n = 0; n < count; ++n)
    for (const auto& [subtype, got] : Received(engines, n)) {
      auto it = before[n].find(subtype);
      total += got - (it == before[n].end() ? 0 : it->second);
    }
  return total;
}

// CPU seconds of a process (all threads) and of its threads named `thread`.
struct Cpu {
  double process = 0, thread = 0;
};
inline double Ticks(const std::string& statFile) {
  std::string text = ReadFile(statFile);
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream in(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
inline Cpu CpuOf(pid_t pid, const char* thread = nullptr) {
  Cpu cpu;
  const std::string dir = "/proc/" + std::to_string(pid);
  cpu.process = Ticks(dir + "/stat");
  std::error_code error;
  if (thread)
    for (const auto& task : std::filesystem::directory_iterator(dir + "/task", error))
      if (ReadFile(task.path().string() + "/comm").rfind(thread, 0) == 0) cpu.thread += Ticks(task.path().string() + "/stat");
  return cpu;
}

// One iteration of a loop: when it ended, how long it took and its first
// call's part, in ns of the monotonic clock (the engines' and this
// process's are one).
struct Sample {
  long long end = 0, took = 0, lock = 0;
};
using Samples = std::vector<Sample>;

inline long long NanosOf(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// DSyncTokenLoop's answer to collect.
inline Samples Parse(const std::string& text) {
  Samples out;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  if (line != "result=0x00000000") Fail("a loop failed: " + line);
  Sample s;
  while (in >> s.end >> s.took >> s.lock) out.push_back(s);
  return out;
}

// The p-th part (0..1) of sorted durations, in microseconds.
inline double PercentileUs(const std::vector<long long>& sorted, double p) {
  if (sorted.empty()) return 0;
  return static_cast<double>(sorted[std::min(sorted.size() - 1, static_cast<size_t>(sorted.size() * p))]) / 1000.0;
}

// libpq on the fixture's server.
inline std::string& PgInfo() {
  static std::string info;
  return info;
}
inline PGconn* PgConnect() {
  PGconn* c = PQconnectdb(PgInfo().c_str());
  if (PQstatus(c) != CONNECTION_OK) Fail(std::string("no connection: ") + PQerrorMessage(c));
  return c;
}
inline void PgExec(PGconn* c, const char* sql) {
  PGresult* r = PQexec(c, sql);
  const ExecStatusType status = PQresultStatus(r);
  PQclear(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(std::string(sql) + ": " + PQerrorMessage(c));
}
inline pid_t BackendPid(PGconn* c) { return static_cast<pid_t>(PQbackendPID(c)); }

// `count` engines, the first `servers` of them sync servers, started in
// order (a sync server once the one before it reports its role), each
// member joined to the Primary.
inline std::unique_ptr<EngineSet> StartEngines(size_t count, size_t servers, const std::string& clusterValues = "") {
  for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
    std::vector<EngineSpec> specs;
    std::vector<uint16_t> serverPorts;
    for (size_t n = 0; n < count; ++n) {
      std::vector<std::string> modules = RemoteModules();
      modules.push_back(kDSyncId);
      EngineSpec spec{3000, FreePort(), FreePort(), modules};
      spec.numbers = {{"ENG", "SyncDebug_RecvQ", 3600}};
      if (n < servers) serverPorts.push_back(spec.port);
      specs.push_back(spec);
    }
    auto engines = std::make_unique<EngineSet>(specs, EngineSet::RandomKey(), MoreConf(serverPorts, clusterValues));
    bool up = true;
    for (size_t n = 0; n < count && up; ++n) {
      engines->Start(n);
      up = engines->Running(n);
    }
    if (!up) continue;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (size_t n = 1; n < count; ++n)
      while (Get(engines->Spec(n).httpPort, "/DSyncOps?op=status").find("connected 1") == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) Fail("an engine did not join:\n" + engines->Dump());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    return engines;
  }
  Fail("the engines did not start");
}

// Engines as StartEngines makes them, engine 1 a hot backup (MaxBackups 1
// in `clusterValues`), and the node /n made on the Primary.
inline std::unique_ptr<EngineSet> StartWithBackup(size_t count, size_t servers, const std::string& clusterValues) {
  auto engines = StartEngines(count, servers, clusterValues);
  const auto ready = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Get(engines->Spec(1).httpPort, "/DSyncOps?op=status").find("mode 6 ") == std::string::npos) {
    if (std::chrono::steady_clock::now() > ready) Fail("the second engine is no backup:\n" + engines->Dump());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (Get(engines->Spec(0).httpPort, "/DSyncOps?op=create&path=/&name=n").find("result=0x00000000") ==
      std::string::npos)
    Fail("the node was not made:\n" + engines->Dump());
  return engines;
}

}  // namespace dsync_bench
