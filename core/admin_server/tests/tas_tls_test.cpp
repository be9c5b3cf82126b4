// An administration port on another interface than loopback speaks TLS:
// a client of another address logs in over TLS; in clear it gets nowhere;
// loopback stays plain; a certificate its CA does not vouch for, or a
// server without its certificate settings, takes no login.
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "gx/connmgr.h"
#include "flood_watch.h"
#include "tas_test_support.h"
#include "tls_pump.h"
#include "tls_certificate.h"

namespace gx::tas::test {
namespace {

using gx::tas::client::Reply;
using gx::tas::client::TasClient;

// The inodes of this process's TCP sockets on loopback (either end).
std::set<std::string> LoopbackSockets() {
  std::set<std::string> mine;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
    if (target.rfind("socket:[", 0) == 0) mine.insert(target.substr(8, target.size() - 9));
  }
  std::set<std::string> found;
  std::istringstream table(ReadFile("/proc/self/net/tcp"));
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if ((local.rfind("0100007F:", 0) == 0 || remote.rfind("0100007F:", 0) == 0) && mine.count(inode)) found.insert(inode);
  }
  return found;
}

// An IPv4 address of this host that is not loopback, host order; 0 when none.
uint32_t OtherInterface() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  uint32_t found = 0;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next)
    if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET) {
      const uint32_t a = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
      if ((a >> 24) != 127 && a != 0) found = a;
    }
  freeifaddrs(list);
  return found;
}

TEST(TasTlsTest, ARemoteLoginGoesOverTlsOnly) {
  const uint32_t address = OtherInterface();
  ASSERT_NE(address, 0u) << "the host needs an IPv4 interface other than loopback";
  const std::string dotted = std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
                             std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
  TasRun run;
  ASSERT_TRUE(MakeCertificate(run.Dir(), "server", dotted));
  ASSERT_TRUE(MakeCertificate(run.Dir(), "stranger", dotted));
  TasOptions options;
  options.host = dotted;
  options.adminTexts = {{"TlsCertificateFile", run.Dir().File("server.pem")},
                        {"TlsKeyFile", run.Dir().File("server.key")}};
  ASSERT_TRUE(run.StartListening(options)) << run.Log();

  {
    TasClient client(16u << 20, 20000);
    std::string problem;
    const std::set<std::string> before = LoopbackSockets();
    ASSERT_EQ(client.ConnectTls(address, run.Port(), run.Dir().File("server.pem"), "", &problem), GX_OK) << problem;
    EXPECT_EQ(LoopbackSockets(), before) << "the TLS session reaches the client over no port another process can dial";
    Reply reply;
    ASSERT_EQ(client.Login("admin", "admin secret", &reply), GX_OK) << reply.text << "\n" << run.Log();
    ASSERT_EQ(client.Call(400, {}, &reply), GX_OK);
    EXPECT_EQ(reply.status, 0);
    EXPECT_NE(run.Log().find("logged in from " + dotted), std::string::npos) << "the client's own address\n" << run.Log();
  }
  {
    // In clear to that address: the TLS front takes no client hello.
    TasClient client(16u << 20, 5000);
    Reply reply;
    EXPECT_TRUE(client.Connect(address, run.Port()) != GX_OK || client.Login("admin", "admin secret", &reply) != GX_OK);
  }
  {
    // A certificate the client's CA file does not hold.
    TasClient client(16u << 20, 5000);
    EXPECT_EQ(client.ConnectTls(address, run.Port(), run.Dir().File("stranger.pem")), GXE_CONN_PROOF);
  }
  {
    // Loopback stays plain, on the same port.
    TasClient client(16u << 20, 20000);
    ASSERT_EQ(client.Connect(kLoopback, run.Port()), GX_OK);
    EXPECT_EQ(client.Login("admin", "admin secret"), GX_OK);
  }
  EXPECT_EQ(run.Stop(), 0);

  TasRun bare;
  TasOptions without;
  without.host = dotted;
  bare.Write(without);
  bare.Start();
  EXPECT_TRUE(bare.WaitLogged("0x801F0207")) << bare.Log();
  EXPECT_EQ(bare.Log().find("0x801F001E"), std::string::npos) << "no listener";
  EXPECT_EQ(bare.Stop(), 0);
}

// A TCP connection to address:port from this host; -1 when it fails.
int Dial(uint32_t address, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(address);
  at.sin_port = htons(port);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

TEST(TasTlsTest, AFloodOfTlsClientsHoldsBoundedThreads) {
  // The front opens, relays and ends its clients from one loop and the
  // server behind it serves them from its own: a client holds sockets, no
  // thread (a thread each made 8 opening and 16 relayed of one address).
  // Silent sockets, handshakes that stop after the client hello, and a
  // login among them.
  const uint32_t address = OtherInterface();
  ASSERT_NE(address, 0u) << "the host needs an IPv4 interface other than loopback";
  const std::string dotted = std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
                             std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
  TasRun run;
  ASSERT_TRUE(MakeCertificate(run.Dir(), "server", dotted));
  TasOptions options;
  options.host = dotted;
  options.adminNumbers = {{"LoginWithinSeconds", 3}};
  options.adminTexts = {{"TlsCertificateFile", run.Dir().File("server.pem")},
                        {"TlsKeyFile", run.Dir().File("server.key")}};
  ASSERT_TRUE(run.StartListening(options)) << run.Log();
  const long before = Threads(run.Process().Pid());
  std::string problem;
  SSL_CTX* context = tls::NewClientContext(run.Dir().File("server.pem"), &problem);
  ASSERT_NE(context, nullptr) << problem;
  ThreadPeak peak(run.Process().Pid());
  std::vector<int> flood;
  std::vector<SSL*> sessions;
  HRESULT login = GXE_CONN_CLOSED;
  for (int i = 0; i < 120; ++i) {
    const int fd = Dial(address, run.Port());
    ASSERT_GE(fd, 0) << "connection " << i;
    flood.push_back(fd);
    if (i % 3 != 0) {
      // The handshake, the client hello inside, then nothing. One the front
      // has already let go fails its handshake: that is fine.
      if (SSL* ssl = tls::Connect(context, fd, dotted, 10, &problem)) {
        SSL_write(ssl, "GXCL", 4);
        sessions.push_back(ssl);
      }
    }
    if (i == 60) {
      TasClient admin(16u << 20, 5000);
      ASSERT_EQ(admin.ConnectTls(address, run.Port(), run.Dir().File("server.pem"), "", &problem), GX_OK) << problem;
      login = admin.Login("admin", "admin secret");
    }
  }
  const long most = peak.Most();
  EXPECT_EQ(login, GX_OK) << "a login during the flood";
  EXPECT_LE(most, before + 16) << "threads before: " << before;
  RecordProperty("threads_before", static_cast<int>(before));
  RecordProperty("threads_at_most", static_cast<int>(most));
  EXPECT_TRUE(OpenAfter(flood, std::chrono::seconds(60)).empty())
      << "every flood connection ends: by the handshake's deadline, the login deadline or a newer client (waited "
         "60 s; a loaded machine may need longer)";
  for (SSL* ssl : sessions) SSL_free(ssl);
  for (int fd : flood) ::close(fd);
  SSL_CTX_free(context);
  EXPECT_EQ(run.Stop(), 0);
}

}  // namespace
}  // namespace gx::tas::test
