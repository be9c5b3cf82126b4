// A process on the same host without the key: it listens where engine 0
// expects another engine, and when engine 0 connects there it connects to
// engine 0's own listener and relays every byte between the two
// connections, so that engine 0 answers its own proof. Neither connection
// may count as proved: engine 0 then never takes a message from it (no
// command, no page).
#include <gtest/gtest.h>

#include <poll.h>

#include <thread>

#include "conn_test_support.h"

namespace gx::conn::test {
namespace {

// Accepts one connection on a port of its own and pipes it to `target`
// both ways until either end closes; then it sends a stop command of the
// administration protocol down the connection to `target`, as a peer that
// got through would.
class Relay {
 public:
  explicit Relay(uint16_t target) : m_target(target) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopback);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(m_listener, 4), 0);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
  }
  ~Relay() {
    ::shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    ::close(m_listener);
  }
  uint16_t Port() const { return m_port; }
  size_t Relayed() const { return m_relayed; }

 private:
  void Run() {
    int in = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (in < 0) return;
    int out = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopback);
    address.sin_port = htons(m_target);
    if (::connect(out, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      pollfd fds[2] = {{in, POLLIN, 0}, {out, POLLIN, 0}};
      char buffer[4096];
      for (bool open = true; open && ::poll(fds, 2, 5000) > 0;) {
        for (int i = 0; i < 2 && open; ++i) {
          if (!fds[i].revents) continue;
          ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
          open = n > 0 && ::write(fds[1 - i].fd, buffer, static_cast<size_t>(n)) == n;
          if (open) m_relayed += static_cast<size_t>(n);
        }
      }
      const std::string stop = Header(GXCONN_ONEWAY, 0x04010046, 0, 0);
      ssize_t sent = ::send(out, stop.data(), stop.size(), MSG_NOSIGNAL);
      (void)sent;
    }
    ::close(in);
    ::close(out);
  }

  uint16_t m_target;
  int m_listener = -1;
  uint16_t m_port = 0;
  std::atomic<size_t> m_relayed{0};
  std::thread m_thread;
};

TEST(RelayTest, AnEngineRelayedToItsOwnListenerProvesNeitherConnection) {
  Side engine0;
  const uint16_t port = engine0.Listen();
  Relay relay(port);
  GXPtr<IGXConn> conn;
  EXPECT_NE(engine0.manager->MakeConn(kLoopback, relay.Port(), conn.put(), nullptr), GX_OK);
  EXPECT_FALSE(conn);
  EXPECT_GT(relay.Relayed(), 0u) << "the relay carried the hellos";
  // The listener refused the relayed hello (logged), and the connector's
  // attempt failed.
  EXPECT_TRUE(WaitFor([&] { return !engine0.log->RecordsOf(0x800E0011).empty(); }, 5s));
  std::this_thread::sleep_for(100ms);  // the stop command, had a connection taken it, would be there now
  EXPECT_EQ(engine0.notices.Count(GXCONN_NOTIFY_CONN), 0u) << "a relayed connection counted as proved";
  // The listener goes on for those that hold the key.
  Side other;
  EXPECT_TRUE(other.Connect(port));
}

}  // namespace
}  // namespace gx::conn::test
