// Engines on separate addresses that a test can cut apart, stop and start:
// each engine of a Cluster runs (ip netns exec) in a network namespace of
// its own, gxN, joined by a veth pair to the bridge gxbr0 that
// tests/netns_run makes, at 10.203.7.(10+N); this process stands on the
// bridge at 10.203.7.1. Everything lies inside the private namespace of
// netns_run, so the machine's own network is never touched, and every
// engine can listen on one port.
//
// A ClusterPeer is a proven peer in this process: a connection manager with
// the cluster's key that declares ENG entry 10.203.7.1 (or nothing, as a
// tool does), sends messages of any kind and collects what comes back.
#pragma once

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conn_test_support.h"
#include "engines_test_support.h"

namespace gx::cluster::test {

using namespace std::chrono_literals;
using gx::engines::test::EngineSet;
using gx::engines::test::EngineSpec;

inline constexpr uint16_t kClusterPort = 23400;     // every engine's, each on its own address
inline constexpr char kPeerHost[] = "10.203.7.1";  // this process, on the bridge

inline std::string HostOf(size_t n) { return "10.203.7." + std::to_string(10 + n); }
inline uint32_t AddressOf(const std::string& host) {
  in_addr parsed{};
  inet_pton(AF_INET, host.c_str(), &parsed);
  return ntohl(parsed.s_addr);
}

// Why the cluster tests cannot run here, empty when they can.
inline std::string ClusterRefused() {
  if (const char* why = std::getenv("GX_NETNS_REFUSED")) return why;
  if (!std::getenv("GX_NETNS_INSIDE")) return "not started through tests/netns_run";
  return "";
}

// Runs a shell command; false (and the command noted) when it fails.
inline bool Shell(const std::string& command, std::string* failures = nullptr) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) == 0) return true;
  if (failures) *failures += "failed: " + command + "\n";
  return false;
}

// The network namespace gxN with its address HostOf(N), hung on the bridge
// by the veth pair gxhN (bridge side) and gxeN (inside); what failed is
// added to *failures. What an earlier run of this process left is removed
// first.
inline void RemoveNetns(size_t n) {
  Shell("ip netns del gx" + std::to_string(n));
  Shell("ip link del gxh" + std::to_string(n));
}
inline void MakeNetns(size_t n, std::string* failures) {
  const std::string ns = "gx" + std::to_string(n), host = "gxh" + std::to_string(n), inside = "gxe" + std::to_string(n);
  RemoveNetns(n);
  Shell("ip netns add " + ns, failures) && Shell("ip link add " + host + " type veth peer name " + inside, failures) &&
      Shell("ip link set " + inside + " netns " + ns, failures) &&
      Shell("ip link set " + host + " master gxbr0 up", failures) &&
      Shell("ip -n " + ns + " link set lo up", failures) &&
      Shell("ip -n " + ns + " addr add " + HostOf(n) + "/24 dev " + inside, failures) &&
      Shell("ip -n " + ns + " link set " + inside + " up", failures);
}

class Cluster {
 public:
  // `count` engines, each running `modules` with the settings `numbers`
  // and the environment `environment`; the configuration lists this
  // process as one more engine (the ClusterPeer's entry), after them.
  // `adjust` may change each engine's spec before it is written (its
  // instance, its front door); `more` is added to every engine's
  // configuration (EngineSet).
  Cluster(size_t count, const std::vector<std::string>& modules, const std::vector<EngineSpec::Number>& numbers = {},
          const std::vector<std::string>& environment = {},
          const std::function<void(size_t, EngineSpec&)>& adjust = nullptr, const std::string& more = "")
      : m_count(count) {
    std::vector<EngineSpec> specs;
    for (size_t n = 0; n < count; ++n) {
      EngineSpec spec{3000, kClusterPort, 0, modules, false};
      spec.host = HostOf(n);
      spec.launcher = {"ip", "netns", "exec", Namespace(n)};
      spec.numbers = numbers;
      spec.environment = environment;
      if (adjust) adjust(n, spec);
      specs.push_back(spec);
    }
    EngineSpec peer{3000, kClusterPort, 0, {}, false};
    peer.host = kPeerHost;
    specs.push_back(peer);
    m_engines = std::make_unique<EngineSet>(specs, EngineSet::RandomKey(), more);
    for (size_t n = 0; n < count; ++n) MakeNamespace(n);
  }
  ~Cluster() {
    m_engines.reset();  // the engines end before their namespaces
    for (size_t n = 0; n < m_count; ++n) RemoveNetns(n);
  }

  // Starts every engine; true once each listens.
  bool StartAll() {
    if (!m_failures.empty()) return false;
    for (size_t n = 0; n < m_count; ++n) m_engines->Start(n);
    bool all = true;
    for (size_t n = 0; n < m_count; ++n) all = m_engines->Running(n) && all;
    return all;
  }

  // Drops all traffic between engines a and b (both ways, in both
  // namespaces), and nothing else.
  bool Partition(size_t a, size_t b) {
    return Cut(a, HostOf(b)) && Cut(b, HostOf(a));
  }
  // Takes every cut away.
  void Heal() {
    for (size_t n = 0; n < m_count; ++n) Shell(InNamespace(n, "nft delete table inet gxpart"));
  }

  void Stop(size_t n) { m_engines->Signal(n, SIGSTOP); }
  void Continue(size_t n) { m_engines->Signal(n, SIGCONT); }
  void Kill(size_t n) { m_engines->Kill(n); }
  bool Restart(size_t n) {
    m_engines->Kill(n);
    m_engines->Start(n);
    return m_engines->Running(n);
  }

  // How long it took until engine n's log held a record with `id` (its
  // text, e.g. "0x800F0001"); nothing when the bound passed first.
  std::optional<std::chrono::milliseconds> WaitLog(size_t n, const std::string& id, std::chrono::milliseconds bound) {
    return WaitUntil([&] { return ReadFile(m_engines->Log(n)).find(id) != std::string::npos; }, bound);
  }
  // The same for a line of engine n's trace file (GX_PROT_TRACE, see
  // TraceFile), counted: until it holds `count` such lines.
  std::optional<std::chrono::milliseconds> WaitTrace(size_t n, const std::string& line, std::chrono::milliseconds bound,
                                                     size_t count = 1) {
    return WaitUntil([&] { return Traced(n, line) >= count; }, bound);
  }
  size_t Traced(size_t n, const std::string& line) const {
    std::vector<std::string> lines = gx::engine::test::Lines(ReadFile(TraceFile(n)));
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
  // Engine n's trace file, where GX_PROT_TRACE=trace.txt (relative: each
  // engine runs in its own directory) puts it.
  std::string TraceFile(size_t n) const { return m_engines->Dir(n) + "/trace.txt"; }

  EngineSet& Engines() { return *m_engines; }
  std::string Dump() const {
    std::string text = m_failures + m_engines->Dump();
    for (size_t n = 0; n < m_count; ++n) text += "--- engine " + std::to_string(n) + " trace:\n" + ReadFile(TraceFile(n));
    return text;
  }
  static std::string Namespace(size_t n) { return "gx" + std::to_string(n); }

 private:
  static std::string ReadFile(const std::string& path) { return gx::engine::test::ReadFile(path); }
  static std::string InNamespace(size_t n, const std::string& command) {
    return "ip netns exec " + Namespace(n) + " " + command;
  }
  template <class Condition>
  static std::optional<std::chrono::milliseconds> WaitUntil(Condition condition, std::chrono::milliseconds bound) {
    const auto began = std::chrono::steady_clock::now();
    while (!condition()) {
      if (std::chrono::steady_clock::now() - began > bound) return std::nullopt;
      std::this_thread::sleep_for(20ms);
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
  }

  void MakeNamespace(size_t n) { MakeNetns(n, &m_failures); }
  // In engine n's namespace, traffic from and to `other` is dropped.
  bool Cut(size_t n, const std::string& other) {
    return Shell(InNamespace(n, "nft add table inet gxpart"), &m_failures) &&
           Shell(InNamespace(n, "nft add chain inet gxpart in '{ type filter hook input priority 0; }'"), &m_failures) &&
           Shell(InNamespace(n, "nft add chain inet gxpart out '{ type filter hook output priority 0; }'"), &m_failures) &&
           Shell(InNamespace(n, "nft add rule inet gxpart in ip saddr " + other + " drop"), &m_failures) &&
           Shell(InNamespace(n, "nft add rule inet gxpart out ip daddr " + other + " drop"), &m_failures);
  }

  size_t m_count;
  std::string m_failures;
  std::unique_ptr<EngineSet> m_engines;
};

// One GET to a front door of the cluster, with "Connection: close": the
// status, the Location header and the body (chunks joined); status 0 when no
// answer came within 10 s. `headers` (each ending in CRLF) go with it.
struct HttpAnswer {
  int status = 0;
  std::string location, body;
};
inline HttpAnswer HttpGet(const std::string& host, uint16_t port, const std::string& target,
                          const std::string& headers = "") {
  HttpAnswer a;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  inet_pton(AF_INET, host.c_str(), &to.sin_addr);
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string text;
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n" + headers + "\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char chunk[4096];
      ssize_t n;
      while ((n = recv(fd, chunk, sizeof chunk, 0)) > 0) text.append(chunk, static_cast<size_t>(n));
    }
  }
  close(fd);
  if (text.rfind("HTTP/1.1 ", 0) != 0) return a;
  a.status = std::atoi(text.c_str() + 9);
  const size_t end = text.find("\r\n\r\n");
  const std::string head = text.substr(0, end);
  const size_t at = head.find("\r\nLocation: ");
  if (at != std::string::npos) a.location = head.substr(at + 12, head.find("\r\n", at + 12) - at - 12);
  std::string body = end == std::string::npos ? std::string() : text.substr(end + 4);
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.find("transfer-encoding: chunked") == std::string::npos) {
    a.body = body;
    return a;
  }
  for (size_t p = 0; p < body.size();) {
    const size_t line = body.find("\r\n", p);
    if (line == std::string::npos) break;
    const size_t size = std::strtoul(body.substr(p, line - p).c_str(), nullptr, 16);
    if (size == 0 || line + 2 + size > body.size()) break;
    a.body += body.substr(line + 2, size);
    p = line + 2 + size + 2;
  }
  return a;
}

// A message that reached the peer.
struct PeerMessage {
  unsigned long first = 0, type = 0, key = 0;
  std::string bytes;
};

class ClusterPeer {
 public:
  // With `declare`, the hellos name the cluster's peer entry (10.203.7.1 on
  // the cluster port); without, this process is a tool (0:0).
  ClusterPeer(Cluster& cluster, bool declare = true) : m_side(KeyOf(cluster)) {
    if (declare) m_side.env->SetSelf({AddressOf(kPeerHost), kClusterPort});
  }

  // A connection to engine n, proved (empty when it cannot be made).
  GXPtr<IGXConn> Connect(size_t n) {
    GXPtr<IGXConn> conn;
    unsigned short made = 0;
    m_side.manager->MakeConn(AddressOf(HostOf(n)), kClusterPort, conn.put(), &made);
    return conn;
  }
  // One one-way message of kind and subtype.
  static HRESULT Send(IGXConn* conn, unsigned long kind, unsigned long subtype, const std::string& bytes) {
    return conn->Send(GXCONN_ONEWAY, kind << 24 | 1 << 16 | subtype, 0, reinterpret_cast<const uint8_t*>(bytes.data()),
                      bytes.size(), 0);
  }
  // The messages that come on `conn` until there are `count`; when the
  // bound passes first, what came by then, and the connection is closed
  // (a receive cannot be given up otherwise).
  static std::vector<PeerMessage> Collect(IGXConn* conn, size_t count, std::chrono::milliseconds bound) {
    struct Shared {
      std::mutex mutex;
      std::condition_variable done;
      std::vector<PeerMessage> got;
      bool ended = false;
    };
    auto shared = std::make_shared<Shared>();
    GXPtr<IGXConn> held = GXPtr<IGXConn>::Share(conn);
    std::thread reader([shared, held, count] {
      for (size_t i = 0; i < count; ++i) {
        PeerMessage m;
        GXPtr<IGXBuffer> buffer;
        if (held->RecvBuffer(&m.first, &m.type, &m.key, buffer.put()) != GX_OK) break;
        m.bytes = gx::conn::test::TextOf(buffer.get());
        std::lock_guard<std::mutex> hold(shared->mutex);
        shared->got.push_back(std::move(m));
      }
      std::lock_guard<std::mutex> hold(shared->mutex);
      shared->ended = true;
      shared->done.notify_all();
    });
    {
      std::unique_lock<std::mutex> hold(shared->mutex);
      if (!shared->done.wait_for(hold, bound, [&] { return shared->ended; })) {
        hold.unlock();
        conn->Close();
      }
    }
    reader.join();
    std::lock_guard<std::mutex> hold(shared->mutex);
    return shared->got;
  }

 private:
  static std::vector<uint8_t> KeyOf(Cluster& cluster) {
    std::ifstream in(cluster.Engines().KeyFile(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  gx::conn::test::Side m_side;
};

}  // namespace gx::cluster::test
