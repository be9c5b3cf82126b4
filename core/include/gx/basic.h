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

 private:
  std::atomic<unsigned long> m_count{1};  // the creator's reference
};
