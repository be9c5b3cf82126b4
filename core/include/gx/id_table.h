// GXIdTable: values by 64-bit id, for ids that a counter hands out (request
// ids). Id i lives in slot i mod kSlots, a cache line of its own with its
// own lock, so threads adding and removing requests side by side each touch
// only their own requests' lines, and a request added and removed on one
// thread finds its line still in that processor's cache. An id whose slot
// is taken (its request outlived kSlots newer ones) goes to an overflow map.
// Every operation on an id holds its slot's lock throughout, so the id is in
// one place at a time and operations on it come one after the other.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

template <class Value, size_t kSlots = 1024>
class GXIdTable {
 public:
  GXIdTable() = default;
  GXIdTable(const GXIdTable&) = delete;
  GXIdTable& operator=(const GXIdTable&) = delete;

  // Enters `value` under `id`; false when the id is in the table already
  // (then `value` is left as it was). Throws std::bad_alloc when the
  // overflow map cannot grow.
  bool Add(uint64_t id, Value& value) {
    Slot& slot = SlotOf(id);
    std::lock_guard<std::mutex> hold(slot.mutex);
    if (slot.used && slot.id == id) return false;
    if (slot.used || m_overflowCount.load(std::memory_order_relaxed) != 0) {
      std::lock_guard<std::mutex> overflow(m_overflowMutex);
      if (m_overflow.count(id)) return false;
      if (slot.used) {
        m_overflow.emplace(id, std::move(value));
        m_overflowCount.store(m_overflow.size(), std::memory_order_relaxed);
        return true;
      }
    }
    slot.used = true;
    slot.id = id;
    slot.value = std::move(value);
    return true;
  }

  // f(value) under the entry's lock; false when the id is not in the table.
  template <class F>
  bool Find(uint64_t id, F&& f) const {
    const Slot& slot = SlotOf(id);
    std::lock_guard<std::mutex> hold(slot.mutex);
    if (slot.used && slot.id == id) {
      f(slot.value);
      return true;
    }
    if (m_overflowCount.load(std::memory_order_relaxed) == 0) return false;
    std::lock_guard<std::mutex> overflow(m_overflowMutex);
    auto found = m_overflow.find(id);
    if (found == m_overflow.end()) return false;
    f(static_cast<const Value&>(found->second));
    return true;
  }

  // Moves the value of `id` into *out and takes the entry out, when there
  // is one and `takes(value)` agrees; the caller lets it go outside the lock.
  template <class Pred>
  bool Take(uint64_t id, Value* out, Pred&& takes) {
    Slot& slot = SlotOf(id);
    std::lock_guard<std::mutex> hold(slot.mutex);
    if (slot.used && slot.id == id) {
      if (!takes(static_cast<const Value&>(slot.value))) return false;
      *out = std::move(slot.value);
      slot.value = Value{};
      slot.used = false;
      return true;
    }
    if (m_overflowCount.load(std::memory_order_relaxed) == 0) return false;
    std::lock_guard<std::mutex> overflow(m_overflowMutex);
    auto found = m_overflow.find(id);
    if (found == m_overflow.end() || !takes(static_cast<const Value&>(found->second))) return false;
    *out = std::move(found->second);
    m_overflow.erase(found);
    m_overflowCount.store(m_overflow.size(), std::memory_order_relaxed);
    return true;
  }
  bool Take(uint64_t id, Value* out) {
    return Take(id, out, [](const Value&) { return true; });
  }

  // f(id, value) for each entry, each under its own lock (not one moment
  // for the whole table).
  template <class F>
  void Each(F&& f) const {
    for (size_t i = 0; i < kSlots; ++i) {
      const Slot& slot = m_slots[i];
      std::lock_guard<std::mutex> hold(slot.mutex);
      if (slot.used) f(slot.id, static_cast<const Value&>(slot.value));
    }
    std::lock_guard<std::mutex> overflow(m_overflowMutex);
    for (const auto& [id, value] : m_overflow) f(id, value);
  }

  // Takes every entry out (for a destructor that lets them go outside the locks).
  std::vector<Value> TakeAll() {
    std::vector<Value> all;
    for (size_t i = 0; i < kSlots; ++i) {
      Slot& slot = m_slots[i];
      std::lock_guard<std::mutex> hold(slot.mutex);
      if (!slot.used) continue;
      all.push_back(std::move(slot.value));
      slot.value = Value{};
      slot.used = false;
    }
    std::lock_guard<std::mutex> overflow(m_overflowMutex);
    for (auto& [id, value] : m_overflow) all.push_back(std::move(value));
    m_overflow.clear();
    m_overflowCount.store(0, std::memory_order_relaxed);
    return all;
  }

  size_t Size() const {
    size_t n = 0;
    Each([&](uint64_t, const Value&) { ++n; });
    return n;
  }

 private:
  struct alignas(64) Slot {
    mutable std::mutex mutex;
    bool used = false;
    uint64_t id = 0;
    Value value{};
  };
  Slot& SlotOf(uint64_t id) { return m_slots[id % kSlots]; }
  const Slot& SlotOf(uint64_t id) const { return m_slots[id % kSlots]; }

  const std::unique_ptr<Slot[]> m_slots = std::make_unique<Slot[]>(kSlots);
  mutable std::mutex m_overflowMutex;
  std::unordered_map<uint64_t, Value> m_overflow;
  std::atomic<size_t> m_overflowCount{0};
};
