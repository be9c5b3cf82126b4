// The servers a group member has heard from or found in its configuration,
// and what refuses a datagram recorded on the network and sent again: per
// sender the send time of its newest proven datagram (older ones are
// refused), and the digests of the last kMaxRecent proven datagrams of any
// sender (the same datagram again is refused, also when it comes from
// another address; a sender may send many datagrams within one millisecond).
//
// Servers are keyed by host << 16 | port (48 bits). Entries are never taken
// out (a server that leaves only loses its availability), so the insertion
// order serves the enumeration's cursor. Both tables are bounded: a sender
// beyond kMaxSenders is not taken.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gx::gms {

inline constexpr size_t kMaxServers = 4096;
inline constexpr size_t kMaxSenders = 4096;
inline constexpr size_t kMaxRecent = 65536;

struct ServerEntry {
  uint32_t host = 0;
  uint16_t port = 0;
  uint32_t state = 0;      // GX_GMS_AVAILABLE | GX_GMS_LEARNT
  uint32_t lastHeard = 0;  // seconds since 1970; 0 for configured entries
};

inline uint64_t ServerKey(uint32_t host, uint32_t port) {
  return (static_cast<uint64_t>(host) << 16) | (port & 0xFFFF);
}

class ServerTable {
 public:
  // What a proven datagram did to the table.
  enum class Heard { kKnown, kLearnt, kNotTaken };

  // Records a proven datagram by its send time and digest: false when it is
  // older than the sender's newest, was seen before, or the sender table is
  // full.
  bool TakeSendTime(uint32_t host, uint16_t port, uint64_t sendMs, uint64_t digestWord);
  // A datagram from the server: known ones become available, unknown ones
  // (port not 0) are learnt with state 3.
  Heard Hear(uint32_t host, uint16_t port, uint32_t now);
  // The server says it leaves: not available any more. False when unknown.
  bool Leave(uint32_t host, uint16_t port, uint32_t now);
  // A configured server (state 1, time 0), replacing an entry of the same key.
  bool Configure(uint32_t host, uint16_t port);

  bool Lookup(uint32_t host, uint16_t port, ServerEntry* out) const;
  // The entry at the cursor, or false after the last.
  bool At(uint32_t cursor, ServerEntry* out) const;
  size_t Size() const;

 private:
  ServerEntry* Find(uint64_t key);
  ServerEntry* Add(const ServerEntry& entry);

  mutable std::mutex m_mutex;
  std::vector<ServerEntry> m_entries;
  std::unordered_map<uint64_t, size_t> m_index;
  std::unordered_map<uint64_t, uint64_t> m_newestMs;  // by sender
  std::unordered_set<uint64_t> m_recent;              // digests taken
  std::deque<uint64_t> m_recentOrder;                 // the same, oldest first
};

}  // namespace gx::gms
