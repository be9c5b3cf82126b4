// tas_request_bench's GETSTATS part: the tas program over the demo's two
// engines and a third (gxengine as txs and tcs), and the two peers of the
// same work in the same run: the direct path (the client sends command 140
// to each engine itself over libgxconn, all three before the first wait)
// and a plain TCP relay (each request passed to 3 plain echo backends at
// once, answered when all three did, with the same bytes).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conn_environment.h"
#include "conn_mgr.h"
#include "demo_conf.h"
#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "module_payloads.h"
#include "password_update.h"
#include "plain_socket.h"
#include "tas_client.h"

namespace stats {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kLoopback = 0x7F000001;

inline uint16_t FreePort() {
  uint16_t port = 0;
  ::close(ListenPlain(&port));
  return port;
}

// Calls per second and the latencies of every call (milliseconds).
struct Figures {
  double rate = 0;
  std::vector<double> latencies;
  bool failed = false;
  double Percentile(double p) const {
    if (latencies.empty()) return 0;
    std::vector<double> v = latencies;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
  }
};

// `clients` threads, each with its own set-up (a login: not timed),
// calling `call` from the moment every set-up is done until the time is up;
// a failed call ends that thread's run.
inline Figures Run(int clients, double seconds, const std::function<std::function<bool()>()>& setUp) {
  Figures f;
  std::atomic<long> calls{0};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false}, stop{false}, failed{false};
  std::mutex merge;
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&] {
      std::function<bool()> call = setUp();
      ++ready;
      if (!call) {
        failed = true;
        return;
      }
      while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::vector<double> mine;
      while (!stop.load(std::memory_order_relaxed)) {
        const auto start = Clock::now();
        if (!call()) {
          failed = true;
          break;
        }
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      calls += static_cast<long>(mine.size());
      std::lock_guard<std::mutex> hold(merge);
      f.latencies.insert(f.latencies.end(), mine.begin(), mine.end());
    });
  while (ready.load() < clients) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  f.rate = static_cast<double>(calls.load()) / seconds;
  f.failed = failed;
  return f;
}

// A cluster group of the bench's own: its announcements reach no other
// server on the host, and none of theirs reach it. `servers` lists the
// group's servers ("host:port") as configured ones.
inline std::string PrivateClusterGroup(const std::vector<std::string>& servers = {}) {
  const std::string key = "SOFTWARE\\Brevanta\\Application Server\\4.0\\Admin\\GMS\\TAS";
  std::string text = "[" + key + "]\nMulticastAddress = \"239.80." + std::to_string(getpid() % 250 + 1) + "." +
                     std::to_string(FreePort() % 250 + 1) + "\"\nMulticastPort = " + std::to_string(FreePort()) +
                     "\nUDPEchoPort = 0\n";
  if (!servers.empty()) {
    text += "[" + key + "\\SERVERS]\n";
    for (const std::string& server : servers) text += server + " = 1\n";
  }
  return text;
}


// The server: the demo's configuration with three engines, a key and a
// password file, and the tas program, which launches the engines.
// `adminLines`: more values of the Admin key ("Name = value" lines).
struct EngineServer {
  explicit EngineServer(const std::string& adminLines = "") {
    char pattern[] = "/tmp/tas-stats-bench-XXXXXX";
    dir = mkdtemp(pattern);
    std::filesystem::create_directories(dir + "/bin");
    std::filesystem::create_directories(dir + "/logs");
    for (const char* exe : {"txs", "tcs"})
      std::filesystem::create_symlink(std::string(GX_ENGINE_BIN_DIR) + "/gxengine", dir + "/bin/" + exe);
    keyFile = dir + "/gx.key";
    std::ofstream(keyFile) << std::string(32, 's');
    chmod(keyFile.c_str(), 0600);
    std::string problem;
    gx::auth::SetUserPassword(dir + "/tas.passwd", "admin", "bench secret", 3, &problem);
    ports = {FreePort(), FreePort(), FreePort()};
    port = FreePort();
    const std::string root = "SOFTWARE\\Brevanta\\Application Server";
    std::ofstream(dir + "/gx.conf")
        << DemoEnginesConf(dir, ports) << "[" << root << "\\4.0]\nBasePath = \"" << dir << "\"\n"
        << "[" << root << "\\4.0\\Admin]\nHost = \"localhost\"\nPort = " << port << "\nLogFile = \"" << dir
        << "/tas.log\"\nRedirectLogBaseDir = \"" << dir << "/logs\"\n" << adminLines
        << "[" << root << "\\AUTH]\nPasswordFile = \"" << dir << "/tas.passwd\"\n"
        << "[" << root << "\\CONN]\nKeyFile = \"" << keyFile << "\"\n"
        << PrivateClusterGroup();
    pid = fork();
    if (pid == 0) {
      setenv("PATH", (dir + "/bin:/usr/bin:/bin").c_str(), 1);
      setenv("GX_CONF", (dir + "/gx.conf").c_str(), 1);
      setenv("GX_MSGDB_DIR", (std::string(GX_BUILD_DIR) + "/share/gx/msg").c_str(), 0);
      execl(TAS_PATH, "tas", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~EngineServer() {
    kill(pid, SIGINT);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(dir);
  }
  gx::tas::client::ModuleTarget Every() const {
    gx::tas::client::ModuleTarget target;
    target.instance = {kLoopback, ports[0]};
    target.code = 40;
    return target;
  }
  // Up when GETSTATS answers for all three engines (60 s at most).
  bool Ready() {
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < limit) {
      gx::tas::client::TasClient probe;
      gx::tas::client::Reply reply;
      if (probe.Connect(kLoopback, port) == GX_OK && probe.Login("admin", "bench secret") == GX_OK &&
          probe.Call(140, gx::tas::client::StatisticsPayload(11, Every(), {20}), &reply) == GX_OK &&
          reply.status == 0 && reply.data.size() >= 2 && gx::be::get16(reply.data.data()) == 3)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  std::string dir, keyFile;
  std::vector<uint16_t> ports;
  uint16_t port = 0;
  pid_t pid = -1;
};

// A second administration server with an instance of its own (one engine,
// disabled) that knows `peer` as a server of its cluster: a request there
// for the peer's instance goes over one more hop, a connection to the peer
// that proves the installation key.
struct PeerFront {
  explicit PeerFront(const EngineServer& peer) {
    char pattern[] = "/tmp/tas-front-bench-XXXXXX";
    dir = mkdtemp(pattern);
    port = FreePort();
    std::string problem;
    gx::auth::SetUserPassword(dir + "/tas.passwd", "admin", "bench secret", 3, &problem);
    const std::string root = "SOFTWARE\\Brevanta\\Application Server";
    std::ofstream(dir + "/gx.conf")
        << "[" << root << "\\4.0]\nBasePath = \"" << dir << "\"\n"
        << "[" << root << "\\4.0\\Admin]\nHost = \"localhost\"\nPort = " << port << "\nLogFile = \"" << dir
        << "/tas.log\"\n"
        << "[" << root << "\\4.0\\CCS0\\ENG]\nMain = \"0\"\n"
        << "[" << root << "\\4.0\\CCS0\\ENG\\0]\nHost = \"127.0.0.1\"\nPort = " << FreePort()
        << "\nID = 0\nDisable = 1\n"
        << "[" << root << "\\AUTH]\nPasswordFile = \"" << dir << "/tas.passwd\"\n"
        << "[" << root << "\\CONN]\nKeyFile = \"" << peer.keyFile << "\"\n"
        << PrivateClusterGroup({"127.0.0.1:" + std::to_string(peer.port)});
    pid = fork();
    if (pid == 0) {
      setenv("GX_CONF", (dir + "/gx.conf").c_str(), 1);
      setenv("GX_MSGDB_DIR", (std::string(GX_BUILD_DIR) + "/share/gx/msg").c_str(), 0);
      execl(TAS_PATH, "tas", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PeerFront() {
    kill(pid, SIGINT);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(dir);
  }
  std::string dir;
  uint16_t port = 0;
  pid_t pid = -1;
};

// GETSTATS of module 11's statistic 20 on every engine through tas (the
// server's own, or the one at `via` that passes it on), each client logged
// in once.
inline Figures RunTas(const EngineServer& server, int clients, double seconds, uint16_t via = 0) {
  const std::vector<uint8_t> payload = gx::tas::client::StatisticsPayload(11, server.Every(), {20});
  return Run(clients, seconds, [&]() -> std::function<bool()> {
    auto client = std::make_shared<gx::tas::client::TasClient>();
    if (client->Connect(kLoopback, via ? via : server.port) != GX_OK ||
        client->Login("admin", "bench secret") != GX_OK)
      return {};
    return [client, &payload] {
      gx::tas::client::Reply reply;
      return client->Call(140, payload, &reply) == GX_OK && reply.status == 0 && reply.data.size() == 2 + 3 * 14;
    };
  });
}

// The direct path: the engines' own connections proven with the
// installation key, one message 140 to each engine, then the three waits.
inline Figures RunDirect(const EngineServer& server, int clients, double seconds) {
  std::string problem;
  auto env = gx::conn::MakeStandaloneEnvironment(server.keyFile, &problem);
  if (!env) return Figures{0, {}, true};
  auto manager = GXPtr<gx::conn::GXConnMgr>::Adopt(new gx::conn::GXConnMgr(env));
  Figures f = Run(clients, seconds, [&]() -> std::function<bool()> {
    struct Engine {
      GXPtr<IGXConn> conn;
      std::vector<uint8_t> message;
    };
    auto engines = std::make_shared<std::vector<Engine>>(3);
    for (uint16_t n = 0; n < 3; ++n) {
      Engine& e = (*engines)[n];
      if (manager->MakeConn(kLoopback, server.ports[n], e.conn.put(), nullptr) != GX_OK) return {};
      e.message.assign(GXADMIN_HEADER_BYTES, 0);
      gx::be::put32(e.message.data(), 1);
      const uint8_t rest[] = {0, 11, 60, 0x7F, 0, 0, 1, 0, 0, static_cast<uint8_t>(server.ports[0] >> 8),
                              static_cast<uint8_t>(server.ports[0]), 0, static_cast<uint8_t>(n), 0, 1, 0, 20};
      e.message.insert(e.message.end(), rest, rest + sizeof rest);
    }
    return [engines] {
      GXPtr<IGXEvent> waits[3];
      for (size_t n = 0; n < 3; ++n) {
        Engine& e = (*engines)[n];
        auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
        buffer->Alloc(static_cast<unsigned long>(e.message.size()));
        std::copy(e.message.begin(), e.message.end(), static_cast<uint8_t*>(buffer->GetAddress()));
        if (e.conn->SendBufferRequest(0x0401008C, buffer.get(), waits[n].put()) != GX_OK) return false;
      }
      for (size_t n = 0; n < 3; ++n) {
        GXPtr<IGXBuffer> reply;
        uint8_t status = 1;
        if ((*engines)[n].conn->GetNextBuffer(waits[n].get(), 10000, reply.put(), nullptr) != GXCONN_S_LAST || !reply ||
            GXCheckOutPrefix(static_cast<const unsigned char*>(reply->GetAddress()), reply->GetSize(), &status, nullptr,
                             0) == 0 ||
            status != 0)
          return false;
      }
      return true;
    };
  });
  manager->Shutdown();
  env->SetContext({});
  return f;
}

// Plain echo backends: each framed message (a 4-byte length, the bytes)
// comes back as it came.
inline uint16_t ServeEcho() {
  uint16_t port = 0;
  const int fd = ListenPlain(&port);
  std::thread([fd] {
    for (int c; (c = ::accept(fd, nullptr, nullptr)) >= 0;) {
      int on = 1;
      setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::thread([c] {
        uint8_t frame[4 + 256];
        while (ReadAll(c, frame, 4)) {
          const uint32_t n = std::min<uint32_t>(gx::be::get32(frame), 256);
          if (!ReadAll(c, frame + 4, n) || !WriteAll(c, frame, 4 + n)) break;
        }
        ::close(c);
      }).detach();
    }
  }).detach();
  return port;
}

// The relay: per client connection one connection to each backend; a
// request goes to all three, and the client gets the first's answer once
// all three answered.
inline uint16_t ServeRelay(std::vector<uint16_t> backends) {
  uint16_t port = 0;
  const int fd = ListenPlain(&port);
  std::thread([fd, backends] {
    for (int c; (c = ::accept(fd, nullptr, nullptr)) >= 0;) {
      int on = 1;
      setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::thread([c, backends] {
        std::vector<int> out;
        for (uint16_t b : backends) out.push_back(ConnectPlain(b));
        uint8_t frame[4 + 256], answer[4 + 256];
        while (ReadAll(c, frame, 4)) {
          const uint32_t n = std::min<uint32_t>(gx::be::get32(frame), 256);
          if (!ReadAll(c, frame + 4, n)) break;
          bool ok = true;
          for (int b : out) ok = ok && WriteAll(b, frame, 4 + n);
          for (int b : out) ok = ok && ReadAll(b, answer, 4 + n);
          if (!ok || !WriteAll(c, answer, 4 + n)) break;
        }
        for (int b : out) ::close(b);
        ::close(c);
      }).detach();
    }
  }).detach();
  return port;
}

// Clients of the relay: the bytes of a GETSTATS request (the header and
// 15 payload bytes) each time.
inline Figures RunRelay(uint16_t relay, int clients, double seconds) {
  return Run(clients, seconds, [&]() -> std::function<bool()> {
    const int fd = ConnectPlain(relay);
    if (fd < 0) return {};
    auto owned = std::shared_ptr<int>(new int(fd), [](int* p) {
      ::close(*p);
      delete p;
    });
    return [owned] {
      uint8_t request[4 + 39] = {0, 0, 0, 39};
      uint8_t reply[sizeof request];
      return WriteAll(*owned, request, sizeof request) && ReadAll(*owned, reply, sizeof reply);
    };
  });
}

}  // namespace stats
