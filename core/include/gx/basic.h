// GXBasic: the reference count that every object with its own identity embeds.
#pragma once

#include <atomic>

class GXBasic {
 public:
  GXBasic() = default;
  GXBasic(const GXBasic&) = delete;
  GXBasic& operator=(const GXBasic&) = delete;

  // Both return the new count.
  unsigned long IncrRefCount() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
  unsigned long DecrRefCount() { return m_count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  unsigned long RefCount() const { return m_count.load(std::memory_order_relaxed); }
  // Takes a reference only while the object is alive (count above 0), so a
  // holder of a plain pointer never revives an object whose last Release has
  // begun its destruction. False when the count is 0.
  bool TryIncrRefCount() {
    unsigned long n = m_count.load(std::memory_order_relaxed);
    while (n > 0 && !m_count.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) {
    }
    return n > 0;
  }

 private:
  std::atomic<unsigned long> m_count{1};  // the creator's reference
};
