// The unit binder's table of the engines of one type: fixed entries, a
// count of those in use and a round-robin position. Not locked itself: the
// binder holds its table mutex around every use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace gx::bindu {

struct EngineEntry {
  uint32_t host = 0;
  uint16_t port = 0;
  int16_t enabled = 0;   // 1 in use, -1 dropped
  uint32_t pending = 0;  // executors handed out whose Execute has not finished
  uint32_t sticky = 0;   // sticky clients tied to the engine
  bool down = false;     // could not be reached: left out until it proves again
  bool Usable() const { return enabled >= 0 && !down && host != 0 && port != 0; }
};

class EngineTable {
 public:
  explicit EngineTable(size_t capacity) : m_entries(capacity) {}

  size_t Count() const { return m_count; }
  size_t Capacity() const { return m_entries.size(); }
  EngineEntry& operator[](size_t i) { return m_entries[i]; }
  const EngineEntry& operator[](size_t i) const { return m_entries[i]; }

  void Clear();
  // False when the table is full.
  bool Append(uint32_t host, uint16_t port);
  // The first entry of that host and port, enabled or not.
  std::optional<size_t> Find(uint32_t host, uint16_t port, bool enabledOnly) const;
  // The last dropped entry.
  std::optional<size_t> LastDropped() const;
  size_t EnabledCount(size_t stopAt) const;

  // Where a new choice starts: for a sticky client the usable entry with the
  // fewest sticky clients (0 when none is usable); otherwise the next usable
  // entry from the round-robin position, which moves past it.
  size_t ChooseStart(bool sticky);

 private:
  std::vector<EngineEntry> m_entries;
  size_t m_count = 0;
  size_t m_roundRobin = 0;
};

// The table index a sticky token names: 16 hexadecimal digits, the third
// group of four XORed with the token mask. Anything else is no token.
std::optional<uint16_t> TokenIndex(std::string_view token);

}  // namespace gx::bindu
