// What the group tests share: a configuration of this process as engine 0
// of instance CCS0 at 127.0.0.1 in a temporary directory (with the
// installation key beside it), a context with the thread service, the event
// manager and a capturing event log, the module started on it, free UDP
// ports, and the independent peer (gms_peer.py).
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "free_udp_port.h"
#include "gms_module.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/thread.h"

namespace gmstest {

inline constexpr uint32_t kLoopback = 0x7F000001;
inline constexpr char kInstanceKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0";

// Why multicast cannot be tried here (it runs only in a private network
// namespace), empty when it can.
inline std::string MulticastRefused() {
  if (const char* why = std::getenv("GX_NETNS_REFUSED")) return why;
  if (!std::getenv("GX_NETNS_INSIDE")) return "not started through tests/netns_run";
  return "";
}

// The peer run with the arguments, its standard output read as it comes.
class PeerRun {
 public:
  explicit PeerRun(const std::string& args)
      : m_pipe(popen((std::string("/usr/bin/python3 ") + GX_GMS_TEST_DIR + "/gms_peer.py " + args).c_str(), "r")) {}
  PeerRun(const PeerRun&) = delete;
  PeerRun& operator=(const PeerRun&) = delete;
  ~PeerRun() { Rest(); }
  // Its next line without the newline; empty when it ended. A receiving
  // peer's first line is "ready" once its socket is bound.
  std::string Line() {
    std::string line;
    char chunk[4096];
    while (m_pipe && std::fgets(chunk, sizeof chunk, m_pipe)) {
      line += chunk;
      if (line.back() == '\n') break;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
  }
  // The rest of its output once it ended, without the last newlines.
  std::string Rest() {
    std::string out;
    if (!m_pipe) return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, m_pipe)) > 0) out.append(chunk, n);
    pclose(m_pipe);
    m_pipe = nullptr;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

 private:
  FILE* m_pipe;
};

// Runs the peer with the arguments; its standard output.
inline std::string Peer(const std::string& args) { return PeerRun(args).Rest(); }

// True once `done` holds, checked every 10 ms for at most `bound`.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) text += {digits[b >> 4], digits[b & 15]};
  return text;
}

class GMSWorld {
 public:
  GMSWorld() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gms_XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    dir = pattern;
    echoPort = FreeUdpPort();
    Write("");
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    GXSetEngineIdentity("CCS0", 0);
    std::vector<uint8_t> bytes(32);
    std::random_device random;
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    keyFile = dir + "/gx.key";
    WriteKey(keyFile, bytes);
    otherKeyFile = dir + "/other.key";
    bytes[0] ^= 1;
    WriteKey(otherKeyFile, bytes);

    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    GXPtr<IGXModuleThread> threads;
    GXCreateModuleThread(threads.put());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    GXPtr<IGXEventMgr> events;
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    module = GXPtr<GXGMSModule>::Adopt(new GXGMSModule());
    module->Init(context.get());
  }
  ~GMSWorld() {
    module->Uninit(context.get());
    module.reset();
    context.reset();
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // The configuration: the instance, its engine 0 at 127.0.0.1:9100, the
  // group "T" with its echo port, then `more`.
  void Write(const std::string& more) {
    std::ofstream(dir + "/gx.conf", std::ios::trunc)
        << "[" << kInstanceKey << "]\n[" << kInstanceKey << "\\ENG]\nMain = \"0\"\n[" << kInstanceKey
        << "\\ENG\\0]\nHost = \"127.0.0.1\"\nPort = 9100\n[" << kInstanceKey << "\\GMS\\T]\nUDPEchoPort = " << echoPort
        << "\n"
        << more;
    GXGDSRefresh();
  }
  static void WriteKey(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  // Joins "T" as 127.0.0.1 with own port 7001 on the unicast port given
  // (and a multicast address and port when given).
  GXPtr<IGXGMSGroup> Join(uint16_t unicastPort, uint32_t multicast = 0, uint16_t multicastPort = 0,
                          uint32_t ownPort = 7001, uint32_t fifth = 0) {
    GXPtr<IGXGMSGroup> group;
    EXPECT_EQ(module->JoinGMSGroup("T", multicast, multicastPort, unicastPort, 0, fifth, kLoopback, ownPort,
                                   group.put()),
              GX_OK);
    return group;
  }

  size_t Logged(unsigned long id) const { return log->RecordsOf(id).size(); }

  std::string dir, keyFile, otherKeyFile;
  uint16_t echoPort = 0;
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  GXPtr<GXGMSModule> module;
};

// The client's next message without waiting: result, payload, sender, class and type.
struct Taken {
  HRESULT result = 0;
  std::vector<uint8_t> payload;
  uint32_t host = 0, port = 0, classMask = 0, type = 0;
};
inline Taken Take(IGXGMSGroup* group, uint32_t client, uint32_t flags = GX_GMS_NOWAIT) {
  Taken t;
  GXPtr<IGXBuffer> buffer;
  t.result = group->GetNextBuffer(client, flags, buffer.put(), &t.host, &t.port, &t.classMask, &t.type);
  if (buffer) t.payload.assign(buffer->GetAddress(), buffer->GetAddress() + buffer->GetSize());
  return t;
}

}  // namespace gmstest
