// GXRWLock: the base library's reader/writer lock.
//
// Lock(1)/Unlock(1) take and release it exclusively (writers), Lock(0)/
// Unlock(0) shared (readers); any nonzero flag means exclusive. A writer that
// asks for the lock is served before readers that ask after it, so a steady
// stream of readers cannot keep a writer out. Writers that queue up behind
// one another go before the readers waiting for them (writes are short and
// rare in this system's uses: table and tree changes).
//
// Not re-entrant: a thread that holds the lock, shared or exclusive, must not
// Lock it again (a second shared Lock waits behind a waiting writer, which
// waits for the first). An Unlock that matches no Lock of its kind is
// refused and changes nothing.
#pragma once

#include <condition_variable>
#include <mutex>

#include "gx/context.h"
#include "gx/types.h"

class GXRWLock {
 public:
  GXRWLock();
  ~GXRWLock();

  GXRWLock(const GXRWLock&) = delete;
  GXRWLock& operator=(const GXRWLock&) = delete;

  // Called by the owner before first use; the context may be null and is
  // not kept. Always 0.
  HRESULT Init(IGXContext* context);

  // Blocks until the lock is granted; 0.
  HRESULT Lock(unsigned long exclusive);
  // 0, or GXE_NOTAVAILABLE when no lock of that kind is held.
  HRESULT Unlock(unsigned long exclusive);

 private:
  void lockShared();
  void lockExclusive();
  HRESULT unlockShared();
  HRESULT unlockExclusive();

  std::mutex m_state;
  std::condition_variable m_readersMayEnter;
  std::condition_variable m_writerMayEnter;
  unsigned long m_readers = 0;         // holding shared
  unsigned long m_waitingWriters = 0;  // blocked in Lock(1)
  bool m_writer = false;               // holding exclusive
};
