// A console reporter that also keeps each run's items per second by run name
// ("BM_X/real_time/threads:8"), for the ratios a benchmark prints at its end,
// and its iterations per CPU second (all threads' CPU time together): on a
// machine busy with other work, a CPU cost per item that stays flat from 1 to
// N threads shows the threads do not slow each other down.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("items_per_second");
      if (it != r.counters.end()) rates[r.benchmark_name()] = it->second.value;
      if (r.cpu_accumulated_time > 0)
        perCpuSecond[r.benchmark_name()] = static_cast<double>(r.iterations) / r.cpu_accumulated_time;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
  std::map<std::string, double> perCpuSecond;
};
