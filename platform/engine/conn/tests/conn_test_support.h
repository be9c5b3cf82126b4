// Two connection managers in one process, as two engines would hold them:
// each side has its context (with an event manager and a capturing log),
// its environment and its manager; both share one key unless told not to.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conn_mgr.h"
#include "gx/bigendian.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/iids.h"
#include "gx/value.h"
#include "frame_seal.h"
#include "key_proof.h"

namespace gx::conn::test {

using namespace std::chrono_literals;

// Builds both ends of a connection inside one test process. A Side owns a whole manager, and the
// connections it gets can be fetched through Accepted or from its recorder, which other threads
// may fill while the test polls with WaitFor. A RawPeer takes the connecting end's place where a
// test needs bytes no manager would send. Listen has to run before anything dials, and Prove
// before a RawPeer's frames are sealed and numbered; until then they travel plain.
inline constexpr uint32_t kLoopback = 0x7F000001;

// Equal fills give equal keys: two Sides left at the default 7 can connect, while KeyOf(8) against
// KeyOf(7) fails the proof.
inline std::vector<uint8_t> KeyOf(uint8_t fill) { return std::vector<uint8_t>(32, fill); }

// Polls every 2 ms. The condition runs before the deadline is looked at, so it is tried at least
// once and a late success still counts; it must therefore bear being called many times.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

inline GXPtr<IGXBuffer> BufferOf(const std::string& text) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(text.size());
  // An empty text skips the copy, so nothing relies on the address of a zero-sized buffer.
  if (!text.empty()) std::copy(text.begin(), text.end(), buffer->GetAddress());
  return buffer;
}

inline std::string TextOf(IGXBuffer* buffer) {
  if (!buffer || !buffer->GetAddress()) return "";
  // The size is passed along, so zero bytes inside the buffer survive.
  return std::string(reinterpret_cast<const char*>(buffer->GetAddress()), buffer->GetSize());
}

// Remembers every notice of a manager; keeps the connections handed over.
class NoticeRecorder final : public IGXNotify {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXNotify) {
      *out = this;
      AddRef();
      return GX_OK;
    }
    return GXE_NOINTERFACE;
  }
  unsigned long AddRef() override { return ++m_ref; }
  unsigned long Release() override {
    unsigned long n = --m_ref;
    if (n == 0) delete this;  // a notice may still be on its way when the test ends
    return n;
  }
  HRESULT OnNotify(IGXObject*, unsigned long kind, unsigned long object, unsigned long, unsigned long) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_kinds.push_back(kind);
    // For this kind the integer carries a pointer, and Adopt takes over the reference that came
    // with it. Kind and connection are stored under one lock, so once Count says 3, Conn(2) is
    // there.
    if (kind == GXCONN_NOTIFY_CONN) m_conns.push_back(GXPtr<IGXConn>::Adopt(reinterpret_cast<IGXConn*>(object)));
    return GX_OK;
  }
  size_t Count(unsigned long kind) {
    std::lock_guard<std::mutex> hold(m_mutex);
    return static_cast<size_t>(std::count(m_kinds.begin(), m_kinds.end(), kind));
  }
  GXPtr<IGXConn> Conn(size_t i) {
    std::lock_guard<std::mutex> hold(m_mutex);
    // An index out of range gives an empty pointer. A poller may thus ask for Count - 1 while the
    // count is still 0: the index wraps to a huge value and the poller just tries again.
    return i < m_conns.size() ? m_conns[i] : GXPtr<IGXConn>();
  }

 private:
  std::atomic<unsigned long> m_ref{1};
  std::mutex m_mutex;
  std::vector<unsigned long> m_kinds;
  std::vector<GXPtr<IGXConn>> m_conns;
};

struct Side {
  // A short timeout matters to tests with silent peers, since it bounds both dialling and the
  // proof.
  explicit Side(std::vector<uint8_t> key = KeyOf(7), int timeoutSeconds = 2) {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    env = std::make_shared<ConnEnvironment>();
    env->key = std::move(key);
    env->connectTimeoutSeconds = timeoutSeconds;
    env->proofTimeoutSeconds = timeoutSeconds;
    env->SetContext(context);
    env->log = GXPtr<IGXEventLog>::Share(log.get());
    manager = GXPtr<GXConnMgr>::Adopt(new GXConnMgr(env));
    // Subscribes before the manager listens or dials, so the first connection is already recorded.
    manager->AddNotify(recorder.get(), 0, 0, 0, &noticeCookie);
  }
  // The members outlive this body and then go in reverse order: listener and manager first, then
  // the environment, log, event manager and context they were built on.
  ~Side() {
    manager->DelNotify(noticeCookie);
    manager->Shutdown();
    env->SetContext({});  // as the connection module's last Uninit does
  }

  // Listens on a free port and gives it.
  uint16_t Listen() {
    GXConnAcceptor* made = nullptr;
    GXPtr<IGXConnAccept> l;
    // Port 0 lets the system choose, so tests running side by side do not collide. The number is
    // then read from the concrete acceptor.
    EXPECT_EQ(manager->MakeConnAccept(0, l.put()), GX_OK);
    listener = l;
    made = static_cast<GXConnAcceptor*>(l.get());
    return made ? made->Port() : 0;
  }

  // The next connection the listener accepted.
  GXPtr<IGXConn> Accepted() {
    GXPtr<IGXConn> conn;
    EXPECT_EQ(listener->Accept(conn.put()), GX_OK);
    return conn;
  }

  // Failures are noted with EXPECT because gtest's ASSERT cannot be used in a function that
  // returns a value; callers check the pointer themselves.
  GXPtr<IGXConn> Connect(uint16_t port) {
    GXPtr<IGXConn> conn;
    unsigned short made = 0;
    EXPECT_EQ(manager->MakeConn(kLoopback, port, conn.put(), &made), GX_OK);
    EXPECT_NE(made, 0);
    return conn;
  }

  // Has to stay declared ahead of `notices`, which is bound to the object it holds.
  GXPtr<NoticeRecorder> recorder = GXPtr<NoticeRecorder>::Adopt(new NoticeRecorder());
  NoticeRecorder& notices = *recorder.get();
  unsigned long noticeCookie = 0;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXEventLogCapture> log;
  std::shared_ptr<ConnEnvironment> env;
  GXPtr<GXConnMgr> manager;
  GXPtr<IGXConnAccept> listener;
};

// A connection from A to B's listener, with both of its ends.
struct ConnectedPair {
  ConnectedPair() {
    uint16_t port = b.Listen();
    // Connect returns before Accepted is called on this same thread, so the listener has to finish
    // the handshake without waiting for Accept.
    toB = a.Connect(port);
    fromA = b.Accepted();
  }
  Side a, b;
  // Declared after the sides, so both ends are released before either manager shuts down.
  GXPtr<IGXConn> toB, fromA;
};

// A reply callback that records what reaches it.
class RecordingCallback final : public IGXConnCallback {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXConnCallback) {
      *out = this;
      AddRef();
      return GX_OK;
    }
    return GXE_NOINTERFACE;
  }
  unsigned long AddRef() override { return ++m_ref; }
  unsigned long Release() override {
    unsigned long n = --m_ref;
    if (n == 0) delete this;
    return n;
  }
  HRESULT Execute(IGXBuffer* buffer, unsigned long, unsigned long type, unsigned long, unsigned long) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    // Only the low 16 bits tell the kind of reply; the upper half is ignored. Chunks are joined in
    // order of arrival, and other kinds leave no trace.
    if ((type & 0xFFFF) == GXCONN_MORE_REPLY) m_chunks += TextOf(buffer);
    if ((type & 0xFFFF) == GXCONN_LAST_REPLY) {
      m_final = TextOf(buffer);
      // Counted after the text is stored, so a test that sees Finals() reach 1 finds the text in
      // Final(). A reply ended twice shows as 2.
      ++m_finals;
    }
    return GX_OK;
  }
  HRESULT Cancel(unsigned long) override {
    ++m_cancels;
    return GX_OK;
  }
  long AddReq() override { return ++m_reqs; }
  long GetReq() override { return m_reqs; }
  long RemoveReq() override { return --m_reqs; }

  std::string Chunks() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_chunks;
  }
  std::string Final() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_final;
  }
  int Finals() const { return m_finals; }
  int Cancels() const { return m_cancels; }

 private:
  // Private, so that Release alone can destroy the object and it cannot live on the stack.
  ~RecordingCallback() = default;
  std::atomic<unsigned long> m_ref{1};
  std::atomic<long> m_reqs{0};
  std::atomic<int> m_finals{0};
  std::atomic<int> m_cancels{0};
  std::mutex m_mutex;
  std::string m_chunks;
  std::string m_final;
};

// A socket to the listener, driven by hand; from another loopback address
// when given one.
class RawPeer {
 public:
  explicit RawPeer(uint16_t port, uint32_t from = 0) : m_port(port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding must precede connect to have an effect. The source port stays 0, so the system still
    // picks it.
    if (from != 0) {
      sockaddr_in source{};
      source.sin_family = AF_INET;
      source.sin_addr.s_addr = htonl(from);
      EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source), 0);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopback);
    address.sin_port = htons(port);
    EXPECT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Reads give up after 5 seconds, so a listener that never closes fails the test and does not
    // hang it.
    timeval limit{5, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~RawPeer() { ::close(m_fd); }
  // The destructor closes the descriptor; a copy would close it a second time.
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  int Fd() const { return m_fd; }
  void Write(const std::string& bytes) { ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Plays the connector's side of the key proof with `key`, as `self`;
  // afterwards Frame and ReadFrame seal and open as the listener expects.
  bool Prove(const std::vector<uint8_t>& key, EngineIdentity self = {}, std::chrono::milliseconds within = 5s) {
    // The dialled engine is named by loopback address and port, which the listener's own identity
    // must match. The default `self` is that of a tool, not an engine.
    KeyExchange exchange(key, Role::Connector, self, {kLoopback, m_port});
    if (ProveKey(m_fd, exchange, std::chrono::steady_clock::now() + within) != GX_OK) return false;
    m_seal = FrameSeal::Make(exchange.Keys(), Role::Connector);
    return m_seal != nullptr;
  }
  // True when the listener closed this socket (end of stream).
  bool ClosedByPeer() {
    char byte;
    for (;;) {
      ssize_t n = ::read(m_fd, &byte, 1);
      if (n == 0) return true;
      // Closing with unread input resets a TCP connection, so a reset counts as closed. A read
      // that times out gives false.
      if (n < 0) return errno == ECONNRESET;
    }
  }
  // Every byte the listener sends before it closes (at most `most`).
  std::string ReadToEnd(size_t most = 4096) {
    std::string got;
    char buffer[256];
    while (got.size() < most) {
      ssize_t n = ::read(m_fd, buffer, sizeof buffer);
      // A timeout ends the loop just like a close, so an empty result only says that no bytes
      // came.
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

  bool ReadAll(uint8_t* p, size_t n) {
    while (n) {
      // One read may return part of what was asked for, hence the loop. An early end or a timeout
      // gives false with the buffer partly filled.
      ssize_t got = ::read(m_fd, p, n);
      if (got <= 0) return false;
      p += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  }
  // The next frame's bytes as they come, not opened.
  bool ReadRawFrame(std::string* bytes) {
    uint8_t header[16];
    if (!ReadAll(header, sizeof header)) return false;
    // The length at offset 12 leaves out the tag: a sealed body of 5 takes 5 + kSealTagBytes on
    // the wire. The header is dropped and m_received stays as it was.
    bytes->resize(be::get32(header + 12) + (m_seal ? kSealTagBytes : 0));
    return ReadAll(reinterpret_cast<uint8_t*>(bytes->data()), bytes->size());
  }
  // The next frame's header (the key in `key`) and body, opened.
  bool ReadFrame(uint32_t* key, std::string* body) {
    uint8_t header[16];
    if (!ReadAll(header, sizeof header)) return false;
    *key = be::get32(header + 8);
    // The body is resized to the announced length before it is read, then opened in place.
    body->resize(be::get32(header + 12));
    if (!body->empty() && !ReadAll(reinterpret_cast<uint8_t*>(body->data()), body->size())) return false;
    if (!m_seal) return true;
    uint8_t tag[kSealTagBytes];
    // The number advances only when the whole tag has arrived; Open gets the header too.
    return ReadAll(tag, sizeof tag) &&
           m_seal->receive.Open(m_received++, header, reinterpret_cast<uint8_t*>(body->data()), body->size(), tag);
  }
  // The bytes of this peer's next frame, sealed (counted as sent).
  std::string Frame(uint32_t first, uint32_t type, uint32_t key, const std::string& body) {
    uint8_t header[16];
    // The header stays readable and gives the plain body's size, even when a tag follows.
    EncodeFrameHeader({first, type, key, static_cast<uint32_t>(body.size())}, header);
    std::string frame(reinterpret_cast<char*>(header), sizeof header);
    if (!m_seal) return frame + body;
    std::string sealed(body.size() + kSealTagBytes, '\0');
    // Each sealed frame uses up the next number, so write frames once and in the order they were
    // made, unless a test means to break the sequence.
    EXPECT_TRUE(m_seal->sendQueued.Seal(m_sent++, header, reinterpret_cast<const uint8_t*>(body.data()), body.size(),
                                        reinterpret_cast<uint8_t*>(sealed.data())));
    return frame + sealed;
  }

 private:
  int m_fd = -1;
  uint16_t m_port;
  // Null until Prove succeeds; this is what switches the frame methods from plain to sealed.
  std::unique_ptr<FrameSeal> m_seal;
  // Each direction counts its own frames from 0.
  uint64_t m_sent = 0;
  uint64_t m_received = 0;
};

// Takes the length on trust, so a test can announce more than it sends: 400 goes out as 00 00 01
// 90 even if only "abc" follows. It neither seals nor counts.
inline std::string Header(uint32_t first, uint32_t type, uint32_t key, uint32_t length) {
  uint8_t bytes[16];
  be::put32(bytes, first);
  be::put32(bytes + 4, type);
  be::put32(bytes + 8, key);
  be::put32(bytes + 12, length);
  return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

}  // namespace gx::conn::test
