// Login failures per client address and user name: after `limit` failures
// within `blockSeconds`, the logins of that user from that address are
// slowed down rather than refused: each waits its turn, one every `step`
// (at least a second), and is then checked as any other, so the right
// password still gets in while guesses come one a step. A turn further
// away than kMaxWait is refused without a check. A success forgets the
// entry; so does a quiet `blockSeconds`. Bounded: at most kMaxEntries
// entries are tracked, the stalest dropped first.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace gx::tas {

class LoginGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kMaxEntries = 4096;
  static constexpr Clock::duration kMaxWait = std::chrono::seconds(15);

  void Configure(unsigned long limit, unsigned long blockSeconds);
  // How long a login of `user` from `address` waits before it is checked
  // (zero: at once); false when it is refused without a check.
  bool Turn(uint32_t address, const std::string& user, Clock::duration* wait, Clock::time_point now = Clock::now());
  // A failed login; true when it starts the slowing down (to be logged once).
  bool Failed(uint32_t address, const std::string& user, Clock::time_point now = Clock::now());
  void Succeeded(uint32_t address, const std::string& user);
  // The spacing of the logins slowed down.
  Clock::duration Step() const;

 private:
  struct Entry {
    unsigned long failures = 0;
    Clock::time_point last{};  // of the last failure
    Clock::time_point next{};  // the next free turn while slowed down
  };
  using Key = std::pair<uint32_t, std::string>;
  bool Slowed(const Entry& entry) const { return entry.failures >= m_limit; }
  Clock::duration StepLocked() const;
  void Trim(Clock::time_point now);

  mutable std::mutex m_mutex;
  unsigned long m_limit = 5;
  Clock::duration m_block = std::chrono::seconds(60);
  std::map<Key, Entry> m_entries;
};

}  // namespace gx::tas
