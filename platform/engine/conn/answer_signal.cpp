#include "answer_signal.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace gx::conn {

void AnswerSignal::Raise(uint32_t value) {
  if (m_word.exchange(value, std::memory_order_acq_rel) == kSleeping)
    ::syscall(SYS_futex, &m_word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void AnswerSignal::RaiseAnswers(AnswerSignal* const* signals, size_t count) {
  std::atomic<uint32_t>* sleeper = nullptr;  // raised, its wake-up still owed
  for (size_t i = 0; i < count; ++i) {
    std::atomic<uint32_t>& word = signals[i]->m_word;
    if (!sleeper) {
      if (word.exchange(kAnswer, std::memory_order_acq_rel) == kSleeping) sleeper = &word;
      continue;
    }
    // Wakes the owed sleeper, sets this word to kAnswer and wakes its
    // sleeper when it was kSleeping: Raise(kAnswer) for both in one call.
#if defined(__SANITIZE_THREAD__)
    // The kernel stores this word, out of the thread sanitizer's sight; the
    // store is a locked read-modify-write after everything this thread wrote
    // before the call (the handed answer), and the waiter reads the word with
    // acquire, so the answer is published as by Raise. Tell the tool so.
    __tsan_release(&word);
#endif
    ::syscall(SYS_futex, sleeper, FUTEX_WAKE_OP_PRIVATE, 1, 1, &word,
              FUTEX_OP(FUTEX_OP_SET, kAnswer, FUTEX_OP_CMP_EQ, kSleeping));
    sleeper = nullptr;
  }
  if (sleeper) ::syscall(SYS_futex, sleeper, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool AnswerSignal::Sleep(const Deadline* deadline) {
  timespec left{};
  if (deadline) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - std::chrono::steady_clock::now()).count();
    if (ns <= 0) return false;
    left.tv_sec = static_cast<time_t>(ns / 1000000000);
    left.tv_nsec = static_cast<long>(ns % 1000000000);
  }
  long r = ::syscall(SYS_futex, &m_word, FUTEX_WAIT_PRIVATE, kSleeping, deadline ? &left : nullptr, nullptr, 0);
  return r == 0 || errno != ETIMEDOUT;
}

bool AnswerSignal::Wait(const Deadline* deadline) {
  // A short look before sleeping, as the C++ library's own atomic waits do:
  // a few pauses, then a few yields of the processor. On a busy machine a
  // yield lets the threads that bring the answer run, and the answer is
  // often there once this thread runs again: no sleep and no wake-up, two
  // system calls and a switch fewer. On an idle one it costs a few
  // microseconds before the sleep.
  for (int i = 0; i < 16; ++i) {
    uint32_t seen = m_word.load(std::memory_order_acquire);
    if (seen == kLook || seen == kAnswer) return true;
    if (i < 12)
      __builtin_ia32_pause();
    else
      sched_yield();
  }
  for (;;) {
    uint32_t seen = m_word.load(std::memory_order_acquire);
    if (seen == kLook || seen == kAnswer) return true;
    if (seen == kNone && !m_word.compare_exchange_weak(seen, kSleeping, std::memory_order_acquire)) continue;
    if (!Sleep(deadline)) {
      uint32_t sleeping = kSleeping;
      // Raised just as the time ran out: the raise counts.
      return !m_word.compare_exchange_strong(sleeping, kNone, std::memory_order_acquire);
    }
  }
}

void AnswerSignal::WaitForAnswer() {
  for (;;) {
    uint32_t seen = m_word.load(std::memory_order_acquire);
    if (seen == kAnswer) return;
    if (seen != kSleeping && !m_word.compare_exchange_weak(seen, kSleeping, std::memory_order_acquire)) continue;
    Sleep(nullptr);
  }
}

}  // namespace gx::conn
