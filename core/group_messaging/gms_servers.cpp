/*
 * Keeps two independent records under one mutex: the server entries, found by key through m_index
 * or by position, and the send times and digests that tell a new datagram from a repeated one.
 * Find and Add do not lock; the public methods hold m_mutex around them, and locking it again
 * there would deadlock.
 */
#include "gms_servers.h"

#include <new>

#include "gx/gms.h"

namespace gx::gms {

// The pointer leads into a vector that Add may reallocate, so it must not be kept past the lock.
ServerEntry* ServerTable::Find(uint64_t key) {
  auto it = m_index.find(key);
  return it == m_index.end() ? nullptr : &m_entries[it->second];
}

ServerEntry* ServerTable::Add(const ServerEntry& entry) {
  if (m_entries.size() >= kMaxServers) return nullptr;
  // The size before the push is the new entry's position: with three entries it gets 3. Callers
  // have made sure the key is absent.
  m_index.emplace(ServerKey(entry.host, entry.port), m_entries.size());
  m_entries.push_back(entry);
  return &m_entries.back();
}

bool ServerTable::TakeSendTime(uint32_t host, uint16_t port, uint64_t sendMs, uint64_t digestWord) {
  std::lock_guard<std::mutex> hold(m_mutex);
  const uint64_t key = ServerKey(host, port);
  try {
    auto it = m_newestMs.find(key);
    if (it == m_newestMs.end()) {
      if (m_newestMs.size() >= kMaxSenders) return false;
    } else if (sendMs < it->second) {
      return false;
    }
    // A repeat returns before m_newestMs is written, so a copy from another address takes up no
    // sender place.
    if (!m_recent.insert(digestWord).second) return false;
    m_recentOrder.push_back(digestWord);
    if (m_recentOrder.size() > kMaxRecent) {
      m_recent.erase(m_recentOrder.front());
      m_recentOrder.pop_front();
    }
    m_newestMs[key] = sendMs;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

ServerTable::Heard ServerTable::Hear(uint32_t host, uint16_t port, uint32_t now) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (ServerEntry* e = Find(ServerKey(host, port))) {
    e->state |= GX_GMS_AVAILABLE;
    e->lastHeard = now;
    return Heard::kKnown;
  }
  if (port == 0) return Heard::kNotTaken;
  return Add({host, port, GX_GMS_AVAILABLE | GX_GMS_LEARNT, now}) ? Heard::kLearnt : Heard::kNotTaken;
}

bool ServerTable::Leave(uint32_t host, uint16_t port, uint32_t now) {
  std::lock_guard<std::mutex> hold(m_mutex);
  ServerEntry* e = Find(ServerKey(host, port));
  if (!e) return false;
  // Only this bit goes: a learnt server falls from state 3 to 2.
  e->state &= ~GX_GMS_AVAILABLE;
  e->lastHeard = now;
  return true;
}

bool ServerTable::Configure(uint32_t host, uint16_t port) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (ServerEntry* e = Find(ServerKey(host, port))) {
    *e = {host, port, GX_GMS_AVAILABLE, 0};
    return true;
  }
  return Add({host, port, GX_GMS_AVAILABLE, 0}) != nullptr;
}

bool ServerTable::Lookup(uint32_t host, uint16_t port, ServerEntry* out) const {
  std::lock_guard<std::mutex> hold(m_mutex);
  auto it = m_index.find(ServerKey(host, port));
  if (it == m_index.end()) return false;
  *out = m_entries[it->second];
  return true;
}

bool ServerTable::At(uint32_t cursor, ServerEntry* out) const {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (cursor >= m_entries.size()) return false;
  *out = m_entries[cursor];
  return true;
}

size_t ServerTable::Size() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_entries.size();
}

}  // namespace gx::gms
