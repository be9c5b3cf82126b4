/*
 * Makes random session ids, tests the form of ids, and remembers issued ones so that each can be
 * redeemed once. The memory is a map for lookup plus a list in order of issue; one mutex guards
 * both, and they change together, so each map entry points at its own list node.
 */
#include "session_ids.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "gx/results.h"

HRESULT GXMakeSessionId(char* out) {
  uint8_t bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    // An interrupted call is retried; a short read loops for the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return GXE_NOTAVAILABLE;
    got += static_cast<size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < sizeof bytes; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 0xF];
  }
  out[32] = '\0';
  return GX_OK;
}

bool GXSessionIdFits(const char* id) {
  if (!id || !*id) return false;
  size_t length = 0;
  for (const char* c = id; *c; ++c, ++length) {
    // 99 characters pass; the 100th is refused.
    if (length >= 99) return false;
    const char ch = *c;
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '.' ||
          ch == '_' || ch == '-'))
      return false;
  }
  return true;
}

void GXIssuedIds::SetClock(std::shared_ptr<GXClock> clock) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_clock = std::move(clock);
}

void GXIssuedIds::Issue(const std::string& id) {
  std::lock_guard<std::mutex> hold(m_mutex);
  // A repeated id keeps its first time and place.
  if (m_ids.count(id)) return;
  while (m_ids.size() >= GXSESSION_ISSUED_MAX && !m_order.empty()) {
    m_ids.erase(m_order.front());
    m_order.pop_front();
  }
  m_order.push_back(id);
  m_ids.emplace(id, Entry{m_clock->NowMs(), std::prev(m_order.end())});
}

bool GXIssuedIds::Take(const std::string& id, uint32_t lifeSeconds) {
  std::lock_guard<std::mutex> hold(m_mutex);
  auto found = m_ids.find(id);
  if (found == m_ids.end()) return false;
  // With a life of 600, an age of 599999 ms passes and 600000 does not.
  const bool fresh = m_clock->NowMs() - found->second.issuedMs < uint64_t{lifeSeconds} * 1000;
  // The list node goes first, because erasing the map entry destroys the iterator to it.
  m_order.erase(found->second.age);
  m_ids.erase(found);
  return fresh;
}

size_t GXIssuedIds::Size() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_ids.size();
}
