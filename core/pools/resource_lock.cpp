// ResourceLock: the base mutex's re-entrant calls, with the change counter
// kept beside them.
#include "resource_lock.h"

#include <thread>

#include "gx/ptr.h"

IGXThread* PoolCurrentThread(IGXModuleThread* threads) {
  thread_local IGXThread* self = nullptr;
  // A failed lookup leaves the slot null, so the next call asks again; once filled, `threads` is
  // ignored.
  if (!self && threads) {
    GXPtr<IGXThread> current;
    if (threads->GetCurrentThread(current.put()) == GX_OK) self = current.get();  // the thread keeps its own reference
  }
  return self;
}

ResourceLock::ResourceLock(IGXModuleThread* threads) : m_threads(threads) { mutex_init(&m_mutex); }

ResourceLock::~ResourceLock() { mutex_destroy(&m_mutex); }

void ResourceLock::UseThreads(IGXModuleThread* threads) { m_threads = threads; }

void ResourceLock::Lock() {
  gxmutex_lock(&m_mutex);
  // Nested holds don't count: Lock, Lock, Unlock, Unlock takes the depth through 1, 2, 1, 0 and
  // adds 2 to m_changes.
  if (++m_depth == 1) m_changes.fetch_add(1, std::memory_order_acq_rel);
}

void ResourceLock::Unlock() {
  if (!HeldByCaller()) return;
  // Done before the mutex is let go, because the next holder writes the same plain m_depth.
  if (--m_depth == 0) m_changes.fetch_add(1, std::memory_order_acq_rel);
  gxmutex_unlock(&m_mutex);
}

bool ResourceLock::HeldByCaller() const {
  // Other threads never store the caller's id here, so the answer stays true for the caller.
  return m_mutex.owner.load(std::memory_order_acquire) == std::this_thread::get_id();
}

IGXThread* ResourceLock::Owner() const { return HeldByCaller() ? PoolCurrentThread(m_threads) : nullptr; }
