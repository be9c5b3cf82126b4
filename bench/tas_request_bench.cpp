// tas_request_bench: GETPLATFORM round trips to a running administration
// server (the tas program over a configuration of its own, each client
// logged in once through libtasclient), from 1 and 8 clients, beside a
// plain TCP request/reply peer with the same bytes in the same run (the
// 24-byte request, the 8-byte reply). With 8 clients the server answers one
// request at a time for the whole process, as it must. Then GETSTATS of
// every engine of the demo's instance with a third engine, beside the
// direct path and a plain relay (tas_stats_peers.h); and that GETSTATS
// through a second server of the cluster beside the server's own.
//   tas_request_bench [seconds per run]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "password_update.h"
#include "plain_socket.h"
#include "tas_client.h"
#include "tas_stats_peers.h"

using gx::tas::client::Reply;
using gx::tas::client::TasClient;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

uint16_t FreePort() {
  uint16_t port = 0;
  ::close(ListenPlain(&port));
  return port;
}

// The server: a directory with gx.conf, a key file and a password file,
// and the tas process over it.
struct Server {
  Server() {
    char pattern[] = "/tmp/tas-bench-XXXXXX";
    dir = mkdtemp(pattern);
    port = FreePort();
    std::ofstream(dir + "/gx.key") << std::string(32, 'k');
    chmod((dir + "/gx.key").c_str(), 0600);
    std::string problem;
    gx::auth::SetUserPassword(dir + "/tas.passwd", "admin", "bench secret", 3, &problem);
    const std::string build = GX_BUILD_DIR;
    std::ofstream conf(dir + "/gx.conf");
    conf << "[SOFTWARE\\Brevanta\\Application Server\\4.0]\nBasePath = \"" << dir << "\"\n"
         << "[SOFTWARE\\Brevanta\\Application Server\\4.0\\Admin]\nHost = \"localhost\"\nPort = " << port << "\n"
         << "LogFile = \"" << dir << "/tas.log\"\n"
         << "[SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0\\ENG]\nMain = \"0\"\n"
         << "[SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0\\ENG\\0]\nHost = \"127.0.0.1\"\nPort = 47001\nID = 0\nDisable = 1\n"
         << "[SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0\\ENGINE]\nModuleRegistry = \"" << build
         << "/share/gx/modules.txt\"\nLibraryDir = \"" << build << "/lib\"\n"
         << "[SOFTWARE\\Brevanta\\Application Server\\AUTH]\nPasswordFile = \"" << dir << "/tas.passwd\"\n"
         << "[SOFTWARE\\Brevanta\\Application Server\\CONN]\nKeyFile = \"" << dir << "/gx.key\"\n";
    conf.close();
    pid = fork();
    if (pid == 0) {
      setenv("GX_CONF", (dir + "/gx.conf").c_str(), 1);
      setenv("GX_MSGDB_DIR", (build + "/share/gx/msg").c_str(), 0);
      execl(TAS_PATH, "tas", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Server() {
    kill(pid, SIGINT);
    waitpid(pid, nullptr, 0);
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  bool Ready() {
    for (int i = 0; i < 300; ++i) {
      TasClient probe;
      if (probe.Connect(kLoopback, port) == GX_OK) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string dir;
  uint16_t port = 0;
  pid_t pid = -1;
};

// GETPLATFORM round trips, each client logged in before the clock starts.
double RunTas(uint16_t port, int clients, double seconds) {
  const stats::Figures f = stats::Run(clients, seconds, [port]() -> std::function<bool()> {
    auto client = std::make_shared<TasClient>();
    if (client->Connect(kLoopback, port) != GX_OK || client->Login("admin", "bench secret") != GX_OK) return {};
    return [client] {
      Reply reply;
      return client->Call(400, {}, &reply) == GX_OK && reply.status == 0;
    };
  });
  if (f.failed) std::printf("tas: a client failed\n");
  return f.rate;
}

// The plain peer: a thread per socket answers each 24-byte request (behind
// a 4-byte length) with 8 bytes, one request at a time for the process.
void ServePlain(uint16_t* port) {
  const int fd = ListenPlain(port);
  static std::mutex one;  // as the server's request lock
  std::thread([fd] {
    for (;;) {
      int c = ::accept(fd, nullptr, nullptr);
      if (c < 0) return;
      int on = 1;
      setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::thread([c] {
        uint8_t request[28];
        const uint8_t reply[12] = {8, 0, 0, 0, 0, 0, 0, 'U', 'N', 'I', 'X', 0};
        while (ReadAll(c, request, sizeof request)) {
          std::lock_guard<std::mutex> hold(one);
          if (!WriteAll(c, reply, sizeof reply)) break;
        }
        ::close(c);
      }).detach();
    }
  }).detach();
}

double RunPlain(uint16_t port, int clients, double seconds) {
  std::atomic<long> trips{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&] {
      const int fd = ConnectPlain(port);
      if (fd < 0) return;
      uint8_t request[28] = {24};
      uint8_t reply[12];
      long n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        if (!WriteAll(fd, request, sizeof request) || !ReadAll(fd, reply, sizeof reply)) break;
        ++n;
      }
      trips += n;
      ::close(fd);
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  return trips / seconds;
}

// A row's cell: calls/s, p50 and p99 (a few cells of one row at a time).
const char* Cell(const stats::Figures& f) {
  static char text[4][64];
  static int next = 0;
  char* t = text[next++ % 4];
  std::snprintf(t, 64, "%.0f (%.2f / %.2f)%s", f.rate, f.Percentile(0.5), f.Percentile(0.99), f.failed ? " !" : "");
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  double load[3] = {};
  if (getloadavg(load, 3) > 0) std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
  Server server;
  if (!server.Ready()) {
    std::printf("tas did not start; see %s/tas.log\n", server.dir.c_str());
    return 1;
  }
  uint16_t plainPort = 0;
  ServePlain(&plainPort);
  std::printf("%-8s %22s %22s %7s\n", "clients", "tas GETPLATFORM/s", "plain TCP/s", "ratio");
  for (int clients : {1, 8}) {
    const double plain = RunPlain(plainPort, clients, seconds);
    const double tas = RunTas(server.port, clients, seconds);
    std::printf("%-8d %22.0f %22.0f %7.2f\n", clients, tas, plain, plain > 0 ? tas / plain : 0);
    std::fflush(stdout);
  }

  stats::EngineServer engines;
  if (!engines.Ready()) {
    std::printf("the engines did not come up; see %s/tas.log\n", engines.dir.c_str());
    return 1;
  }
  const uint16_t relay = stats::ServeRelay({stats::ServeEcho(), stats::ServeEcho(), stats::ServeEcho()});
  std::printf("\nGETSTATS of 3 engines: calls/s (p50 / p99 ms)\n%-8s %26s %26s %26s %9s %9s\n", "clients", "tas",
              "direct", "plain relay", "tas/dir", "tas/relay");
  for (int clients : {1, 8}) {
    const stats::Figures direct = stats::RunDirect(engines, clients, seconds);
    const stats::Figures plain = stats::RunRelay(relay, clients, seconds);
    const stats::Figures tas = stats::RunTas(engines, clients, seconds);
    std::printf("%-8d %26s %26s %26s %9.2f %9.2f\n", clients, Cell(tas), Cell(direct), Cell(plain),
                direct.rate > 0 ? tas.rate / direct.rate : 0, plain.rate > 0 ? tas.rate / plain.rate : 0);
    std::fflush(stdout);
  }

  // The same GETSTATS through a second server of the cluster, which passes
  // it to the one that runs the instance, beside that one's own.
  stats::PeerFront front(engines);
  bool reached = false;
  for (int i = 0; i < 300 && !reached; ++i) {
    reached = stats::RunTas(engines, 1, 0.05, front.port).rate > 0;
    if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!reached) {
    std::printf("the peer's instance is not reached through %s; see its tas.log\n", front.dir.c_str());
    return 1;
  }
  std::printf("\nGETSTATS of the 3 engines of a peer's instance: calls/s (p50 / p99 ms)\n%-8s %26s %26s %9s\n",
              "clients", "through the peer", "local", "ratio");
  for (int clients : {1, 8}) {
    const stats::Figures local = stats::RunTas(engines, clients, seconds);
    const stats::Figures peer = stats::RunTas(engines, clients, seconds, front.port);
    std::printf("%-8d %26s %26s %9.2f\n", clients, Cell(peer), Cell(local), local.rate > 0 ? peer.rate / local.rate : 0);
    std::fflush(stdout);
  }
  return 0;
}
