// The kit's process-wide state: start-up phases, the alarm upcall, the
// application id, and the kit's own trace module "tmxa".
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "txkit/trace.h"
#include "txkit/tran.h"
#include "values.h"

namespace txkit {

constexpr unsigned kApplIdBytes = 12;  // kit id (8) and start count (4, big-endian)

// Components of the kit's trace module "tmxa".
constexpr unsigned kTraceXa = 0x00010000;
constexpr unsigned kTraceTran = 0x00020000;
constexpr unsigned kTraceThread = 0x00040000;
constexpr unsigned kTraceComm = 0x00080000;

struct Kit {
  std::mutex mutex;  // start-up and the restart upcalls
  std::atomic<bool> initialized{false};
  std::atomic<bool> ready{false};
  std::atomic<tran_alarmUpcall_t> alarm{nullptr};
  std::vector<std::pair<tran_restartUpcall_t, void*>> restartUpcalls;
  uint8_t applId[kApplIdBytes] = {};
  Value* applIdValue = nullptr;  // kit-owned, over applId
  unsigned traceMask = 0;        // written by the trace service
  std::atomic<int64_t> alarmDue{0};  // steady-clock ns of the alarm asked for; 0 when none
};

Kit& TheKit();

inline bool TraceOn(unsigned component) {
  return __atomic_load_n(&TheKit().traceMask, __ATOMIC_RELAXED) & (component | TRACE_MASK_EVENT);
}

#define TXKIT_TRACE(component, ...) \
  do {                              \
    if (::txkit::TraceOn(component)) trace_Event("tmxa", __VA_ARGS__); \
  } while (0)

// Asks the kit's user, through the alarm upcall, to run tran_Alarm after
// `usec` microseconds.
void RequestAlarm(unsigned long usec);

}  // namespace txkit
