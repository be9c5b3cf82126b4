// The small records of the synchroniser: engine addresses and member records,
// a received message on its way to the receive worker, a request waiting in a
// node's queue, the requester of an operation, and the path entry through
// which the threads of this engine take turns on one path.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>
#include <mutex>

#include "gx/basic.h"
#include "gx/conn.h"
#include "gx/hash.h"
#include "gx/msgqueue.h"
#include "gx/ptr.h"
#include "gx/thread.h"
#include "gx/value.h"

// One engine: host as inet_addr gives it, port; 0:0 is this engine. Counted.
class GXDSyncAddr {
 public:
  GXDSyncAddr(uint32_t host, uint32_t port) : host(host), port(port) {}
  virtual ~GXDSyncAddr() = default;
  GXDSyncAddr(const GXDSyncAddr&) = delete;
  GXDSyncAddr& operator=(const GXDSyncAddr&) = delete;
  unsigned long AddRef() { return m_ref.IncrRefCount(); }
  unsigned long Release() {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  uint32_t host;
  uint32_t port;
  GXDSyncAddr* next = nullptr;  // chains working sets and member lists

 private:
  GXBasic m_ref;
};

// A member engine with the connection to it.
class GXDSyncClient : public GXDSyncAddr {
 public:
  GXDSyncClient(uint32_t host, uint32_t port, IGXConn* conn)
      : GXDSyncAddr(host, port), conn(GXPtr<IGXConn>::Share(conn)) {}
  GXPtr<IGXConn> conn;
};

// A configured sync server and its rank.
class GXDSyncServer : public GXDSyncClient {
 public:
  GXDSyncServer(uint32_t host, uint32_t port, IGXConn* conn, uint16_t rank)
      : GXDSyncClient(host, port, conn), rank(rank) {}
  uint16_t rank;
};

// One received synchroniser message, queued for the receive worker. The
// connection and buffer are counted and released with the message.
class GXDSyncRecvBuf final : public GXMsg {
 public:
  GXDSyncRecvBuf(IGXConn* conn, unsigned long first, unsigned long type, unsigned long requestId,
                 IGXBuffer* buffer, unsigned long last)
      : conn(GXPtr<IGXConn>::Share(conn)), first(first), type(type), requestId(requestId),
        buffer(GXPtr<IGXBuffer>::Share(buffer)), last(last) {}
  GXPtr<IGXConn> conn;
  unsigned long first, type, requestId;
  GXPtr<IGXBuffer> buffer;
  unsigned long last;
};

// The task of a request for a node's contents (the others are GXDSYNC_TASK_*).
inline constexpr uint32_t GXDSYNC_TASK_READ = 1;

// A request waiting for a node: another engine's (host, port, reply id) or
// a thread of this engine (port 0).
struct GXDSyncReqQNode {
  uint32_t host = 0;
  GXPtr<IGXThread> thread;
  uint32_t port = 0;
  uint32_t replyId = 0;
  uint32_t task = 0;
  GXPtr<IGXBuffer> buffer;
  GXPtr<IGXConn> conn;
};

// Who asks for an operation: a thread of this engine (all zero) or another
// engine, whose answer goes back on `conn` under `replyId`.
struct GXDSyncRequester {
  uint32_t host = 0;
  uint32_t port = 0;
  uint32_t replyId = 0;
  IGXBuffer* request = nullptr;
  IGXConn* conn = nullptr;
  bool Remote() const { return port != 0; }
};

// A thread waiting for its turn on a path, with the mode it asks for.
struct GXDSyncWaiter {
  GXPtr<IGXThread> thread;
  uint16_t mode = 0;
};

// The path entry: one per path in use, in the module's path table. `users`
// counts the operations holding it; the entry goes when no operation holds
// it and no reader or writer is admitted. `lock` (re-entrant) guards every
// other field and the node's status bits.
class GXSerialOp final : public GXHashEl {
 public:
  explicit GXSerialOp(const char* path) : GXHashEl(GXHashKey(path)) {}
  const char* Path() const { return getKey().text(); }

  uint32_t users = 1;              // guarded by the path-table mutex
  std::recursive_mutex lock;       // the per-path lock
  uint32_t rcnt = 0;
  uint32_t wcnt = 0;
  uint8_t sticky = 0;              // a writer of intent 33 is admitted
  std::vector<GXDSyncWaiter> normal;  // in arrival order; short
  std::vector<GXDSyncWaiter> high;
  // High-priority waiters woken and not yet back at their admission test:
  // their turn is kept from ordinary admissions (a thread that asks again
  // at once must not pass a reclaim it just woke).
  uint32_t highWoken = 0;
};
