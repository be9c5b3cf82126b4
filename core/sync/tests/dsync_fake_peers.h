// Peers of the synchroniser in this process: a connection manager whose
// connections answer as scripted sync servers would (SENDSTATUS, CONNECT),
// count what is sent, and can refuse one-way sends a number of times; and a
// connection that declares an engine and records the replies sent on it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dsync_wire.h"
#include "gx/bigendian.h"
#include "gx/conn.h"
#include "gx/connmgr.h"
#include "gx/eventmgr.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/basic.h"
#include "gx/clock.h"
#include "gx/value.h"

namespace dsynctest {

// Plays the remote sync servers inside the test process, so that traffic can be scripted and
// inspected without a network. A test gives FakePeers a script per host and port; MakeConn then
// hands out connections that record each send before the script decides its outcome. A request
// stores its reply under the event it creates, and GetNextBuffer on the same connection collects
// it by that event. Scripts and the record of sends are shared by the connections under one mutex.
// ArrivalConn serves the opposite direction: it keeps what the code under test sends back on an
// incoming connection.
inline GXPtr<IGXBuffer> Buffer(const std::vector<uint8_t>& bytes) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(static_cast<unsigned long>(bytes.size()));
  if (!bytes.empty()) std::memcpy(buffer->GetAddress(), bytes.data(), bytes.size());
  return buffer;
}

inline void Put32(std::vector<uint8_t>* out, uint32_t v) {
  uint8_t b[4];
  gx::be::put32(b, v);
  out->insert(out->end(), b, b + 4);
}

// What a scripted peer does.
struct PeerScript {
  // Looked at only when a connection is made; clearing it later does not stop connections already
  // handed out.
  bool reachable = true;
  // Left empty, a SENDSTATUS request still succeeds and is answered with a buffer of no bytes.
  std::vector<uint8_t> statusReply;  // the SENDSTATUS reply
  uint32_t connectStatus = 0;        // the CONNECT reply
  // Each refusal lowers it by one and both kinds of send share it: with 2, two sends fail and the
  // third goes.
  int failOneWay = 0;                // one-way sends and NODE_FLUSH requests refused before one goes
  bool silentConnect = false;        // a CONNECT gets no reply
  uint32_t flushAnswer = 1;          // the status a NODE_FLUSH that goes is answered
};

// Builds the six bytes of GXDSYNC_STATUS_REPLY_SIZE: mode 1 and rank 2 give 0 0 0 1 0 2.
inline std::vector<uint8_t> StatusReply(uint32_t mode, uint16_t rank) {
  std::vector<uint8_t> bytes;
  Put32(&bytes, mode);
  bytes.push_back(static_cast<uint8_t>(rank >> 8));
  bytes.push_back(static_cast<uint8_t>(rank));
  return bytes;
}

// A connection whose calls all fail; the fakes below override what they use.
class StubConn : public IGXConn {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConn, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Close() override { return GX_OK; }
  HRESULT Send(unsigned long, unsigned long, unsigned long, const uint8_t*, unsigned long, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT SendBuffer(unsigned long, unsigned long, unsigned long, IGXBuffer*, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT SendBufferRequest(unsigned long, IGXBuffer*, IGXEvent**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferRequestCallback(unsigned long, IGXBuffer*, IGXConnCallback*, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetNextBuffer(IGXEvent*, unsigned long, IGXBuffer**, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT RecvBuffer(unsigned long*, unsigned long*, unsigned long*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateStream(unsigned long, unsigned long, IGXStream**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferWithEvent(unsigned long, unsigned long, unsigned long, unsigned long, IGXBuffer*,
                              IGXEvent**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT ConnBreakDetection(unsigned long) override { return GX_OK; }

 protected:
  // Protected, so that outside code cannot delete a connection directly and its lifetime follows
  // the reference count.
  virtual ~StubConn() = default;

 private:
  GXBasic m_ref;
};

class FakePeers final : public IGXConnMgr {
 public:
  struct Sent {
    uint32_t host, port, subtype;
    bool request;
    uint64_t atMs;  // the clock's time of the send
  };

  explicit FakePeers(IGXEventMgr* events, std::shared_ptr<GXClock> clock) : m_events(events), m_clock(clock) {}

  // Replaces the whole script, with what was left of its failOneWay count. Open connections look
  // the script up at each send, so they follow the new one from their next send on.
  void Script(uint32_t host, uint32_t port, PeerScript script) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_scripts[{host, port}] = script;
  }
  // Returns a copy, which the caller can walk without the mutex while other threads go on sending.
  std::vector<Sent> SentList() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_sent;
  }
  size_t Connects() const { return m_connects.load(); }
  // The longest reply wait asked for, and the requests given up.
  unsigned long LastWaitMs() const { return m_lastWait.load(); }
  int Forgotten() const { return m_forgotten.load(); }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConnMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Shutdown() override { return GX_OK; }
  HRESULT MakeConnAccept(unsigned short, IGXConnAccept**) override { return GXE_NOTAVAILABLE; }
  HRESULT MakeConn(unsigned long address, unsigned short port, IGXConn** out, unsigned short*) override {
    // Counted before the script is consulted, so Connects() includes attempts that fail.
    ++m_connects;
    std::lock_guard<std::mutex> hold(m_mutex);
    auto found = m_scripts.find({static_cast<uint32_t>(address), port});
    // An address without a script is unreachable, just like one scripted so.
    if (found == m_scripts.end() || !found->second.reachable) return GXE_CONN_UNREACHABLE;
    *out = new Conn(this, static_cast<uint32_t>(address), port);
    return GX_OK;
  }

 private:
  class Conn final : public StubConn {
   public:
    Conn(FakePeers* peers, uint32_t host, uint32_t port) : m_peers(peers), m_host(host), m_port(port) {
      // The connection uses the manager's mutex, scripts and event manager, so it keeps the
      // manager alive until its own destructor releases it.
      m_peers->AddRef();
    }
    HRESULT SendBuffer(unsigned long, unsigned long type, unsigned long, IGXBuffer*, unsigned long) override {
      std::lock_guard<std::mutex> hold(m_peers->m_mutex);
      // Recorded before the outcome is decided, so refused sends appear in SentList() too.
      m_peers->Record(m_host, m_port, type, false);
      // A reference, not a copy: the countdown below must reach the shared script, or the refusals
      // would never run out.
      PeerScript& script = m_peers->m_scripts[{m_host, m_port}];
      if (script.failOneWay > 0) {
        --script.failOneWay;
        return GXE_CONN_CLOSED;
      }
      return GX_OK;
    }
    HRESULT SendBufferRequest(unsigned long type, IGXBuffer*, IGXEvent** event) override {
      std::vector<uint8_t> reply;
      {
        std::lock_guard<std::mutex> hold(m_peers->m_mutex);
        m_peers->Record(m_host, m_port, type, true);
        const PeerScript& script = m_peers->m_scripts[{m_host, m_port}];
        // The subtype is the low half of the type word: 0x08010004 gives 4. A request of a subtype
        // not handled here gets an empty reply.
        if ((type & 0xFFFF) == GXDSYNC_MSG_SENDSTATUS) reply = script.statusReply;
        if ((type & 0xFFFF) == GXDSYNC_MSG_CONNECT) Put32(&reply, script.connectStatus);
        // A single 0xFF is the mark for silence that GetNextBuffer looks for. A real CONNECT reply
        // has four bytes and cannot be mistaken for it, but a one-byte 0xFF scripted as the status
        // reply would be.
        if ((type & 0xFFFF) == GXDSYNC_MSG_CONNECT && script.silentConnect) reply = {0xFF};
        // A flush is answered (taken, status 1, unless scripted) once the
        // peer can be reached.
        if ((type & 0xFFFF) == GXDSYNC_MSG_NODE_FLUSH) {
          PeerScript& flushed = m_peers->m_scripts[{m_host, m_port}];
          if (flushed.failOneWay > 0) {
            --flushed.failOneWay;
            // Leaves before an event is created, so a refused flush has no reply to wait for and
            // `event` stays unset.
            return GXE_CONN_CLOSED;
          }
          Put32(&reply, flushed.flushAnswer);
        }
      }
      // The block above has ended, so the mutex is not held during the call into the event
      // manager.
      if (m_peers->m_events->CreateEvent(event) != GX_OK) return GXE_NOTAVAILABLE;
      // The event's address is the key by which the reply is found again. This map belongs to the
      // connection and is used outside the manager's mutex, so requests and waits on one
      // connection must not overlap.
      m_replies[*event] = reply;
      return GX_OK;
    }
    HRESULT GetNextBuffer(IGXEvent* event, unsigned long wait, IGXBuffer** out, unsigned long* value) override {
      // Overwritten at each call, so the value read later is that of the latest wait.
      m_peers->m_lastWait = wait;
      auto found = m_replies.find(event);
      if (found == m_replies.end()) return GXE_CONN_UNKNOWN;
      // The entry stays in the map, so further waits fail the same way until ForgetRequest drops
      // it. A wait of exactly 1 reports a closed connection, a wait of another length a timeout.
      if (found->second == std::vector<uint8_t>{0xFF}) return wait == 1 ? GXE_CONN_CLOSED : GXE_CONN_TIMEOUT;
      *out = Buffer(found->second).detach();
      if (value) *value = 0;
      // A reply is delivered once; a second call with the same event gets GXE_CONN_UNKNOWN.
      m_replies.erase(found);
      return GXCONN_S_LAST;
    }

    HRESULT ForgetRequest(IGXEvent* event) override {
      // Counted even when the event is not known to this connection.
      ++m_peers->m_forgotten;
      return m_replies.erase(event) ? GX_OK : GXE_CONN_UNKNOWN;
    }

   private:
    ~Conn() { m_peers->Release(); }
    FakePeers* m_peers;
    uint32_t m_host, m_port;
    std::map<IGXEvent*, std::vector<uint8_t>> m_replies;
  };

  // The caller must hold m_mutex, as both send methods do, because m_sent is changed here without
  // taking it.
  void Record(uint32_t host, uint32_t port, unsigned long type, bool request) {
    m_sent.push_back({host, port, static_cast<uint32_t>(type & 0xFFFF), request, m_clock->NowMs()});
  }
  ~FakePeers() = default;

  // Borrowed: no reference is added, so the event manager must outlive the requests made through
  // these connections.
  IGXEventMgr* m_events;
  std::shared_ptr<GXClock> m_clock;
  std::mutex m_mutex;
  std::map<std::pair<uint32_t, uint32_t>, PeerScript> m_scripts;
  std::vector<Sent> m_sent;
  std::atomic<size_t> m_connects{0};
  std::atomic<unsigned long> m_lastWait{0};
  std::atomic<int> m_forgotten{0};
  GXBasic m_ref;
};

// A connection a message arrives on: the engine it declares (port 0: none)
// and the replies sent on it.
class ArrivalConn final : public StubConn {
 public:
  struct Reply {
    unsigned long first, type, key;
    std::vector<uint8_t> bytes;
  };
  ArrivalConn(uint32_t host, uint16_t port) : m_host(host), m_port(port) {}
  std::vector<Reply> replies;

  HRESULT Send(unsigned long first, unsigned long type, unsigned long key, const uint8_t* data, unsigned long length,
               unsigned long) override {
    // The bytes are copied, so a recorded reply stays valid after the sender's buffer is gone.
    // Messages that go through SendBuffer are not added to `replies`.
    replies.push_back({first, type, key, std::vector<uint8_t>(data, data + length)});
    return GX_OK;
  }
  HRESULT SendBuffer(unsigned long first, unsigned long type, unsigned long, IGXBuffer*, unsigned long) override {
    // The comparison adds 0 or 1. The kind is the top byte of the type word: 0x08010004 >> 24 is
    // 8. The list on the next line takes one-way messages of other kinds too, so it can be longer
    // than this count.
    oneWay += first == GXCONN_ONEWAY && (type >> 24) == 8;
    if (first == GXCONN_ONEWAY) oneWayTypes.push_back(type);
    return GX_OK;
  }
  int oneWay = 0;  // kind-8 one-way messages sent on it
  std::vector<unsigned long> oneWayTypes;
  // Without a declared engine both results are set to zero and the call fails, even if a host was
  // given to the constructor.
  HRESULT GetPeerEngine(unsigned long* host, unsigned short* port) override {
    *host = m_port ? m_host : 0;
    *port = m_port;
    return m_port ? GX_OK : GXE_NOTAVAILABLE;
  }

 private:
  uint32_t m_host;
  uint16_t m_port;
};

}  // namespace dsynctest
