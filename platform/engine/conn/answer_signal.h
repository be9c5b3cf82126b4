// AnswerSignal: the word a thread waiting for an answer sleeps on without
// the connection's lock. The reader that hands it its answer raises it
// (kAnswer), as do a thread offering it the reader's place and a break
// (kLook: look again under the lock). Raising wakes the sleeper with one
// futex call, and costs none when the waiter has not gone to sleep yet; the
// waiter looks a short while before it sleeps.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "frame.h"

namespace gx::conn {

class AnswerSignal {
 public:
  static constexpr uint32_t kNone = 0;
  static constexpr uint32_t kLook = 1;
  static constexpr uint32_t kAnswer = 2;

  // Before the waiter registers (under the connection's lock).
  void Reset() { m_word.store(kNone, std::memory_order_relaxed); }
  uint32_t Value() const { return m_word.load(std::memory_order_acquire); }
  void Raise(uint32_t value);
  // Raises each of `count` slots with kAnswer, waking their sleepers two to
  // a system call (the kernel sets the second word and wakes its sleeper
  // with the first's wake-up).
  static void RaiseAnswers(AnswerSignal* const* signals, size_t count);
  // Until raised; false when the deadline (if any) passed first.
  bool Wait(const Deadline* deadline);
  // Until the answer is handed over (after the waiter saw, under the lock,
  // that it is on its way).
  void WaitForAnswer();

 private:
  static constexpr uint32_t kSleeping = 3;
  // False when the deadline passed.
  bool Sleep(const Deadline* deadline);

  std::atomic<uint32_t> m_word{kNone};
};

}  // namespace gx::conn
