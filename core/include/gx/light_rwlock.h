// GXLightRWLock: a reader/writer lock in one atomic word, for locks that are
// many (one per tree node) and held briefly.
//
// The same calls and rules as GXRWLock: Lock(1)/Unlock(1) exclusive,
// Lock(0)/Unlock(0) shared; a writer that asks is served before readers that
// ask after it, and writers queued behind one another go before the readers
// waiting for them. Not re-entrant. An Unlock that matches no Lock of its
// kind is refused (GXE_NOTAVAILABLE) and changes nothing.
//
// An uncontended Lock or Unlock is one compare-and-swap; a thread that
// cannot enter spins briefly, then sleeps on the word (futex), and is woken
// by the Unlock that may let it in. Four bytes, against a mutex and two
// condition variables.
#pragma once

#include <atomic>
#include <cstdint>

#include "gx/context.h"
#include "gx/results.h"
#include "gx/types.h"

class GXLightRWLock {
 public:
  GXLightRWLock() = default;
  GXLightRWLock(const GXLightRWLock&) = delete;
  GXLightRWLock& operator=(const GXLightRWLock&) = delete;

  // As GXRWLock::Init: the context may be null and is not kept. Always 0.
  HRESULT Init(IGXContext* /*context*/) { return GX_OK; }

  HRESULT Lock(unsigned long exclusive) {
    uint32_t expected = 0;
    if (exclusive) {
      if (!m_state.compare_exchange_strong(expected, kWriter, std::memory_order_acquire, std::memory_order_relaxed))
        lockExclusiveSlow();
    } else if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
      lockSharedSlow(expected);
    }
    return GX_OK;
  }

  HRESULT Unlock(unsigned long exclusive) {
    uint32_t expected = exclusive ? kWriter : 1;
    if (m_state.compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed))
      return GX_OK;
    return exclusive ? unlockExclusiveSlow(expected) : unlockSharedSlow(expected);
  }

  // The standard SharedLockable calls (std::unique_lock, std::shared_lock).
  void lock() { Lock(1); }
  void unlock() { Unlock(1); }
  void lock_shared() { Lock(0); }
  void unlock_shared() { Unlock(0); }

 private:
  // The word: readers inside in the low 16 bits, writers waiting in the next
  // 14, a sleeper flag, and the writer inside in the top bit.
  static constexpr uint32_t kReaderMask = 0xFFFFu;
  static constexpr uint32_t kOneWaitingWriter = 1u << 16;
  static constexpr uint32_t kWaitingWriterMask = 0x3FFFu << 16;
  static constexpr uint32_t kSleepers = 1u << 30;
  static constexpr uint32_t kWriter = 1u << 31;

  void lockSharedSlow(uint32_t state);
  void lockExclusiveSlow();
  HRESULT unlockSharedSlow(uint32_t state);
  HRESULT unlockExclusiveSlow(uint32_t state);
  // Spins, then sleeps while the word still reads `state`; returns the word.
  uint32_t waitWhile(uint32_t state, int* spins);

  std::atomic<uint32_t> m_state{0};
};
