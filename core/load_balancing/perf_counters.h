// This server's processor, disk and memory figures, measured from the
// kernel's statistics (GXLoadBPerfCntr, three per balancer):
//   CPU     /proc/stat, line "cpu": free = idle + iowait; busy = user, nice,
//           system, irq and softirq; the figure is the percentage free
//   Disk    /proc/diskstats: reads and writes completed, over whole devices
//           (partitions are counted in their disk), per second
//   Memory  /proc/vmstat: pgpgin + pgpgout, per second
// The statistics are read below a root directory ("/proc"; tests give one
// of their own). The first disk or memory sample only sets the baseline:
// the counts since boot say nothing of the load now.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

class GXLoadBLog;

enum class GXLoadBCounterKind { kCpu, kDisk, kMemory };

// Raw totals of the three sources; false when the file cannot be read.
struct GXLoadBRawStats {
  uint64_t cpuFree = 0, cpuBusy = 0;
  uint64_t diskOps = 0;
  uint64_t memPages = 0;
};
bool GXLoadBReadCpu(const std::string& root, GXLoadBRawStats* out);
bool GXLoadBReadDisk(const std::string& root, GXLoadBRawStats* out);
bool GXLoadBReadMemory(const std::string& root, GXLoadBRawStats* out);

class GXLoadBPerfCntr {
 public:
  GXLoadBPerfCntr(GXLoadBCounterKind kind, const GXLoadBLog& log) : m_kind(kind), m_log(log) {}

  // Takes one sample over `interval` seconds and folds it into the running
  // figure (the first sample after EmptyCntr counts alone, every later one
  // half and half).
  void Sample(uint32_t interval);
  // The running figure; it and the has-sample flag are cleared.
  uint32_t EmptyCntr();
  // Where the statistics are read (default "/proc").
  void SetRoot(std::string root);

  const char* Name() const;

 private:
  // The sample of the source now against the totals kept; false when the
  // statistics could not be read (the sample then counts 0).
  uint32_t Collect(uint32_t interval);

  const GXLoadBCounterKind m_kind;
  const GXLoadBLog& m_log;
  std::mutex m_mutex;
  std::string m_root = "/proc";
  bool m_hasBaseline = false;
  uint64_t m_previous = 0;           // disk, memory
  uint64_t m_previousFree = 0, m_previousBusy = 0;  // CPU
  uint32_t m_figure = 0;
  bool m_hasSample = false;
};
