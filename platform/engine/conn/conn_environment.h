// What a connection manager shares with its listeners and connections: the
// installation key, the settings in use, the context (for events), the log,
// and the set of live connections that Shutdown closes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "gx/context.h"
#include "gx/log_limit.h"
#include "gx/eventlog.h"
#include "gx/log_args.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "key_proof.h"

namespace gx::conn {

class GXTcpConn;

enum ConnMessage : unsigned long {
  MSG_CONN_KEY_REFUSED = 0x800E0010,   // reason
  MSG_CONN_PROOF_FAILED = 0x800E0011,  // peer, result code, reason, records held back
  MSG_CONN_BAD_FRAME = 0x800E0012,     // peer, reason, records held back
  MSG_CONN_ACCEPT_RETRY = 0x800E0013,  // port, reason
  MSG_CONN_LISTENING = 0x800E0014,     // port
  MSG_CONN_UNREACHABLE = 0x800E0015,   // peer, result code
  MSG_CONN_LISTENER_DEAD = 0x800E0016, // port, reason
  MSG_CONN_BAD_ADDRESS = 0x800E0017,   // the Address text
};

struct ConnEnvironment {
  std::vector<uint8_t> key;  // empty: no usable key, nothing connects
  std::atomic<int32_t> maxMessageBytes{16777216};
  std::atomic<int32_t> connectTimeoutSeconds{10};
  std::atomic<int32_t> maxRequestConnections{16};
  std::atomic<int32_t> proofTimeoutSeconds{3};   // a listener's clients prove within this
  std::atomic<int32_t> maxProofsPerAddress{8};   // clients of one address proving at once
  std::atomic<int32_t> idleSeconds{300};         // a request connection unused this long is closed
  std::atomic<int32_t> breakDetectSeconds{15};   // ConnBreakDetection(1): a silent peer breaks within this
  // What this process's hellos say it is: the engine of its listener, 0:0
  // (a tool) until it listens.
  std::atomic<uint64_t> selfIdentity{0};
  EngineIdentity Self() const {
    const uint64_t packed = selfIdentity.load(std::memory_order_relaxed);
    return {static_cast<uint32_t>(packed >> 16), static_cast<uint16_t>(packed & 0xFFFF)};
  }
  void SetSelf(EngineIdentity self) {
    selfIdentity.store(uint64_t{self.address} << 16 | self.port, std::memory_order_relaxed);
  }
  // Whether a connector's identity is one of the installation's engines;
  // unset: the configuration's (known_engines.h).
  std::function<bool(const EngineIdentity&)> knownEngine;
  // Records a peer can cause, each kind written a few times a minute at most.
  mutable GXLogLimit proofFailures;
  mutable GXLogLimit badFrames;
  // The context, counted; empty before the module's start and after its
  // last Uninit (the context holds the manager, the manager this).
  GXPtr<IGXContext> Context() const {
    std::lock_guard<std::mutex> hold(contextMutex);
    return context;
  }
  void SetContext(GXPtr<IGXContext> made) {
    std::lock_guard<std::mutex> hold(contextMutex);
    std::swap(context, made);  // the one replaced goes outside the lock
  }
  GXPtr<IGXEventLog> log;
  GXPtr<IGXMsgDB> messages;

  std::mutex liveMutex;
  std::unordered_set<GXTcpConn*> live;  // registered by each connection for its life
  // Closes the request connections that were idle for idleSeconds, on a
  // thread of its own started by the first of them (idle_sweep.cpp); it
  // ends with StopSweeping.
  static void StartSweeping(const std::shared_ptr<ConnEnvironment>& env);
  void StopSweeping();
  // One look: the idle ones are closed (their readers see the end).
  void SweepIdle();

  // One record of the "gxconn" database; texts and numbers as they are.
  template <class... Args>
  void Log(unsigned long id, unsigned long severity, const Args&... args) const {
    GXLogMsg(log.get(), messages.get(), id, severity, 0, args...);
  }
  // A peer that did not prove the key (0x800E0011) and a frame that broke
  // the rules (0x800E0012), each kind a few times a minute at most, with the
  // count of the records held back before it.
  void LogProofFailed(const std::string& peer, HRESULT hr, const char* problem) const {
    unsigned long held = 0;
    if (proofFailures.Allow(&held)) Log(MSG_CONN_PROOF_FAILED, GX_SEV_WARNING, peer, hr, problem, held);
  }
  void LogBadFrame(const std::string& peer, const std::string& reason) const {
    unsigned long held = 0;
    if (badFrames.Allow(&held)) Log(MSG_CONN_BAD_FRAME, GX_SEV_ERROR, peer, reason, held);
  }

 private:
  mutable std::mutex contextMutex;
  GXPtr<IGXContext> context;
  std::mutex sweepMutex;
  std::condition_variable sweepWake;
  bool sweeping = false;
  bool sweepStopped = false;
};

// "a.b.c.d:port" of an address in host order.
std::string PeerName(uint32_t address, uint16_t port);

// The environment of a process that is no engine (a tool, a client, a
// test's stand-in): a context of its own with an event manager and, when
// `keyFile` is not empty, the installation key read from it. Null, with
// *problem, when the key cannot be read. The caller ends it with
// SetContext({}).
std::shared_ptr<ConnEnvironment> MakeStandaloneEnvironment(const std::string& keyFile, std::string* problem);

}  // namespace gx::conn
