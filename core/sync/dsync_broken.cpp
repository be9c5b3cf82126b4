/*
 * Stores when each peer was last marked and judges that only when asked: IsConnBroken compares the
 * mark's age with the pause. Nothing sweeps out marks that have run out, so Count includes them
 * until a repair or RemoveAll.
 */
#include "dsync_broken.h"

#include <charconv>

#include "dsync_module.h"

std::string GXDSBrokenConnTable::makeIDString(uint32_t host, uint32_t port) {
  // Two 32-bit values need at most 8 + 1 + 8 = 17 characters, and no terminator is written;
  // 0x7f000001 and 5000 give "7f000001:1388".
  char key[20];
  char* end = std::to_chars(key, key + 8, host, 16).ptr;
  *end++ = ':';
  end = std::to_chars(end, key + sizeof key, port, 16).ptr;
  return std::string(key, end);
}

void GXDSBrokenConnTable::InsertBrokenConn(uint32_t host, uint32_t port) {
  GXDSyncModule::Debug("broken Conn: host=%x port=%u\n", host, port);
  std::lock_guard<std::mutex> hold(m_mutex);
  m_peers[makeIDString(host, port)] = Clock::now();
}

void GXDSBrokenConnTable::RemoveBrokenConn(uint32_t host, uint32_t port) {
  GXDSyncModule::Debug("Repaired Conn: host=%x port=%u\n", host, port);
  std::lock_guard<std::mutex> hold(m_mutex);
  m_peers.erase(makeIDString(host, port));
}

int GXDSBrokenConnTable::IsConnBroken(uint32_t host, uint32_t port) {
  std::lock_guard<std::mutex> hold(m_mutex);
  // Most of the time no peer is broken: no key is made for the look-up then.
  if (m_peers.empty()) return 0;
  auto it = m_peers.find(makeIDString(host, port));
  // With a pause of 5 seconds, a mark 3 s old gives 1 and one 5 s old gives 0.
  return it != m_peers.end() && Clock::now() - it->second < m_pause ? 1 : 0;
}

void GXDSBrokenConnTable::SetRetryPause(std::chrono::seconds pause) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_pause = pause;
}

void GXDSBrokenConnTable::RemoveAll() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_peers.clear();
}

size_t GXDSBrokenConnTable::Count() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_peers.size();
}
