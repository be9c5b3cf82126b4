// Login failures per client address: after `limit` failures within
// `blockSeconds`, the address's logins are refused without a check for
// `blockSeconds`. Bounded: at most kMaxAddresses addresses are tracked, the
// stalest dropped first.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace gx::tas {

class LoginGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kMaxAddresses = 4096;

  void Configure(unsigned long limit, unsigned long blockSeconds);
  // Whether a login from `address` may be checked now.
  bool Allowed(uint32_t address, Clock::time_point now = Clock::now());
  // A failed login; true when it starts a block (to be logged once).
  bool Failed(uint32_t address, Clock::time_point now = Clock::now());
  void Succeeded(uint32_t address);

 private:
  struct Entry {
    unsigned long failures = 0;
    Clock::time_point first{};
    Clock::time_point blockedUntil{};
  };
  void Trim(Clock::time_point now);

  std::mutex m_mutex;
  unsigned long m_limit = 5;
  Clock::duration m_block = std::chrono::seconds(60);
  std::unordered_map<uint32_t, Entry> m_entries;
};

}  // namespace gx::tas
