#include "login_guard.h"

#include <algorithm>

namespace gx::tas {

void LoginGuard::Configure(unsigned long limit, unsigned long blockSeconds) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_limit = limit ? limit : 1;
  m_block = std::chrono::seconds(blockSeconds);
}

LoginGuard::Clock::duration LoginGuard::Step() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return StepLocked();
}

LoginGuard::Clock::duration LoginGuard::StepLocked() const {
  return std::max<Clock::duration>(std::chrono::seconds(1), m_block / static_cast<long>(m_limit));
}

bool LoginGuard::Turn(uint32_t address, const std::string& user, Clock::duration* wait, Clock::time_point now) {
  std::lock_guard<std::mutex> hold(m_mutex);
  const Clock::duration step = StepLocked();
  *wait = Clock::duration::zero();
  auto found = m_entries.find({address, user});
  if (found == m_entries.end()) return true;
  Entry& entry = found->second;
  if (now - entry.last > m_block) {
    m_entries.erase(found);
    return true;
  }
  if (!Slowed(entry)) return true;
  const Clock::time_point turn = std::max(now, entry.next);
  if (turn - now > kMaxWait) return false;
  entry.next = turn + step;
  *wait = turn - now;
  return true;
}

bool LoginGuard::Failed(uint32_t address, const std::string& user, Clock::time_point now) {
  std::lock_guard<std::mutex> hold(m_mutex);
  const Key key{address, user};
  if (m_entries.size() >= kMaxEntries && !m_entries.count(key)) Trim(now);
  Entry& entry = m_entries[key];
  if (entry.failures > 0 && now - entry.last > m_block) entry = Entry{};
  entry.last = now;
  // From the limit on, each failure puts the next turn a step away.
  if (++entry.failures >= m_limit) entry.next = std::max(entry.next, now + StepLocked());
  return entry.failures == m_limit;
}

void LoginGuard::Succeeded(uint32_t address, const std::string& user) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_entries.erase({address, user});
}

void LoginGuard::Trim(Clock::time_point now) {
  // Entries whose window is over first; then, if still full, the stalest:
  // many names tried cannot make the server forget the one being guessed.
  for (auto it = m_entries.begin(); it != m_entries.end();)
    it = now - it->second.last > m_block ? m_entries.erase(it) : std::next(it);
  if (m_entries.size() >= kMaxEntries)
    m_entries.erase(std::min_element(m_entries.begin(), m_entries.end(),
                                     [](const auto& a, const auto& b) { return a.second.last < b.second.last; }));
}

}  // namespace gx::tas
