// A subagent of the tests: a session of the kit on a master agent's SMUX
// port, the test MIB registered on it, and a thread that polls until the
// session ends or the subagent is dropped.
#pragma once

#include <atomic>
#include <thread>

#include "smux_kit.h"
#include "test_group.h"

namespace smuxtest {

class Subagent {
 public:
  Subagent(int smux_port, const char* identity = nullptr, const char* password = nullptr)
      : session(mgmt_init_env("127.0.0.1", identity, "kit test", password, 0, smux_port)) {}
  ~Subagent() {
    Stop();
    mgmt_term_env(session);
  }

  // Registers the scalars and the table; true when both are.
  bool Register() {
    return session && mgmt_new_instance(session, &mib.scalars, &mib) && mgmt_new_instance(session, &mib.table, &mib);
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
  mgmt_session* session;
  std::atomic<bool> ended{false};

 private:
  std::atomic<bool> m_stop{false};
  std::thread m_poller;
};

}  // namespace smuxtest
