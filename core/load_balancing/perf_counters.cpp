/*
 * Turns the kernel's running totals into load figures: percentage free for the processor, events
 * per second for disk and memory. The three readers parse one file each into raw totals, Collect
 * compares these with the totals of an earlier call, and Sample averages the result into the
 * running figure. EmptyCntr hands that figure out and starts a new average. Sample, EmptyCntr and
 * SetRoot take the mutex; Collect relies on its caller holding it.
 */
#include "perf_counters.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "loadb_log.h"

namespace {

// Lines read from a statistics file at most: the kernel's files are short.
constexpr size_t kMaxLines = 4096;

}  // namespace

bool GXLoadBReadCpu(const std::string& root, GXLoadBRawStats* out) {
  std::ifstream in(root + "/stat");
  std::string line;
  for (size_t n = 0; n < kMaxLines && std::getline(in, line); ++n) {
    // The blank after "cpu" selects the line for all processors together and passes over "cpu0",
    // "cpu1" and so on.
    if (line.rfind("cpu ", 0) != 0) continue;
    std::istringstream fields(line.substr(4));
    uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0;
    // The first four fields are required; without them the whole reading counts as failed.
    if (!(fields >> user >> nice >> system >> idle)) return false;
    fields >> iowait >> irq >> softirq;  // absent on old kernels: 0
    out->cpuFree = idle + iowait;
    out->cpuBusy = user + nice + system + irq + softirq;
    return true;
  }
  return false;
}

bool GXLoadBReadDisk(const std::string& root, GXLoadBRawStats* out) {
  std::ifstream in(root + "/diskstats");
  if (!in) return false;
  std::vector<std::string> devices;
  uint64_t total = 0;
  std::string line;
  for (size_t n = 0; n < kMaxLines && std::getline(in, line); ++n) {
    std::istringstream fields(line);
    unsigned major = 0, minor = 0;
    std::string name;
    uint64_t reads = 0, readsMerged = 0, sectorsRead = 0, msReading = 0, writes = 0;
    if (!(fields >> major >> minor >> name >> reads >> readsMerged >> sectorsRead >> msReading >> writes)) continue;
    // A partition follows its disk and starts with the disk's name.
    bool partition = false;
    // With "sda" already listed, "sda1" is left out, because its operations are contained in those
    // of "sda".
    for (const std::string& d : devices)
      if (name.size() > d.size() && name.compare(0, d.size(), d) == 0) partition = true;
    if (partition) continue;
    devices.push_back(name);
    total += reads + writes;
  }
  out->diskOps = total;
  return true;
}

bool GXLoadBReadMemory(const std::string& root, GXLoadBRawStats* out) {
  std::ifstream in(root + "/vmstat");
  if (!in) return false;
  uint64_t in_ = 0, out_ = 0;
  bool found = false;
  std::string name;
  uint64_t value = 0;
  // The file is a series of name and number pairs, and reading ends at the first pair that does
  // not parse.
  for (size_t n = 0; n < kMaxLines && in >> name >> value; ++n) {
    if (name == "pgpgin") in_ = value, found = true;
    else if (name == "pgpgout") out_ = value, found = true;
  }
  out->memPages = in_ + out_;
  return found;
}

const char* GXLoadBPerfCntr::Name() const {
  switch (m_kind) {
    case GXLoadBCounterKind::kCpu: return "CPU";
    case GXLoadBCounterKind::kDisk: return "DSK";
    case GXLoadBCounterKind::kMemory: return "MEM";
  }
  return "";
}

void GXLoadBPerfCntr::SetRoot(std::string root) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_root = std::move(root);
  // Totals from another directory are not comparable, so the next disk or memory sample sets a new
  // baseline.
  m_hasBaseline = false;
}

uint32_t GXLoadBPerfCntr::Collect(uint32_t interval) {
  GXLoadBRawStats raw;
  bool read = false;
  switch (m_kind) {
    case GXLoadBCounterKind::kCpu: read = GXLoadBReadCpu(m_root, &raw); break;
    case GXLoadBCounterKind::kDisk: read = GXLoadBReadDisk(m_root, &raw); break;
    case GXLoadBCounterKind::kMemory: read = GXLoadBReadMemory(m_root, &raw); break;
  }
  // A failed reading leaves the kept totals alone, so the next good one is compared with the last
  // good one.
  if (!read) {
    m_log.Write(GXMSG_LOADB_STATREAD, GX_SEV_WARNING, Name());
    return 0;
  }
  if (m_kind == GXLoadBCounterKind::kCpu) {
    // Counters that went back (a new boot, a wrapped value) count as no time passed.
    const uint64_t dFree = raw.cpuFree >= m_previousFree ? raw.cpuFree - m_previousFree : 0;
    const uint64_t dBusy = raw.cpuBusy >= m_previousBusy ? raw.cpuBusy - m_previousBusy : 0;
    // Tested before the busy time, so that no movement at all gives 0 and not 100.
    if (dFree == 0) return 0;
    if (dBusy == 0) return 100;
    m_previousFree = raw.cpuFree;
    m_previousBusy = raw.cpuBusy;
    // With 750 ticks free and 250 busy the figure is 75; adding 0.5 rounds to the nearest whole
    // number.
    return static_cast<uint32_t>(static_cast<double>(dFree) * 100.0 / static_cast<double>(dFree + dBusy) + 0.5);
  }
  const uint64_t total = m_kind == GXLoadBCounterKind::kDisk ? raw.diskOps : raw.memPages;
  const bool baseline = m_hasBaseline;
  const uint64_t previous = m_previous;
  // Replaced before the tests below, so a sample that answers 0 still moves the baseline forward.
  m_previous = total;
  m_hasBaseline = true;
  // A total that went back would wrap in the unsigned subtraction, and an interval of 0 would
  // divide by zero.
  if (!baseline || total < previous || interval == 0) return 0;
  // From 1200 to 1800 in 5 seconds makes 120 per second; fractions are dropped.
  const uint64_t perSecond = (total - previous) / interval;
  return perSecond > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(perSecond);
}

void GXLoadBPerfCntr::Sample(uint32_t interval) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_kind != GXLoadBCounterKind::kCpu && !m_hasBaseline) {
    // If the file cannot be read, no baseline is set and the next call tries again.
    Collect(interval);  // only the baseline: no figure yet
    return;
  }
  const uint32_t sample = Collect(interval);
  // Recent samples weigh most: 40, 60 and 20 give 40, then 50, then 35. The sum is formed in 64
  // bits because two large samples could overflow 32.
  m_figure = m_hasSample ? static_cast<uint32_t>((static_cast<uint64_t>(m_figure) + sample) >> 1) : sample;
  m_hasSample = true;
}

// Answers 0 when no sample was taken since the last call. The baseline stays, so the next sample
// measures a difference at once.
uint32_t GXLoadBPerfCntr::EmptyCntr() {
  std::lock_guard<std::mutex> hold(m_mutex);
  const uint32_t figure = m_figure;
  m_figure = 0;
  m_hasSample = false;
  return figure;
}
