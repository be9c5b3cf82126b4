// PoolMonitor: the thread of one pool made by the manager. Every
// MonitorInterval seconds it asks whether the pool may stay, reads the
// pool's settings again (once it has run for 30 seconds), logs the pool's
// counts (DebugLevel above 0) and lets the algorithm shrink the pool. A
// pool that has been released ends with its monitor once it is empty and
// nobody waits in it.
//
// Reason 2 posted to the thread stops it at once: the manager's last Uninit
// stops every monitor of its pools that way and waits for them.
#pragma once

#include <chrono>

#include "gx/objpool.h"
#include "gx/ptr.h"
#include "gx/thread.h"

class PoolHash;

class PoolMonitor {
 public:
  explicit PoolMonitor(PoolHash* pool);
  // Creates and starts the thread, which holds the pool until it ends.
  HRESULT Start();

 private:
  static unsigned long Main(void* argument);
  void Run();
  bool CanStayAlive();
  void Cycle(unsigned long reason);

  PoolHash* const m_pool;  // counted by the running thread
  uint64_t m_startMs = 0;
};

// Every monitor thread that runs, by the manager whose pool it watches
// (the manager's address, used only as a name).
namespace pool_monitors {
void Add(const void* manager, IGXThread* thread);
void Remove(IGXThread* thread);
// How many monitors of `manager` run.
size_t Running(const void* manager);
// Asks every monitor of `manager` to stop and waits until they have ended
// or `limit` has passed; true when none is left.
bool StopAll(const void* manager, std::chrono::milliseconds limit);
}  // namespace pool_monitors
