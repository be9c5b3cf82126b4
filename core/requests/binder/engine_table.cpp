/*
 * Keeps engines in the first m_count slots of a fixed array and picks the slot where a bind's
 * search starts. Dropped or unreachable entries hold their slots, so an index, and a sticky token
 * that carries it, goes on naming the same slot until the table is cleared.
 */
#include "engine_table.h"

#include "gx/binder.h"

namespace gx::bindu {

void EngineTable::Clear() {
  for (EngineEntry& e : m_entries) e = EngineEntry{};
  m_count = 0;
  m_roundRobin = 0;
}

bool EngineTable::Append(uint32_t host, uint16_t port) {
  if (m_count >= m_entries.size()) return false;
  m_entries[m_count++] = EngineEntry{host, port, 1, 0, 0, false};
  return true;
}

std::optional<size_t> EngineTable::Find(uint32_t host, uint16_t port, bool enabledOnly) const {
  for (size_t i = 0; i < m_count; ++i)
    if (m_entries[i].host == host && m_entries[i].port == port && (!enabledOnly || m_entries[i].enabled > 0))
      return i;
  return std::nullopt;
}

std::optional<size_t> EngineTable::LastDropped() const {
  // Testing before the decrement lets the unsigned index reach 0 without wrapping.
  for (size_t i = m_count; i-- > 0;)
    if (m_entries[i].enabled < 0) return i;
  return std::nullopt;
}

size_t EngineTable::EnabledCount(size_t stopAt) const {
  size_t n = 0;
  for (size_t i = 0; i < m_count && n < stopAt; ++i)
    if (m_entries[i].enabled > 0) ++n;
  return n;
}

size_t EngineTable::ChooseStart(bool sticky) {
  if (m_count == 0) return 0;
  if (sticky) {
    std::optional<size_t> best;
    // The strict comparison gives ties to the lowest index.
    for (size_t i = 0; i < m_count; ++i)
      if (m_entries[i].Usable() && (!best || m_entries[i].sticky < m_entries[*best].sticky)) best = i;
    return best.value_or(0);
  }
  size_t at = m_roundRobin % m_count;
  for (size_t looked = 0; looked < m_count; ++looked, at = (at + 1) % m_count) {
    if (m_entries[at].Usable()) {
      m_roundRobin = (at + 1) % m_count;
      return at;
    }
  }
  // No entry is usable here: after a full circle this is the starting slot again.
  return at;
}

std::optional<uint16_t> TokenIndex(std::string_view token) {
  if (token.size() != 16) return std::nullopt;
  uint32_t third = 0;
  for (size_t i = 0; i < token.size(); ++i) {
    char c = token[i];
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    // Only digits 12 to 15 count, but the others must still be hexadecimal: index 2 arrives as 2
    // XOR the mask.
    if (i >= 12) third = (third << 4) | digit;
  }
  return static_cast<uint16_t>(third ^ GX_STICKY_TOKEN_MASK);
}

}  // namespace gx::bindu
