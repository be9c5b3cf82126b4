#include "login_guard.h"

namespace gx::tas {

void LoginGuard::Configure(unsigned long limit, unsigned long blockSeconds) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_limit = limit ? limit : 1;
  m_block = std::chrono::seconds(blockSeconds);
}

bool LoginGuard::Allowed(uint32_t address, Clock::time_point now) {
  std::lock_guard<std::mutex> hold(m_mutex);
  auto found = m_entries.find(address);
  return found == m_entries.end() || found->second.blockedUntil <= now;
}

bool LoginGuard::Failed(uint32_t address, Clock::time_point now) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_entries.size() >= kMaxAddresses && !m_entries.count(address)) Trim(now);
  Entry& entry = m_entries[address];
  if (entry.failures == 0 || now - entry.first > m_block) {
    entry.failures = 0;
    entry.first = now;
  }
  if (++entry.failures < m_limit) return false;
  entry.failures = 0;
  entry.blockedUntil = now + m_block;
  return true;
}

void LoginGuard::Succeeded(uint32_t address) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_entries.erase(address);
}

void LoginGuard::Trim(Clock::time_point now) {
  // Entries whose window and block are over first; then, if still full, all.
  for (auto it = m_entries.begin(); it != m_entries.end();)
    it = (it->second.blockedUntil <= now && now - it->second.first > m_block) ? m_entries.erase(it) : std::next(it);
  if (m_entries.size() >= kMaxAddresses) m_entries.clear();
}

}  // namespace gx::tas
