// A subagent of the tests: a session of the kit on a master agent's SMUX
// port, the test MIB registered on it, and a thread that polls until the
// session ends or the subagent is dropped.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "smux_kit.h"
#include "test_group.h"

namespace smuxtest {

class Subagent {
 public:
  Subagent(int smux_port, const char* identity = nullptr, const char* password = nullptr)
      : m_port(smux_port), m_identity(identity), m_password(password) {}
  ~Subagent() {
    Stop();
    mgmt_term_env(session);
  }

  // Opens the session and registers the groups (none given: the test MIB's
  // scalars and table); true when all are registered. snmpd serves one
  // session per identity and may not have let the previous test's session go
  // yet, so a session it refuses is tried again for up to 5 s.
  bool Open(std::vector<const mgmt_group*> groups = {}) {
    if (groups.empty()) groups = {&mib.scalars, &mib.table};
    for (int attempt = 0; attempt < 50; ++attempt) {
      session = mgmt_init_env("127.0.0.1", m_identity, "kit test", m_password, 0, m_port);
      bool registered = session != nullptr;
      for (const mgmt_group* g : groups) registered = registered && mgmt_new_instance(session, g, &mib);
      if (registered) return true;
      mgmt_term_env(session);
      session = nullptr;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  void StartPolling() {
    m_poller = std::thread([this] {
      while (!m_stop) {
        if (mgmt_poll(session, 20) < 0) {
          ended = true;
          return;
        }
      }
    });
  }
  void Stop() {
    m_stop = true;
    if (m_poller.joinable()) m_poller.join();
  }

  TestMib mib;
  mgmt_session* session = nullptr;
  std::atomic<bool> ended{false};

 private:
  int m_port;
  const char* m_identity;
  const char* m_password;
  std::atomic<bool> m_stop{false};
  std::thread m_poller;
};

}  // namespace smuxtest
