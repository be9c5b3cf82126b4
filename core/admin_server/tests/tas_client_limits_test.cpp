// Client connections that never log in: a flood of bare hellos (and of
// hellos followed by half a frame) keeps the server's threads bounded, each
// of them is closed by the login deadline at the latest, and an
// administrator logs in during the flood; a logged-in client that stays
// idle is closed after its idle time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "gx/connmgr.h"
#include "tas_test_support.h"

namespace gx::tas::test {
namespace {

using gx::tas::client::Reply;
using gx::tas::client::TasClient;
using namespace std::chrono_literals;

long Threads(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::atol(line.c_str() + 8);
  return -1;
}

// A connection that sends the client hello (and `more`) and then nothing.
int Hello(uint16_t port, const std::string& more = "") {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(kLoopback);
  at.sin_port = htons(port);
  const std::string bytes = "GXCL" + more;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The sockets the server has not closed within `limit` (what it sent
// before, the hello's answer, is read and dropped).
std::vector<int> OpenAfter(const std::vector<int>& fds, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::vector<int> open = fds;
  while (!open.empty() && std::chrono::steady_clock::now() < deadline) {
    std::vector<pollfd> p;
    for (int fd : open) p.push_back({fd, POLLIN, 0});
    ::poll(p.data(), p.size(), 200);
    std::vector<int> still;
    for (const pollfd& q : p) {
      char drop[64];
      if (q.revents && ::recv(q.fd, drop, sizeof drop, MSG_DONTWAIT) == 0) continue;
      if (q.revents & (POLLHUP | POLLERR)) continue;
      still.push_back(q.fd);
    }
    open.swap(still);
  }
  return open;
}

TEST(TasClientLimitsTest, AFloodOfHellosHoldsBoundedThreadsAndKeepsNoAdministratorOut) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
  setrlimit(RLIMIT_NOFILE, &files);
  ASSERT_GE(files.rlim_cur, 1100u) << "the test opens 1,000 connections";

  TasRun run;
  TasOptions options;
  options.adminNumbers = {{"LoginWithinSeconds", 3}, {"ClientIdleSeconds", 3600}};
  ASSERT_TRUE(run.StartListening(options)) << run.Log();
  const pid_t tas = run.Process().Pid();
  const long before = Threads(tas);
  ASSERT_GT(before, 0);

  std::atomic<bool> flooding{true};
  std::atomic<long> most{0};
  std::thread watch([&] {
    while (flooding) {
      most = std::max(most.load(), Threads(tas));
      std::this_thread::sleep_for(2ms);
    }
  });
  std::vector<int> flood;
  HRESULT login = GXE_CONN_CLOSED;
  for (int i = 0; i < 1000; ++i) {
    // Every tenth stops in the middle of its first frame's header.
    const int fd = Hello(run.Port(), i % 10 == 9 ? std::string("\0\0\xBE", 3) : "");
    ASSERT_GE(fd, 0) << "connection " << i;
    flood.push_back(fd);
    if (i == 500) {
      // An administrator logs in in the middle of the flood (the time it
      // takes is recorded; the reply wait of 3 s allows for a loaded machine).
      TasClient admin(16u << 20, 3000);
      const auto start = std::chrono::steady_clock::now();
      login = run.LogIn(admin);
      RecordProperty("login_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      std::chrono::steady_clock::now() - start)
                                                      .count()));
    }
  }
  flooding = false;
  watch.join();
  EXPECT_EQ(login, GX_OK) << "a login during the flood";
  // Client connections cost no thread of their own: one loop reads them
  // all and a fixed pool serves their requests, both running before the
  // flood (1,000 made 2,000 threads before the bound, and about 130 with a
  // thread or two for each of the 64 admitted).
  EXPECT_LE(most.load(), before + 16) << "threads before: " << before;
  RecordProperty("threads_before", static_cast<int>(before));
  RecordProperty("threads_at_most", static_cast<int>(most.load()));

  TasClient kept(16u << 20, 20000);
  ASSERT_EQ(run.LogIn(kept), GX_OK);
  const std::vector<int> open = OpenAfter(flood, 90s);
  const size_t halfHeaders = static_cast<size_t>(std::count_if(open.begin(), open.end(), [&](int fd) {
    return (std::find(flood.begin(), flood.end(), fd) - flood.begin()) % 10 == 9;
  }));
  EXPECT_TRUE(open.empty()) << "every bare hello is closed by the login deadline: waited 90 s (a loaded machine "
                               "may need longer), "
                            << open.size() << " still open, " << halfHeaders
                            << " of them stopped in their first frame's header";
  for (int fd : flood) ::close(fd);
  EXPECT_TRUE(run.WaitLogged("0x801F02B1")) << run.Log();
  Reply reply;
  ASSERT_EQ(kept.Call(400, {}, &reply), GX_OK) << "a logged-in client stays";
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(run.Stop(), 0);
}

TEST(TasClientLimitsTest, AnIdleLoggedInClientIsClosedAfterItsTime) {
  TasRun run;
  TasOptions options;
  options.adminNumbers = {{"ClientIdleSeconds", 2}};
  ASSERT_TRUE(run.StartListening(options)) << run.Log();
  TasClient admin(16u << 20, 20000);
  ASSERT_EQ(run.LogIn(admin), GX_OK);
  EXPECT_TRUE(run.WaitLogged("0x801F02B2")) << run.Log();
  Reply reply;
  EXPECT_NE(admin.Call(400, {}, &reply), GX_OK) << "the idle connection is gone";
  EXPECT_EQ(run.Stop(), 0);
}

}  // namespace
}  // namespace gx::tas::test
