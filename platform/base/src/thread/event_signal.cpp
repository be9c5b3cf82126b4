// GXEventSignal: an auto-clearing signal that remembers why it was raised.
#include "event_signal.h"

void GXEventSignal::Raise(unsigned long bits) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_mask |= bits;
  }
  // One signal is taken by one Get; the others keep waiting.
  m_raised.notify_one();
}

unsigned long GXEventSignal::Take(bool wait) {
  std::unique_lock<std::mutex> hold(m_mutex);
  if (wait) m_raised.wait(hold, [this] { return m_mask != 0; });
  const unsigned long mask = m_mask;
  m_mask = 0;
  return mask;
}

unsigned long GXEventSignal::Peek() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_mask;
}

void GXEventSignal::Clear() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_mask = 0;
}
