// PendingTable: the requests of one connection that wait for answers, by
// key. Keys count up on each connection, so key mod kSlots spreads the few
// requests a connection has in flight over slots held inline (nothing is
// allocated for a request); a key whose slot is taken goes to an overflow
// map. Guarded by the connection's mutex; the size may also be read without it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace gx::conn {

template <class Value, size_t kSlots = 8>
class PendingTable {
 public:
  Value* Find(uint32_t key) {
    Slot& slot = m_slots[key % kSlots];
    if (slot.used && slot.key == key) return &slot.value;
    if (m_overflow.empty()) return nullptr;
    auto found = m_overflow.find(key);
    return found == m_overflow.end() ? nullptr : &found->second;
  }
  bool Contains(uint32_t key) { return Find(key) != nullptr; }
  // For a key not in the table; std::bad_alloc when the overflow map cannot grow.
  void Put(uint32_t key, Value value) {
    Slot& slot = m_slots[key % kSlots];
    if (slot.used)
      m_overflow.emplace(key, std::move(value));
    else
      slot = {key, true, std::move(value)};
    Counted(+1);
  }
  bool Erase(uint32_t key) {
    Slot& slot = m_slots[key % kSlots];
    if (slot.used && slot.key == key) {
      slot = Slot{};
    } else if (m_overflow.erase(key) == 0) {
      return false;
    }
    Counted(-1);
    return true;
  }
  // f(value) for each entry; those it answers true for are taken out.
  template <class F>
  void EraseIf(F&& f) {
    for (Slot& slot : m_slots)
      if (slot.used && f(slot.value)) {
        slot = Slot{};
        Counted(-1);
      }
    for (auto it = m_overflow.begin(); it != m_overflow.end();)
      if (f(it->second)) {
        it = m_overflow.erase(it);
        Counted(-1);
      } else {
        ++it;
      }
  }
  size_t size() const { return m_count; }
  // The size as of the last change, from any thread.
  size_t SizeNow() const { return m_size.load(std::memory_order_relaxed); }

 private:
  struct Slot {
    uint32_t key = 0;
    bool used = false;
    Value value{};
  };
  void Counted(int change) {
    m_count = static_cast<size_t>(static_cast<std::ptrdiff_t>(m_count) + change);
    m_size.store(m_count, std::memory_order_relaxed);
  }

  std::array<Slot, kSlots> m_slots{};
  std::unordered_map<uint32_t, Value> m_overflow;
  size_t m_count = 0;
  std::atomic<size_t> m_size{0};
};

}  // namespace gx::conn
