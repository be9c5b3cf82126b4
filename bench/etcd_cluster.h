// A three-member etcd cluster on loopback for the synchroniser's benchmarks
// (the Debian package etcd-server; election timeout 1000 ms, data in a
// temporary directory that goes with it), its JSON gateway's POST, and a
// field of its JSON answers.
#pragma once

#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dsync_engines.h"

namespace dsync_bench {

// Helpers that bring the cluster up and question it. The EtcdCluster constructor launches the
// processes, then polls them through Post and reads the answers with JsonField until one member is
// identified as leader. Code holding a constructed object can therefore use its client ports and
// leader index at once. The destructor drops the processes before their data.
inline constexpr char kEtcd[] = "/usr/bin/etcd";

// A POST to etcd's JSON gateway and its answer (status 0 when none came).
inline HttpResponse Post(uint16_t port, const std::string& target, const std::string& body,
                         std::chrono::steady_clock::duration within = std::chrono::seconds(5)) {
  TestHttpClient client(port);
  client.Send(HttpRequestText("POST", target, "Content-Type: application/json\r\n", body));
  return client.Read(false, within);
}

// A plain text search, not a parser: it takes the first "name":" written without spaces and reads
// up to the next quote. In {"leader":"123"} the key is found at 1 and is 10 long, so the three
// characters from 11 are returned. A missing field or an unquoted number gives "".
inline std::string JsonField(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":\"";
  const size_t at = json.find(key);
  if (at == std::string::npos) return "";
  const size_t end = json.find('"', at + key.size());
  return end == std::string::npos ? "" : json.substr(at + key.size(), end - at - key.size());
}

class EtcdCluster {
 public:
  // Starts the members and waits until each answers its status and a
  // leader is known.
  EtcdCluster() {
    if (access(kEtcd, X_OK) != 0) Fail("etcd-server is not installed (scripts/deps)");
    char pattern[] = "/tmp/gx-etcd-bench-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    if (!mkdtemp(pattern)) Fail("no temporary directory for etcd");
    m_dir = pattern;
    std::array<uint16_t, 3> peerPorts{};
    std::string initial;
    // All ports are picked before any member starts, because each one is given the complete peer
    // list.
    for (size_t i = 0; i < 3; ++i) {
      clientPorts[i] = FreePort();
      peerPorts[i] = FreePort();
      initial += (i ? "," : "") + std::string("e") + std::to_string(i) + "=http://127.0.0.1:" + std::to_string(peerPorts[i]);
    }
    for (size_t i = 0; i < 3; ++i) {
      const std::string own = m_dir + "/e" + std::to_string(i);
      std::filesystem::create_directories(own);
      const std::string client = "http://127.0.0.1:" + std::to_string(clientPorts[i]);
      const std::string peer = "http://127.0.0.1:" + std::to_string(peerPorts[i]);
      members.push_back(std::make_unique<EngineProcess>());
      members.back()->Start(own, {}, kEtcd,
                            {"--name", "e" + std::to_string(i), "--data-dir", own + "/data", "--listen-client-urls",
                             client, "--advertise-client-urls", client, "--listen-peer-urls", peer,
                             "--initial-advertise-peer-urls", peer, "--initial-cluster", initial,
                             "--initial-cluster-state", "new", "--initial-cluster-token", "gx-bench",
                             "--heartbeat-interval", "100", "--election-timeout", "1000", "--log-level", "error"});
    }
    // The limit is tested between rounds only, so slow answers can delay the failure beyond 60
    // seconds.
    const auto ready = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (leader < 0) {
      if (std::chrono::steady_clock::now() > ready) Fail("the etcd cluster did not come up");
      std::string leaderId;
      std::vector<std::string> ids(3);
      bool all = true;
      for (size_t i = 0; i < 3; ++i) {
        const HttpResponse r = Post(clientPorts[i], "/v3/maintenance/status", "{}");
        ids[i] = JsonField(r.body, "member_id");
        // One member without a usable answer voids the whole round.
        if (r.status != 200 || ids[i].empty()) all = false;
        if (leaderId.empty()) leaderId = JsonField(r.body, "leader");
      }
      // With ids 11, 22, 33 and leader id 22, leader becomes 1. An id of "0" means no leader is
      // elected yet.
      for (size_t i = 0; all && i < 3; ++i)
        if (ids[i] == leaderId && leaderId != "0") leader = static_cast<int>(i);
      if (leader < 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~EtcdCluster() {
    members.clear();
    std::error_code error;
    // The error_code overload reports a failed removal without throwing from the destructor.
    std::filesystem::remove_all(m_dir, error);
  }
  EtcdCluster(const EtcdCluster&) = delete;
  EtcdCluster& operator=(const EtcdCluster&) = delete;

  std::array<uint16_t, 3> clientPorts{};
  std::vector<std::unique_ptr<EngineProcess>> members;
  // Index into clientPorts and members, found once at startup; a later election does not update
  // it.
  int leader = -1;

 private:
  std::string m_dir;
};

}  // namespace dsync_bench
