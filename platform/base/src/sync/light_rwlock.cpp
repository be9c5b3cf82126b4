// GXLightRWLock's contended paths: waiting writers are counted in the word,
// so that readers arriving after them hold back; a thread that has spun
// without getting in sets the sleeper flag and sleeps on the word, and an
// Unlock that finds the flag clears it and wakes every sleeper (each checks
// again and sleeps again if it still cannot enter).
#include "gx/light_rwlock.h"

namespace {

constexpr int kSpins = 64;

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

uint32_t GXLightRWLock::waitWhile(uint32_t state, int* spins) {
  if (*spins < kSpins) {
    ++*spins;
    Relax();
    return m_state.load(std::memory_order_relaxed);
  }
  if (!(state & kSleepers)) {
    if (!m_state.compare_exchange_weak(state, state | kSleepers, std::memory_order_relaxed)) return state;
    state |= kSleepers;
  }
  m_state.wait(state, std::memory_order_relaxed);
  return m_state.load(std::memory_order_relaxed);
}

void GXLightRWLock::lockSharedSlow(uint32_t state) {
  int spins = 0;
  for (;;) {
    if (!(state & (kWriter | kWaitingWriterMask)) && (state & kReaderMask) != kReaderMask) {
      if (m_state.compare_exchange_weak(state, state + 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
      continue;
    }
    state = waitWhile(state, &spins);
  }
}

void GXLightRWLock::lockExclusiveSlow() {
  int spins = 0;
  uint32_t state = m_state.load(std::memory_order_relaxed);
  // Counted as waiting first, so that no new reader gets in meanwhile.
  for (;;) {
    if (state == 0) {
      if (m_state.compare_exchange_weak(state, kWriter, std::memory_order_acquire, std::memory_order_relaxed)) return;
      continue;
    }
    if ((state & kWaitingWriterMask) != kWaitingWriterMask) {
      if (m_state.compare_exchange_weak(state, state + kOneWaitingWriter, std::memory_order_relaxed)) {
        state += kOneWaitingWriter;
        break;
      }
      continue;
    }
    state = waitWhile(state, &spins);
  }
  for (;;) {
    if (!(state & kWriter) && (state & kReaderMask) == 0) {
      if (m_state.compare_exchange_weak(state, (state - kOneWaitingWriter) | kWriter, std::memory_order_acquire,
                                        std::memory_order_relaxed))
        return;
      continue;
    }
    state = waitWhile(state, &spins);
  }
}

HRESULT GXLightRWLock::unlockSharedSlow(uint32_t state) {
  for (;;) {
    if ((state & kReaderMask) == 0) return GXE_NOTAVAILABLE;
    uint32_t next = state - 1;
    const bool wake = (next & kReaderMask) == 0 && (next & kSleepers);
    if (wake) next &= ~kSleepers;
    if (m_state.compare_exchange_weak(state, next, std::memory_order_release, std::memory_order_relaxed)) {
      if (wake) m_state.notify_all();
      return GX_OK;
    }
  }
}

HRESULT GXLightRWLock::unlockExclusiveSlow(uint32_t state) {
  for (;;) {
    if (!(state & kWriter)) return GXE_NOTAVAILABLE;
    const uint32_t next = state & ~(kWriter | kSleepers);
    if (m_state.compare_exchange_weak(state, next, std::memory_order_release, std::memory_order_relaxed)) {
      if (state & kSleepers) m_state.notify_all();
      return GX_OK;
    }
  }
}
