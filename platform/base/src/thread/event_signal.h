// GXEventSignal: the state of one event, shared by the event object and, for
// a timer's event, by the timer that signals it (which must not keep the
// handle itself alive).
#pragma once

#include <condition_variable>
#include <mutex>

class GXEventSignal {
 public:
  // Adds bits to the pending signal and wakes a waiter.
  void Raise(unsigned long bits);
  // Takes the pending signal (waiting for one when `wait`); 0 when none.
  unsigned long Take(bool wait);
  unsigned long Peek();
  void Clear();

 private:
  std::mutex m_mutex;
  std::condition_variable m_raised;
  unsigned long m_mask = 0;  // 0: not signalled
};
