// What a connection manager shares with its listeners and connections: the
// installation key, the settings in use, the context (for events), the log,
// and the set of live connections that Shutdown closes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "gx/context.h"
#include "gx/eventlog.h"
#include "gx/log_args.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"

namespace gx::conn {

class GXTcpConn;

enum ConnMessage : unsigned long {
  MSG_CONN_KEY_REFUSED = 0x800E0010,   // reason
  MSG_CONN_PROOF_FAILED = 0x800E0011,  // peer, result code
  MSG_CONN_BAD_FRAME = 0x800E0012,     // peer, reason
  MSG_CONN_ACCEPT_RETRY = 0x800E0013,  // port, reason
  MSG_CONN_LISTENING = 0x800E0014,     // port
  MSG_CONN_UNREACHABLE = 0x800E0015,   // peer, result code
  MSG_CONN_LISTENER_DEAD = 0x800E0016, // port, reason
};

struct ConnEnvironment {
  std::vector<uint8_t> key;  // empty: no usable key, nothing connects
  std::atomic<int32_t> maxMessageBytes{16777216};
  std::atomic<int32_t> connectTimeoutSeconds{10};
  std::atomic<int32_t> maxRequestConnections{16};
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

  // One record of the "gxconn" database; texts and numbers as they are.
  template <class... Args>
  void Log(unsigned long id, unsigned long severity, const Args&... args) const {
    GXLogMsg(log.get(), messages.get(), id, severity, 0, args...);
  }

 private:
  mutable std::mutex contextMutex;
  GXPtr<IGXContext> context;
};

// "a.b.c.d:port" of an address in host order.
std::string PeerName(uint32_t address, uint16_t port);

}  // namespace gx::conn
