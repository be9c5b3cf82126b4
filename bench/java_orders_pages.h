// The JDBC-style Orders page written in Java (/OrdersJava?dsn=demo, run by
// the Java engine) beside the same page written in C++ (/Orders2?dsn=demo,
// run by the C++ engine) in one run: the sample application's three engines
// on a copy of its gx.conf (engine 0 the front door, which hands Orders2 to
// engine 1, ID 3000, and OrdersJava to engine 2, ID 1000) over one demo
// database reached through unixODBC and the SQLite ODBC driver. Neither page
// is cached (the cache keys them by a "customer" field they are not given),
// so every request runs its page. Both pages are checked to give the same
// bytes but for the line that names their engine, warmed up (the Java VM
// starts, the JIT compiles), then loaded with wrk in three alternated rounds
// (C++ first in rounds 1 and 3, Java first in round 2).
//
// Printed per round and page: requests a second, and the CPU time the three
// engines spent a request (utime + stime from /proc/<pid>/stat, all threads)
// with each engine's share; then min / median / max of each and of the ratio
// Java / C++ (target: Java at least 0.5x the C++ page's rate), and the load
// average before and after.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_vm.h"
#include "engine_process.h"
#include "example_conf.h"
#include "example_engines.h"
#include "http_test_client.h"

namespace java_orders_pages {

using namespace gx::engine::test;

// Clock ticks of user and system time of the process, all its threads.
inline long long CpuTicks(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t end = stat.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {  // the state is field 3
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) {
      stime = std::atoll(field.c_str());
      break;
    }
  }
  return utime + stime;
}

struct Load {
  double rate = 0;           // requests a second
  long long requests = 0;
  long long bad = 0;         // non-2xx answers and socket errors
};

// One wrk run against the URL.
inline Load Wrk(const std::string& url, int seconds, int threads, int connections) {
  const std::string command = "wrk -t" + std::to_string(threads) + " -c" + std::to_string(connections) + " -d" +
                              std::to_string(seconds) + "s '" + url + "' 2>&1";
  Load load;
  FILE* out = popen(command.c_str(), "r");
  if (!out) return load;
  char line[512];
  while (std::fgets(line, sizeof line, out)) {
    const std::string text = line;
    long long n = 0, a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(line, "Requests/sec: %lf", &load.rate) == 1) continue;
    if (std::sscanf(line, " %lld requests in", &n) == 1) load.requests = n;
    if (std::sscanf(line, " Non-2xx or 3xx responses: %lld", &n) == 1) load.bad += n;
    if (std::sscanf(line, " Socket errors: connect %lld, read %lld, write %lld, timeout %lld", &a, &b, &c, &d) == 4)
      load.bad += a + b + c + d;
  }
  pclose(out);
  return load;
}

struct Figure {
  Load load;
  double cpuUs = 0;       // of the three engines, a request
  double shareUs[3] = {};  // engine 0, 1 and 2, a request
};

class Engines {
 public:
  bool Start() {
    if (!gx::example::test::MakeDemoDatabase(m_dir)) return false;
    gx::example::test::ExampleSettings settings{Log(0), Log(1), FreePort(), FreePort(), Log(2), FreePort()};
    std::ofstream(m_dir.File("gx.conf")) << gx::example::test::ExampleConf(settings);
    if (!gx::example::test::StartExampleEngines(m_dir, m_engines)) return false;
    m_port = gx::example::test::FrontDoorPort(Log(0));
    return m_port != 0;
  }
  std::string Url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(m_port) + target; }
  HttpResponse Get(const std::string& target) const {
    TestHttpClient client(m_port);
    client.Send(HttpRequestText("GET", target));
    return client.Read();
  }
  pid_t Pid(size_t e) { return m_engines[e].Pid(); }
  std::string Dump() {
    std::string text;
    for (size_t e = 0; e < 3; ++e)
      text += "--- engine " + std::to_string(e) + ":\n" + m_engines[e].Console() + "\n" + ReadFile(Log(e)) + "\n";
    return text;
  }

 private:

  std::string Log(size_t e) const { return m_dir.File("engine" + std::to_string(e) + ".log"); }

  TempDir m_dir;
  EngineProcess m_engines[3];
  uint16_t m_port = 0;
};

// A page without the line that names the engine that rendered it.
inline std::string WithoutEngine(const std::string& body) {
  const size_t at = body.find("<p>Rendered by engine ");
  if (at == std::string::npos) return body;
  return body.substr(0, at) + body.substr(body.find('\n', at) + 1);
}

inline int Run(int seconds, int connections) {
  if (std::system("command -v wrk >/dev/null 2>&1") != 0) {
    std::fprintf(stderr, "jbapplogic_bench pages: wrk is missing (Debian package wrk)\n");
    return 1;
  }
  Engines engines;
  if (!engines.Start()) {
    std::fprintf(stderr, "jbapplogic_bench pages: the engines did not start\n%s", engines.Dump().c_str());
    return 1;
  }
  const char* kPages[2] = {"/Orders2?dsn=demo", "/OrdersJava?dsn=demo"};
  const char* kNames[2] = {"Orders2 (C++, engine 1)", "OrdersJava (Java, engine 2)"};
  // The VM starts with the first Java page: asked until it is served.
  for (int i = 0; i < 60 && engines.Get(kPages[1]).status != 200; ++i) sleep(1);
  const HttpResponse cpp = engines.Get(kPages[0]), java = engines.Get(kPages[1]);
  if (cpp.status != 200 || java.status != 200 || WithoutEngine(cpp.body) != WithoutEngine(java.body)) {
    std::fprintf(stderr, "jbapplogic_bench pages: the pages differ or fail (%d, %d)\n--- C++:\n%s\n--- Java:\n%s\n%s",
                 cpp.status, java.status, cpp.body.c_str(), java.body.c_str(), engines.Dump().c_str());
    return 1;
  }
  const int threads = std::max(1, std::min(4, connections));
  std::printf("pages: %s and %s, %d s a run, wrk %d threads %d connections, the same bytes (%zu) but the engine line\n",
              kPages[0], kPages[1], seconds, threads, connections, cpp.body.size());
  BenchPrintLoad();
  for (const char* page : kPages) Wrk(engines.Url(page), 3, threads, connections);  // warm-up, JIT included

  const long hz = sysconf(_SC_CLK_TCK);
  std::vector<double> rates[2], cpus[2], ratios, cpuRatios;
  for (int round = 1; round <= 3; ++round) {
    Figure figures[2];
    for (int k = 0; k < 2; ++k) {
      const int side = round == 2 ? 1 - k : k;
      long long before[3], after[3];
      for (size_t e = 0; e < 3; ++e) before[e] = CpuTicks(engines.Pid(e));
      Figure& f = figures[side];
      f.load = Wrk(engines.Url(kPages[side]), seconds, threads, connections);
      for (size_t e = 0; e < 3; ++e) after[e] = CpuTicks(engines.Pid(e));
      const double requests = f.load.requests > 0 ? static_cast<double>(f.load.requests) : 1;
      for (size_t e = 0; e < 3; ++e) {
        f.shareUs[e] = static_cast<double>(after[e] - before[e]) * 1e6 / hz / requests;
        f.cpuUs += f.shareUs[e];
      }
    }
    for (int side = 0; side < 2; ++side) {
      const Figure& f = figures[side];
      std::printf("round %d  %-28s %8.0f req/s  CPU %6.0f us/req (engine 0 %5.0f, 1 %5.0f, 2 %5.0f)%s\n", round,
                  kNames[side], f.load.rate, f.cpuUs, f.shareUs[0], f.shareUs[1], f.shareUs[2],
                  f.load.bad ? "  FAILED ANSWERS" : "");
      if (f.load.bad) std::printf("  %lld of %lld answers failed\n", f.load.bad, f.load.requests);
      rates[side].push_back(f.load.rate);
      cpus[side].push_back(f.cpuUs);
    }
    ratios.push_back(figures[0].load.rate > 0 ? figures[1].load.rate / figures[0].load.rate : 0);
    cpuRatios.push_back(figures[1].cpuUs > 0 ? figures[0].cpuUs / figures[1].cpuUs : 0);
  }
  auto triple = [](const std::vector<double>& v, const char* format) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    std::printf(format, s.front(), s[s.size() / 2], s.back());
  };
  for (int side = 0; side < 2; ++side) {
    std::printf("%-28s min / median / max ", kNames[side]);
    triple(rates[side], "%.0f / %.0f / %.0f req/s, ");
    triple(cpus[side], "CPU %.0f / %.0f / %.0f us/req\n");
  }
  std::printf("Java / C++, rate (target >= 0.5x)    ");
  triple(ratios, "min %.2fx / median %.2fx / max %.2fx\n");
  std::printf("C++ / Java, CPU a request             ");
  triple(cpuRatios, "min %.2fx / median %.2fx / max %.2fx\n");
  BenchPrintLoad();
  return 0;
}

}  // namespace java_orders_pages
