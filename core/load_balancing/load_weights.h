// The weights the balancer compares with, and the figures of one server.
#pragma once

#include <atomic>
#include <cstdint>

struct GXLoadBWeights {
  // Server weights ("LOADB\ServerLoadFactors").
  std::atomic<uint32_t> cpu{35}, mem{35}, disk{25}, execReqs{5}, responseTime{0};
  // Component weights ("LOADB\AgentLoadFactors").
  std::atomic<uint32_t> serverLoad{40}, cached{40}, avgTime{10}, hits{5}, lastTime{5}, agentResponseTime{0};

  bool ServerFiguresInUse() const { return cpu || mem || disk || execReqs; }
  bool ComponentFiguresInUse() const { return cached || avgTime || hits || lastTime; }
};

struct GXLoadFigures {
  uint32_t cpuFree = 0;    // percent idle or waiting
  uint32_t diskOps = 0;    // block reads and writes per second
  uint32_t memPaging = 0;  // pages in and out per second
  uint32_t execReqs = 0;   // requests running
};

// Figure a against figure b: +1 when a is better by the 10 % rule, -1 when
// worse; both tests are made, as each fires on its own (for the CPU both
// fire, and cancel, while the values lie within 10 % of each other).
// Products are taken in 64 bits, so large figures do not wrap.
inline int GXHigherIsBetter(uint32_t a, uint32_t b) {
  return (11ull * a > 10ull * b) - (11ull * b > 10ull * a);
}
inline int GXLowerIsBetter(uint32_t a, uint32_t b) {
  return (11ull * a < 10ull * b) - (11ull * b < 10ull * a);
}

// GetLoadDiff: positive when server A is less loaded than B, negative when
// more, 0 when they count as equal.
inline int64_t GXLoadDiff(const GXLoadFigures& a, const GXLoadFigures& b, const GXLoadBWeights& w) {
  return GXHigherIsBetter(a.cpuFree, b.cpuFree) * static_cast<int64_t>(w.cpu.load(std::memory_order_relaxed)) +
         GXLowerIsBetter(a.memPaging, b.memPaging) * static_cast<int64_t>(w.mem.load(std::memory_order_relaxed)) +
         GXLowerIsBetter(a.diskOps, b.diskOps) * static_cast<int64_t>(w.disk.load(std::memory_order_relaxed)) +
         GXLowerIsBetter(a.execReqs, b.execReqs) * static_cast<int64_t>(w.execReqs.load(std::memory_order_relaxed));
}
