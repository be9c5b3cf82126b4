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
#include "flood_watch.h"
#include "tas_test_support.h"

namespace gx::tas::test {
namespace {

using gx::tas::client::Reply;
using gx::tas::client::TasClient;
using namespace std::chrono_literals;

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

  ThreadPeak peak(tas);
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
  const long most = peak.Most();
  EXPECT_EQ(login, GX_OK) << "a login during the flood";
  // Client connections cost no thread of their own: one loop reads them
  // all and a fixed pool serves their requests, both running before the
  // flood (1,000 made 2,000 threads before the bound, and about 130 with a
  // thread or two for each of the 64 admitted).
  EXPECT_LE(most, before + 16) << "threads before: " << before;
  RecordProperty("threads_before", static_cast<int>(before));
  RecordProperty("threads_at_most", static_cast<int>(most));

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

// Reads one reply frame's request key within 5 s; false when the server
// closed the connection or sent nothing whole.
bool ReplyKey(int fd, uint32_t* key) {
  uint8_t header[16];
  size_t have = 0;
  std::vector<uint8_t> body;
  size_t bodyHave = 0, bodyLength = 0;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) != 1) continue;
    uint8_t* into = have < sizeof header ? header + have : body.data() + bodyHave;
    const size_t wanted = have < sizeof header ? sizeof header - have : bodyLength - bodyHave;
    const ssize_t n = ::recv(fd, into, wanted, 0);
    if (n <= 0) return false;
    if (have < sizeof header) {
      have += static_cast<size_t>(n);
      if (have < sizeof header) continue;
      bodyLength = (size_t{header[12]} << 24) | (size_t{header[13]} << 16) | (size_t{header[14]} << 8) | header[15];
      body.resize(bodyLength);
    } else {
      bodyHave += static_cast<size_t>(n);
    }
    if (have == sizeof header && bodyHave == bodyLength) {
      *key = (uint32_t{header[8]} << 24) | (uint32_t{header[9]} << 16) | (uint32_t{header[10]} << 8) | header[11];
      return true;
    }
  }
  return false;
}

std::string Frame(uint32_t first, uint32_t type, uint32_t key, uint32_t length, const std::string& body = "") {
  std::string bytes;
  for (uint32_t word : {first, type, key, length})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
  return bytes + body;
}

TEST(TasClientLimitsTest, FramesAreReadWhateverWayTheyArriveAndRepliedInOrder) {
  TasRun run;
  ASSERT_TRUE(run.StartListening()) << run.Log();
  // A request too short for the command header still gets its reply
  // (refused), under its own key.
  const uint32_t kRequest = 0x04000190;
  struct Case {
    const char* what;
    std::vector<std::string> writes;  // sent one after another, a moment apart
    std::vector<uint32_t> keys;       // the replies' keys, in order
    bool closed;                      // the server ends the connection after them
  } cases[] = {
      {"three requests in one write",
       {Frame(0xBABE, kRequest, 1, 0) + Frame(0xBABE, kRequest, 2, 3, "abc") + Frame(0xBABE, kRequest, 3, 0)},
       {1, 2, 3},
       false},
      {"a request a byte at a time",
       [] {
         std::vector<std::string> bytes;
         for (char c : Frame(0xBABE, kRequest, 7, 2, "xy")) bytes.emplace_back(1, c);
         return bytes;
       }(),
       {7},
       false},
      {"an answer nobody asked for, then a request",
       {Frame(0xBEEF, kRequest, 5, 1, "z"), Frame(0xBABE, kRequest, 6, 0)},
       {6},
       false},
      {"a length over the message bound", {Frame(0xBABE, kRequest, 9, 0x7FFFFFFF, "partial")}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = Hello(run.Port());
    ASSERT_GE(fd, 0);
    char answer[4];
    ASSERT_EQ(::recv(fd, answer, sizeof answer, MSG_WAITALL), 4);
    for (const std::string& bytes : c.writes) {
      ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
      if (c.writes.size() > 1) std::this_thread::sleep_for(2ms);
    }
    for (uint32_t want : c.keys) {
      uint32_t key = 0;
      ASSERT_TRUE(ReplyKey(fd, &key)) << "the reply to request " << want;
      EXPECT_EQ(key, want);
    }
    uint32_t extra = 0;
    if (c.closed) {
      EXPECT_FALSE(ReplyKey(fd, &extra)) << "the connection ends without a reply";
      EXPECT_TRUE(OpenAfter({fd}, 10s).empty()) << "closed";
    }
    ::close(fd);
  }
  // The server still answers a client that logs in.
  TasClient admin(16u << 20, 20000);
  EXPECT_EQ(run.LogIn(admin), GX_OK);
  EXPECT_EQ(run.Stop(), 0);
}

TEST(TasClientLimitsTest, AClientThatReadsNoRepliesHoldsNoServingThread) {
  // One serving thread: were a reply written with a blocking write, a client
  // that asks and never reads would hold it, and nobody else would be served.
  TasRun run;
  TasOptions options;
  options.adminNumbers = {{"ClientServingThreads", 1}};
  ASSERT_TRUE(run.StartListening(options)) << run.Log();
  const int fd = Hello(run.Port());
  ASSERT_GE(fd, 0);
  int small = 4096;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  // Requests until the server stops taking them: its replies fill both
  // sockets' buffers, then it reads no more of this client.
  const std::string request = Frame(0xBABE, 0x04000190, 1, 0);
  std::string burst;
  for (int i = 0; i < 256; ++i) burst += request;
  size_t sent = 0;
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 500) != 1) break;  // the server has stopped reading
    const ssize_t n = ::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  EXPECT_GT(sent, 256 * request.size()) << "the client's requests were taken at first";
  TasClient admin(16u << 20, 5000);
  EXPECT_EQ(run.LogIn(admin), GX_OK) << "another client is served meanwhile";
  ::close(fd);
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
