// A connection for the event modules' forwarding tests in one process: its
// requests go straight to the main engine's protocol face, and the replies
// that face sends wait for GetNextBuffer. The connection manager beside it
// hands it out for the main engine's address only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ae_forward.h"
#include "gx/basic.h"
#include "gx/connmgr.h"
#include "gx/eventmgr.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/protmgr.h"

namespace aetest {

using namespace std::chrono_literals;

constexpr uint32_t kLoopback = 0x7F000001;
// 9100 is also the port EventsWorld writes for engine 0, so an address read from that
// configuration passes the check in MakeRequestConnWithin. 9101 is only the default port of the
// proved peer.
constexpr uint16_t kMainPort = 9100, kForwardingPort = 9101;

// A connection whose requests go straight to the main engine's protocol face
// and whose replies wait for GetNextBuffer.
class LoopConn final : public IGXConn {
 public:
  struct Reply {
    unsigned long first;
    std::string bytes;
  };

  // Keeps bare pointers and takes no reference, so both objects must outlive the connection.
  // `kind` matters to Raw alone; SendBufferRequest passes on the type its caller gives.
  LoopConn(IGXEventMgr* events, IGXProt* main, unsigned long kind = 11) : m_events(events), m_main(main), m_kind(kind) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  // Who the peer proved to be (a tool when `engine` is false).
  void ProvedAs(bool engine, uint32_t host = kLoopback, uint16_t port = kForwardingPort) {
    // With `engine` false the host and port are stored but not reported: GetPeerEngine then gives
    // zeros and an error.
    m_engine = engine;
    m_host = host;
    m_port = port;
  }
  // Requests are taken and never answered.
  void Silent() { m_silent = true; }
  int Forgotten() const { return m_forgotten; }

  // A request of raw bytes, as a peer could send it: its replies.
  std::vector<Reply> Raw(unsigned long subtype, const std::string& bytes) {
    GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    buffer->Alloc(static_cast<unsigned long>(bytes.size()));
    if (!bytes.empty()) std::memcpy(buffer->GetAddress(), bytes.data(), bytes.size());
    // Raw and SendBufferRequest draw on one counter. On a new connection the first Raw gets key
    // 1001 and a request after it gets 2, so the two ranges stay apart until the counter passes
    // 1000.
    const unsigned long key = 1000 + m_nextKey++;
    m_main->OnRecvBuffer(this, 0, gx::ae::ForwardType(m_kind, subtype), key, buffer.get(), 0);
    // Locked only after OnRecvBuffer returns: the main engine may reply from inside that call, and
    // SendBuffer takes this same mutex.
    std::unique_lock<std::mutex> hold(m_mutex);
    // Ends when the newest reply is the last one. The result of the wait is not checked, so after
    // five seconds the caller gets whatever has arrived, perhaps an empty vector.
    m_changed.wait_for(hold, 5s, [&] {
      auto it = m_replies.find(key);
      return it != m_replies.end() && !it->second.empty() && it->second.back().first == GXCONN_LAST_REPLY;
    });
    std::deque<Reply> got = std::move(m_replies[key]);
    m_replies.erase(key);
    return {got.begin(), got.end()};
  }

  HRESULT Close() override { return GX_OK; }
  HRESULT Send(unsigned long, unsigned long, unsigned long, const uint8_t*, unsigned long, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  // The main engine's way back: `key` is the one OnRecvBuffer was given and picks the queue. The
  // bytes are copied, so the reply does not depend on the sender's buffer afterwards.
  HRESULT SendBuffer(unsigned long first, unsigned long, unsigned long key, IGXBuffer* buffer,
                     unsigned long) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_replies[key].push_back({first, std::string(reinterpret_cast<const char*>(buffer->GetAddress()), buffer->GetSize())});
    // Waiters for different keys share one condition variable, so all are woken and each checks
    // its own queue.
    m_changed.notify_all();
    return GX_OK;
  }
  HRESULT SendBufferRequest(unsigned long type, IGXBuffer* buffer, IGXEvent** event) override {
    m_events->CreateEvent(event);
    unsigned long key;
    {
      // The key is on record before the main engine sees the request, so GetNextBuffer can find
      // the event however early a reply comes. The block ends the lock before OnRecvBuffer, which
      // may call SendBuffer on this thread.
      std::lock_guard<std::mutex> hold(m_mutex);
      key = m_nextKey++;
      m_keys[*event] = key;
    }
    // A silent connection still returns GX_OK and a known event; GetNextBuffer then finds no reply
    // and times out, or blocks for good if its wait is 1.
    if (!m_silent) m_main->OnRecvBuffer(this, 0, type, key, buffer, 0);
    return GX_OK;
  }
  HRESULT SendBufferRequestCallback(unsigned long, IGXBuffer*, IGXConnCallback*, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  // Takes the oldest reply of the event's request. A request with two replies gives GX_OK for the
  // first and GXCONN_S_LAST for the second; a further call waits on an empty queue. On failure
  // `*out` stays null.
  HRESULT GetNextBuffer(IGXEvent* event, unsigned long wait, IGXBuffer** out, unsigned long* value) override {
    *out = nullptr;
    if (value) *value = 0;
    std::unique_lock<std::mutex> hold(m_mutex);
    auto found = m_keys.find(event);
    if (found == m_keys.end()) return GXE_CONN_UNKNOWN;
    // The reference stays good while the lock is released in the wait: other keys added to a
    // std::map do not move this queue, and ForgetRequest erases from m_keys only.
    std::deque<Reply>& queue = m_replies[found->second];
    auto ready = [&] { return !queue.empty(); };
    // A wait of 1 means no time limit. Other values are milliseconds, so 0 only looks at what is
    // already queued.
    if (wait == 1) m_changed.wait(hold, ready);
    else if (!m_changed.wait_for(hold, std::chrono::milliseconds(wait), ready)) return GXE_CONN_TIMEOUT;
    Reply reply = std::move(queue.front());
    queue.pop_front();
    GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    buffer->Alloc(static_cast<unsigned long>(reply.bytes.size()));
    std::memcpy(buffer->GetAddress(), reply.bytes.data(), reply.bytes.size());
    *out = buffer.detach();
    return reply.first == GXCONN_LAST_REPLY ? GXCONN_S_LAST : GX_OK;
  }
  HRESULT RecvBuffer(unsigned long*, unsigned long*, unsigned long*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateStream(unsigned long, unsigned long, IGXStream**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferWithEvent(unsigned long, unsigned long, unsigned long, unsigned long, IGXBuffer*,
                              IGXEvent**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT ConnBreakDetection(unsigned long) override { return GX_OK; }
  HRESULT ForgetRequest(IGXEvent* event) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    // Counts each call, also one for an event that is unknown or already forgotten.
    ++m_forgotten;
    return m_keys.erase(event) ? GX_OK : GXE_CONN_UNKNOWN;
  }
  HRESULT GetPeerEngine(unsigned long* host, unsigned short* port) override {
    *host = m_engine ? m_host : 0;
    *port = m_engine ? m_port : 0;
    return m_engine ? GX_OK : GXE_NOTAVAILABLE;
  }

 private:
  // Private, so the object cannot live on the stack or be deleted from outside; its life is
  // governed by the reference count.
  ~LoopConn() = default;
  GXBasic m_ref;
  IGXEventMgr* m_events;
  IGXProt* m_main;
  unsigned long m_kind;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  // The key of each request by its event, kept until ForgetRequest even after the last reply was
  // read. Guarded by m_mutex, as is m_replies.
  std::map<IGXEvent*, unsigned long> m_keys;
  std::map<unsigned long, std::deque<Reply>> m_replies;
  unsigned long m_nextKey = 1;
  bool m_silent = false, m_engine = true;
  uint32_t m_host = kLoopback;
  uint16_t m_port = kForwardingPort;
  int m_forgotten = 0;
};

// Hands out the loop connection for the main engine's address only.
class LoopConnMgr final : public IGXConnMgr {
 public:
  explicit LoopConnMgr(LoopConn* conn) : m_conn(GXPtr<LoopConn>::Share(conn)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConnMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  void Unreachable() { m_unreachable = true; }
  unsigned long WithinMs() const { return m_withinMs; }

  HRESULT Shutdown() override { return GX_OK; }
  HRESULT MakeConnAccept(unsigned short, IGXConnAccept**) override { return GXE_NOTAVAILABLE; }
  HRESULT MakeConn(unsigned long address, unsigned short port, IGXConn** out, unsigned short* made) override {
    // Passes a limit of 0, which WithinMs then reports.
    return MakeRequestConnWithin(address, port, 0, out, made);
  }
  HRESULT MakeRequestConnWithin(unsigned long address, unsigned short port, unsigned long withinMs, IGXConn** out,
                                unsigned short* made) override {
    *out = nullptr;
    // Noted before the address is checked, so WithinMs shows the limit of a refused attempt too.
    m_withinMs = withinMs;
    if (m_unreachable || address != kLoopback || port != kMainPort) return GXE_CONN_UNREACHABLE;
    *out = GXPtr<LoopConn>(m_conn).detach();
    if (made) *made = 1;
    return GX_OK;
  }

 private:
  ~LoopConnMgr() = default;
  GXBasic m_ref;
  GXPtr<LoopConn> m_conn;
  // Read and written by every thread that triggers.
  std::atomic<bool> m_unreachable{false};
  std::atomic<unsigned long> m_withinMs{0};
};

}  // namespace aetest
