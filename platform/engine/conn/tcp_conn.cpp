#include "tcp_conn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "conn_stream.h"
#include "gx/bigendian.h"
#include "gx/connmgr.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/value.h"
#include "socket_options.h"

namespace gx::conn {

namespace {

// Frames up to this size are copied into the send queue when they must wait
// (a writer is at work, answers are held); larger ones wait for the
// writer's place and are written from the caller's bytes.
constexpr size_t kCopyLimit = 64 * 1024;
// Senders wait for the writer while the queue holds this much.
constexpr size_t kQueueLimit = 1024 * 1024;
// A receive thread holds back at most this much before it writes.
constexpr size_t kHoldLimit = 256 * 1024;
// Held answers go out at the latest after this pause.
constexpr auto kHoldPause = std::chrono::milliseconds(1);

}  // namespace

HRESULT GXTcpConn::Open(int fd, std::string peer, std::shared_ptr<ConnEnvironment> env, GXTcpConn** out,
                        std::unique_ptr<FrameSeal> seal, EngineIdentity peerEngine) {
  *out = nullptr;
  GXTcpConn* conn = new (std::nothrow) GXTcpConn(fd, std::move(peer), std::move(env), std::move(seal), peerEngine);
  if (!conn) {
    ::close(fd);
    return GXE_OUTOFMEMORY;
  }
  conn->AddRef();  // the reader thread's
  try {
    std::thread([conn] {
      conn->ReaderMain();
      conn->Release();
    }).detach();
  } catch (...) {
    conn->Break(GXE_CONN_CLOSED);
    conn->Release();
    conn->Release();
    return GXE_OUTOFMEMORY;
  }
  *out = conn;
  return GX_OK;
}

GXTcpConn::GXTcpConn(int fd, std::string peer, std::shared_ptr<ConnEnvironment> env,
                     std::unique_ptr<FrameSeal> seal, EngineIdentity peerEngine)
    : m_fd(fd), m_peer(std::move(peer)), m_env(std::move(env)), m_seal(std::move(seal)), m_peerEngine(peerEngine) {
  sockaddr_in where{};
  socklen_t length = sizeof where;
  if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&where), &length) == 0 && where.sin_family == AF_INET) {
    m_peerAddress = ntohl(where.sin_addr.s_addr);
    m_peerPort = ntohs(where.sin_port);
  }
  GXPtr<IGXObject> object;
  GXPtr<IGXContext> context = m_env->Context();
  if (context && context->GetObject("IID_IGXEventMgr", 0, 0, 0, object.put(), 0) == GX_OK && object)
    m_events = object.as<IGXEventMgr>(IID_IGXEventMgr);
  std::lock_guard<std::mutex> hold(m_env->liveMutex);
  m_env->live.insert(this);
}

GXTcpConn::~GXTcpConn() {
  {
    std::lock_guard<std::mutex> hold(m_env->liveMutex);
    m_env->live.erase(this);
  }
  ::close(m_fd);
}

HRESULT GXTcpConn::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXConn*>(this)},
                       {&IID_IGXObject, static_cast<IGXConn*>(this)},
                       {&IID_IGXConn, static_cast<IGXConn*>(this)},
                       {&IID_IGXConnPeer, static_cast<IGXConnPeer*>(this)}});
}

unsigned long GXTcpConn::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

bool GXTcpConn::Broken() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_broken;
}

size_t GXTcpConn::PendingRequests() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_pending.size();
}

void GXTcpConn::Interrupt() { ::shutdown(m_fd, SHUT_RDWR); }

HRESULT GXTcpConn::Close() {
  WriteQueuedBeforeClose();
  Break(GXE_CONN_CLOSED);
  return GX_OK;
}

void GXTcpConn::WriteQueuedBeforeClose() {
  // Frames a send already took (answers held back for a batch, frames
  // queued behind a writer) go out before an orderly close; a peer that
  // does not read holds it up at most the connect timeout.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::seconds(m_env->connectTimeoutSeconds.load(std::memory_order_relaxed));
  std::unique_lock<std::mutex> out(m_outMutex);
  m_holding.store(false, std::memory_order_relaxed);
  ++m_outWaiters;
  bool free = m_outRoom.wait_until(out, deadline, [this] { return m_outClosed || !m_writing; });
  --m_outWaiters;
  if (!free || m_outClosed || m_out.empty()) return;
  m_writing = true;
  m_outBatch.swap(m_out);
  m_outHeld = false;
  out.unlock();
  iovec piece{m_outBatch.data(), m_outBatch.size()};
  WriteFull(m_fd, &piece, 1, deadline);  // a failure ends in the break that follows anyway
  out.lock();
  m_outBatch.clear();
  m_writing = false;
  if (m_outWaiters) m_outRoom.notify_all();
}

// --- sending -----------------------------------------------------------------

HRESULT GXTcpConn::FrameHeaderOf(uint32_t first, uint32_t type, uint32_t key, const uint8_t* data, size_t length,
                                 uint8_t* header) const {
  if (length > static_cast<size_t>(m_env->maxMessageBytes.load(std::memory_order_relaxed)))
    return GXE_CONN_TOOBIG;
  if (length && !data) return GXE_POINTER;
  EncodeFrameHeader({first, type, key, static_cast<uint32_t>(length)}, header);
  return GX_OK;
}

HRESULT GXTcpConn::WriteFrame(uint32_t first, uint32_t type, uint32_t key, const uint8_t* data,
                              size_t length, bool mayHold) {
  uint8_t header[kFrameHeaderBytes];
  if (HRESULT hr = FrameHeaderOf(first, type, key, data, length, header); hr != GX_OK) return hr;
  std::unique_lock<std::mutex> out(m_outMutex);
  auto waitFor = [&](auto ready) {
    ++m_outWaiters;
    m_outRoom.wait(out, [&] { return m_outClosed || ready(); });
    --m_outWaiters;
  };
  if (length > kCopyLimit) {
    waitFor([this] { return !m_writing; });
    if (m_outClosed) return GXE_CONN_CLOSED;
    return Drain(out, header, data, length);
  }
  if (m_writing && m_out.size() >= kQueueLimit) waitFor([this] { return !m_writing || m_out.size() < kQueueLimit; });
  if (m_outClosed) return GXE_CONN_CLOSED;
  bool wasEmpty = m_out.empty();
  bool holds = mayHold && m_holding && m_holder == std::this_thread::get_id();
  // From the caller's bytes (sealed by the writer outside the lock).
  if (!m_writing && wasEmpty && !holds) return Drain(out, header, data, length);
  if (!Enqueue(header, data, length)) return GXE_OUTOFMEMORY;
  if (m_writing) return GX_OK;  // the writer at work takes it along
  if (holds && m_out.size() < kHoldLimit) {
    // The first answer held since the queue was last written asks for the
    // pause's flush (frames queued for the next write, QueueFrame, may be
    // there before it).
    const bool firstHeld = !std::exchange(m_outHeld, true);
    out.unlock();
    if (firstHeld) {
      std::lock_guard<std::mutex> hold(m_mutex);
      if (!m_flushArmed) m_readerWanted.notify_one();
      m_flushWanted = true;
    }
    return GX_OK;
  }
  return Drain(out, nullptr, nullptr, 0);
}

HRESULT GXTcpConn::QueueFrame(uint32_t first, uint32_t type, uint32_t key, const uint8_t* data, size_t length) {
  if (length > kCopyLimit) return WriteFrame(first, type, key, data, length);
  uint8_t header[kFrameHeaderBytes];
  if (HRESULT hr = FrameHeaderOf(first, type, key, data, length, header); hr != GX_OK) return hr;
  std::unique_lock<std::mutex> out(m_outMutex);
  if (m_outClosed) return GXE_CONN_CLOSED;
  if (!Enqueue(header, data, length)) return GXE_OUTOFMEMORY;
  // A writer at work takes it along; a long queue is not kept waiting.
  if (m_writing || m_out.size() < kHoldLimit) return GX_OK;
  return Drain(out, nullptr, nullptr, 0);
}

bool GXTcpConn::Enqueue(const uint8_t* header, const uint8_t* data, size_t length) {
  const size_t at = m_out.size();
  const size_t tag = m_seal ? kSealTagBytes : 0;
  try {
    m_out.resize(at + kFrameHeaderBytes + length + tag);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::memcpy(m_out.data() + at, header, kFrameHeaderBytes);
  if (!m_seal) {
    if (length) std::memcpy(m_out.data() + at + kFrameHeaderBytes, data, length);
    return true;
  }
  return m_seal->sendQueued.Seal(m_sendCounter++, header, data, length, m_out.data() + at + kFrameHeaderBytes);
}

HRESULT GXTcpConn::WriteSealed(FrameBytes& queued, uint64_t counter, const uint8_t* header,
                               const uint8_t* data, size_t length) {
  FrameCipher& cipher = m_seal->sendOwn;
  if (length <= kCopyLimit) {  // sealed behind the queued frames, all in one write
    const size_t at = queued.size();
    try {
      queued.resize(at + kFrameHeaderBytes + length + kSealTagBytes);
    } catch (const std::bad_alloc&) {
      return GXE_CONN_CLOSED;
    }
    std::memcpy(queued.data() + at, header, kFrameHeaderBytes);
    if (!cipher.Seal(counter, header, data, length, queued.data() + at + kFrameHeaderBytes)) return GXE_CONN_CLOSED;
    iovec piece{queued.data(), queued.size()};
    return WriteFull(m_fd, &piece, 1);
  }
  // A large body goes out in sealed pieces, the tag with the last.
  constexpr size_t kPiece = 64 * 1024;
  if (!cipher.Begin(counter, header)) return GXE_CONN_CLOSED;
  try {
    m_sealScratch.resize(kPiece);
  } catch (const std::bad_alloc&) {
    return GXE_CONN_CLOSED;
  }
  iovec first[2] = {{queued.data(), queued.size()}, {const_cast<uint8_t*>(header), kFrameHeaderBytes}};
  if (HRESULT hr = WriteFull(m_fd, first, 2); hr != GX_OK) return hr;
  uint8_t tag[kSealTagBytes];
  for (size_t done = 0; done < length;) {
    const size_t n = std::min(kPiece, length - done);
    if (!cipher.Update(data + done, n, m_sealScratch.data())) return GXE_CONN_CLOSED;
    done += n;
    const bool last = done == length;
    if (last && !cipher.FinishSeal(tag)) return GXE_CONN_CLOSED;
    iovec pieces[2] = {{m_sealScratch.data(), n}, {tag, last ? kSealTagBytes : 0}};
    if (HRESULT hr = WriteFull(m_fd, pieces, 2); hr != GX_OK) return hr;
  }
  return GX_OK;
}

HRESULT GXTcpConn::Drain(std::unique_lock<std::mutex>& out, const uint8_t* header, const uint8_t* data,
                         size_t length) {
  m_writing = true;
  HRESULT hr = GX_OK;
  // The caller's frame takes its number now, after the frames queued so far.
  const uint64_t counter = header && m_seal ? m_sendCounter++ : 0;
  while (!m_out.empty() || header) {
    m_outBatch.swap(m_out);
    m_outHeld = false;
    out.unlock();
    if (header && m_seal) {
      hr = WriteSealed(m_outBatch, counter, header, data, length);
    } else {
      iovec pieces[3] = {{m_outBatch.data(), m_outBatch.size()},
                         {const_cast<uint8_t*>(header), header ? kFrameHeaderBytes : 0},
                         {const_cast<uint8_t*>(data), length}};
      hr = WriteFull(m_fd, pieces, 3);
    }
    m_writes.fetch_add(1, std::memory_order_relaxed);
    header = nullptr;
    length = 0;
    out.lock();
    m_outBatch.clear();
    if (m_outWaiters) m_outRoom.notify_all();
    if (hr != GX_OK) break;
  }
  m_writing = false;
  if (m_outWaiters) m_outRoom.notify_all();
  if (hr != GX_OK) {
    out.unlock();
    Break(GXE_CONN_CLOSED);
  }
  return hr;
}

void GXTcpConn::FlushQueued(bool stopHolding) {
  std::unique_lock<std::mutex> out(m_outMutex);
  if (stopHolding) m_holding.store(false, std::memory_order_relaxed);
  if (!m_writing && !m_outClosed && !m_out.empty()) Drain(out, nullptr, nullptr, 0);
}

void GXTcpConn::HoldAnswers(Hold how) {
  // Nothing held and no hold to start (every receive that finds no more
  // messages buffered): nothing to do, without the lock.
  if (how != Hold::kStart && !m_holding.load(std::memory_order_relaxed)) return;
  std::unique_lock<std::mutex> out(m_outMutex);
  std::thread::id self = std::this_thread::get_id();
  // A hold ends when another thread receives: the holder has left receiving
  // (its protocol handed receiving off), and its answers need not wait.
  bool other = m_holding && m_holder != self;
  if (how == Hold::kStart) {
    m_holding.store(true, std::memory_order_relaxed);
    m_holder = self;
    if (!other) return;
  } else if (how == Hold::kKeep && !other) {
    return;  // its own hold (if any) goes on
  } else {
    if (!m_holding) return;
    m_holding.store(false, std::memory_order_relaxed);
  }
  if (!m_writing && !m_outClosed && !m_out.empty()) Drain(out, nullptr, nullptr, 0);
}

HRESULT GXTcpConn::Send(unsigned long first, unsigned long type, unsigned long requestKey,
                        const uint8_t* data, unsigned long length, unsigned long) {
  return WriteFrame(static_cast<uint32_t>(first), static_cast<uint32_t>(type),
                    static_cast<uint32_t>(requestKey), data, length);
}

HRESULT GXTcpConn::SendBuffer(unsigned long first, unsigned long type, unsigned long requestKey,
                              IGXBuffer* buffer, unsigned long) {
  if (!buffer) return GXE_POINTER;
  return WriteFrame(static_cast<uint32_t>(first), static_cast<uint32_t>(type),
                    static_cast<uint32_t>(requestKey), buffer->GetAddress(), buffer->GetSize());
}

uint32_t GXTcpConn::NewKeyLocked() {
  // Keys of requests still waiting are skipped when the counter wraps.
  for (;;) {
    uint32_t key = m_nextKey++;
    if (key != 0 && !m_pending.Contains(key)) return key;
  }
}

HRESULT GXTcpConn::StartRequest(uint32_t first, uint32_t type, IGXBuffer* buffer, IGXEvent** event) {
  if (!event) return GXE_POINTER;
  *event = nullptr;
  if (!buffer) return GXE_POINTER;
  GXPtr<IGXEvent> made;
  HRESULT created =
      m_events ? m_events->CreateEvent(made.put()) : GXContextCreateEvent(m_env->Context().get(), made.put());
  if (created != GX_OK) return created;
  auto pending = std::make_shared<Pending>();
  pending->event = made;
  uint32_t key;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_broken) return GXE_CONN_CLOSED;
    key = NewKeyLocked();
    m_pending.Put(key, pending);
    m_keyOfEvent.emplace(made.get(), key);
  }
  Active();
  HRESULT hr = WriteFrame(first, type, key, buffer->GetAddress(), buffer->GetSize(), false);
  if (hr != GX_OK) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_pending.Erase(key);
    m_keyOfEvent.erase(made.get());
    return hr;
  }
  *event = made.detach();
  return GX_OK;
}

HRESULT GXTcpConn::SendBufferRequest(unsigned long type, IGXBuffer* buffer, IGXEvent** event) {
  return StartRequest(GXCONN_ONEWAY, static_cast<uint32_t>(type), buffer, event);
}

HRESULT GXTcpConn::SendBufferWithEvent(unsigned long first, unsigned long type, unsigned long requestKey,
                                       unsigned long reserved, IGXBuffer* buffer, IGXEvent** event) {
  if (!event) return SendBuffer(first, type, requestKey, buffer, reserved);
  return StartRequest(static_cast<uint32_t>(first), static_cast<uint32_t>(type), buffer, event);
}

HRESULT GXTcpConn::SendBufferRequestCallback(unsigned long type, IGXBuffer* buffer,
                                             IGXConnCallback* callback, unsigned long) {
  if (!buffer || !callback) return GXE_POINTER;
  auto pending = std::make_shared<Pending>();
  pending->callback = GXPtr<IGXConnCallback>::Share(callback);
  uint32_t key;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_broken) return GXE_CONN_CLOSED;
    key = NewKeyLocked();
    m_pending.Put(key, pending);
    // The connection's own thread reads for callbacks only while the
    // reader's place is free and nobody waits for it; a thread in that place
    // (or the waiter who takes it next) wakes it when it leaves.
    // A receiver that left the place to GetNextBuffer callers reads again now.
    if (++m_callbacks == 1 && !m_reading) WakeNextReader();
  }
  callback->AddReq();
  Active();
  HRESULT hr = WriteFrame(GXCONN_ONEWAY, static_cast<uint32_t>(type), key, buffer->GetAddress(),
                          buffer->GetSize(), false);
  if (hr != GX_OK) {
    // The caller hears of the failure from the result; Cancel comes only
    // when the break took the request first.
    bool mine;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      mine = m_pending.Erase(key);
      if (mine) --m_callbacks;
    }
    if (mine) callback->RemoveReq();
  }
  return hr;
}

HRESULT GXTcpConn::CreateStream(unsigned long kind, unsigned long requestKey, IGXStream** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (kind != 16) return GXE_NOTAVAILABLE;
  GXConnStream* stream = new (std::nothrow) GXConnStream(this, static_cast<uint32_t>(requestKey));
  if (!stream) return GXE_OUTOFMEMORY;
  *out = stream;
  return GX_OK;
}

HRESULT GXTcpConn::ConnBreakDetection(unsigned long on) {
  // A break is seen by the reader and reported through RecvBuffer (and so
  // to the protocol manager's watchers); these options make a silent peer
  // break the connection within CONN\BreakDetectSeconds.
  // Callers ask for it on every message they take: the socket is set only
  // when the wanted time differs from what it has, so that costs no calls.
  const int seconds = on ? m_env->breakDetectSeconds.load(std::memory_order_relaxed) : 0;
  if (m_breakSeconds.load(std::memory_order_relaxed) == seconds) return GX_OK;
  std::lock_guard<std::mutex> hold(m_breakMutex);
  if (m_breakSeconds.load(std::memory_order_relaxed) == seconds) return GX_OK;
  if (!SetBreakDetection(m_fd, seconds)) {
    m_breakSeconds.store(-1, std::memory_order_relaxed);  // partly set: set it all next time
    return GXE_NOTAVAILABLE;
  }
  m_breakSeconds.store(seconds, std::memory_order_relaxed);
  return GX_OK;
}

// --- receiving ---------------------------------------------------------------

void GXTcpConn::Waiter::Wake() const {
  if (slot)
    slot->signal.Raise(AnswerSignal::kLook);
  else
    cv->notify_one();
}

void GXTcpConn::WakeNextReader() {
  if (m_waiters.empty()) {
    // Without pending callbacks the connection's own thread has nothing to
    // read for: waking it would cost a switch per message for nothing (a
    // break or held answers wake it on their own).
    if (m_callbacks > 0) m_readerWanted.notify_one();
    return;
  }
  // The oldest waiter that would read; receivers that leave the place to
  // GetNextBuffer callers wake on their own when the lead runs out.
  const bool defer = ReceiversDefer(std::chrono::steady_clock::now());
  for (const Waiter& waiter : m_waiters)
    if (waiter.slot || !defer) {
      waiter.Wake();
      return;
    }
}

bool GXTcpConn::ReadOne(std::unique_lock<std::mutex>& hold) {
  // Frames that came with the first one are taken from the read-ahead too,
  // all outside the lock (the read-ahead is the reader's alone), and then
  // delivered under one lock; their waiters are woken together after it.
  // Never more than the queue of unreceived messages has room for.
  size_t room = std::min(kReadBatch, kMaxQueuedMessages - std::min(kMaxQueuedMessages, m_incoming.size()));
  m_reading.store(true, std::memory_order_relaxed);
  hold.unlock();
  // Left unmade: one frame is the usual case.
  struct Read {
    uint8_t header[sizeof(FrameHeader)];
    IGXBuffer* body;  // owned
  } frames[kReadBatch];
  size_t count = 0;
  HRESULT hr;
  do {
    FrameHeader header;
    GXPtr<IGXBuffer> body;
    hr = ReadFrame(&header, &body);
    if (hr != GX_OK) break;
    std::memcpy(frames[count].header, &header, sizeof header);
    frames[count++].body = body.detach();
  } while (count < room && FrameBuffered());
  if (count > 0) Active();
  // Its room is made, and the requests it holds let go, outside the lock.
  AnsweredBatch answered;
  hold.lock();
  m_reading.store(false, std::memory_order_relaxed);
  for (size_t i = 0; i < count; ++i) {
    FrameHeader header;
    std::memcpy(&header, frames[i].header, sizeof header);
    auto body = GXPtr<IGXBuffer>::Adopt(frames[i].body);
    if (!m_broken) Deliver(hold, header, std::move(body), &answered);
  }
  if (hr != GX_OK || answered.size() > 0) {
    hold.unlock();
    // A raised slot is its waiter's again (it may return at once).
    AnswerSignal* slots[kReadBatch];
    size_t raised = 0;
    for (const Answered& answer : answered)
      if (answer.slot) slots[raised++] = &answer.slot->signal;
    AnswerSignal::RaiseAnswers(slots, raised);
    for (const Answered& answer : answered) answer.pending->event->Set();
    answered.clear();
    if (hr != GX_OK) Break(hr == GXE_CONN_TOOBIG ? hr : GXE_CONN_CLOSED);
    hold.lock();
  }
  return !m_broken;
}

template <class Ready>
GXTcpConn::Awaited GXTcpConn::AwaitInput(std::unique_lock<std::mutex>& hold, Waiter self, Ready ready,
                                         const Deadline* deadline) {
  // A thread that leaves the reader's place free wakes the next waiter to take it.
  struct PassOn {
    GXTcpConn* conn;
    ~PassOn() {
      if (conn && !conn->m_reading) conn->WakeNextReader();
    }
  } passOn{this};
  for (;;) {
    if (ready()) {
      // Frames already read ahead are delivered before the reader's place
      // is left, so their waiters need not read them.
      while (!m_reading && !m_broken && m_incoming.size() < kMaxQueuedMessages && FrameBuffered()) ReadOne(hold);
      return Awaited::kReady;
    }
    if (m_broken) return Awaited::kBroken;
    // A full queue of messages waits for its receiver before more is read.
    // A receiver leaves the place to GetNextBuffer callers for a while after
    // one waited (they read their own answers, and what else comes with them).
    // Such a receiver is passed over when the place is given on
    // (WakeNextReader), so on a connection where callers collect answers it
    // never waits longer than the lead at a time.
    bool canRead = !m_reading && m_incoming.size() < kMaxQueuedMessages;
    Deadline deferUntil{};
    if (!self.slot && m_collectedAt != Deadline{}) {
      const auto now = std::chrono::steady_clock::now();
      if (ReceiversDefer(now)) {
        deferUntil = m_collectedAt + kAnswerLead;
        canRead = false;
      } else if (!canRead) {
        deferUntil = now + kAnswerLead;
      }
    }
    if (canRead) {
      if (deadline && m_readStart == m_readEnd) {
        // Holds the reader's place while it waits for a frame to begin, so
        // the wait keeps its bound and nobody reads the frame from under it.
        m_reading.store(true, std::memory_order_relaxed);
        hold.unlock();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        HRESULT begun = left.count() > 0 ? BeginFrame(static_cast<int>(std::min<int64_t>(left.count(), INT_MAX)))
                                         : GXE_CONN_TIMEOUT;
        hold.lock();
        m_reading.store(false, std::memory_order_relaxed);
        if (begun == GXE_CONN_TIMEOUT) {
          // The socket's time-out, kept from an earlier wait, may end this
          // one before its deadline: it goes on until the deadline.
          if (std::chrono::steady_clock::now() + std::chrono::milliseconds(1) < *deadline) continue;
          WakeNextReader();
          return ready() ? Awaited::kReady : Awaited::kTimedOut;
        }
      }
      ReadOne(hold);
      continue;
    }
    m_waiters.push_back(self);
    bool late;
    if (AnswerSlot* slot = self.slot) {
      slot->signal.Reset();
      hold.unlock();
      late = !slot->signal.Wait(deadline);
      if (slot->signal.Value() == AnswerSignal::kAnswer) {
        // The reader took this waiter off the list and handed the answer over.
        passOn.conn = nullptr;
        return Awaited::kHandedOver;
      }
      hold.lock();
      if (slot->handedOver) {  // on its way: the reader raises the slot after unlocking
        hold.unlock();
        slot->signal.WaitForAnswer();
        passOn.conn = nullptr;
        return Awaited::kHandedOver;
      }
    } else if (deferUntil != Deadline{}) {
      // Its deadline (if any) is looked at when it loops.
      m_deferring.fetch_add(1, std::memory_order_relaxed);
      self.cv->wait_until(hold, deadline ? std::min(*deadline, deferUntil) : deferUntil);
      m_deferring.fetch_sub(1, std::memory_order_relaxed);
      late = deadline && std::chrono::steady_clock::now() >= *deadline;
    } else {
      late = deadline && self.cv->wait_until(hold, *deadline) == std::cv_status::timeout;
      if (!deadline) self.cv->wait(hold);
    }
    std::erase(m_waiters, self);
    if (late && !ready() && !m_broken) return Awaited::kTimedOut;
  }
}

HRESULT GXTcpConn::GetNextBuffer(IGXEvent* event, unsigned long wait, IGXBuffer** out,
                                 unsigned long* value) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (value) *value = 0;
  std::unique_lock<std::mutex> hold(m_mutex);
  auto found = m_keyOfEvent.find(event);
  if (found == m_keyOfEvent.end()) return GXE_CONN_UNKNOWN;
  uint32_t key = found->second;
  std::shared_ptr<Pending> pending = *m_pending.Find(key);  // there while its event is known
  if (pending->replies.empty() && !m_broken && !pending->overflowed) {
    if (wait == 0) return GXE_CONN_NOREPLY;
    const auto now = std::chrono::steady_clock::now();
    m_collectedAt = now;  // receivers leave the reader's place to this caller
    Deadline until = now + std::chrono::milliseconds(wait);
    AnswerSlot slot;
    Awaited how = AwaitInput(hold, {nullptr, pending.get(), &slot},
                             [&] { return !pending->replies.empty() || pending->forgotten || pending->overflowed; },
                             wait == 1 ? nullptr : &until);
    if (how == Awaited::kTimedOut) return GXE_CONN_TIMEOUT;
    if (how == Awaited::kHandedOver) {
      // Without the lock: the reader is done with the request's tables.
      Reply reply = std::move(slot.handed);
      *out = reply.buffer.detach();
      if (value) *value = reply.type;
      return reply.first == GXCONN_LAST_REPLY ? GXCONN_S_LAST : GX_OK;
    }
  }
  if (pending->forgotten) return GXE_CONN_UNKNOWN;  // meanwhile; its key may be another request's now
  if (pending->replies.empty()) {  // broken, or its waiter left too many uncollected
    m_pending.Erase(key);
    m_keyOfEvent.erase(event);
    return pending->overflowed ? GXE_CONN_TOOBIG : GXE_CONN_CLOSED;
  }
  Reply reply = std::move(pending->replies.front());
  pending->replies.pop_front();
  --pending->queued;
  pending->queuedBytes -= reply.buffer ? reply.buffer->GetSize() : 0;
  bool last = reply.first == GXCONN_LAST_REPLY;
  if (last) {
    m_pending.Erase(key);
    m_keyOfEvent.erase(event);
  }
  *out = reply.buffer.detach();
  if (value) *value = reply.type;
  return last ? GXCONN_S_LAST : GX_OK;
}

HRESULT GXTcpConn::GetPeerEngine(unsigned long* host, unsigned short* port) {
  if (!host || !port) return GXE_POINTER;
  if (!m_seal) return GXE_NOTAVAILABLE;
  *host = m_peerEngine.address;
  *port = m_peerEngine.port;
  // A tool proved the key but is no engine: nothing it names can be checked.
  return m_peerEngine.IsTool() ? GXE_NOTAVAILABLE : GX_OK;
}

HRESULT GXTcpConn::GetPeer(uint32_t* address, uint16_t* port, bool* keyProven) {
  if (!address || !port || !keyProven) return GXE_POINTER;
  *address = m_peerAddress;
  *port = m_peerPort;
  *keyProven = m_seal != nullptr;
  return GX_OK;
}

HRESULT GXTcpConn::WaitingMessages(unsigned long* count) {
  if (!count) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  *count = static_cast<unsigned long>(m_incoming.size()) + (!m_reading && FrameBuffered() ? 1 : 0);
  return GX_OK;
}

HRESULT GXTcpConn::ForgetRequest(IGXEvent* event) {
  std::shared_ptr<Pending> pending;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    auto found = m_keyOfEvent.find(event);
    if (found == m_keyOfEvent.end()) return GXE_CONN_UNKNOWN;
    pending = std::move(*m_pending.Find(found->second));
    m_pending.Erase(found->second);
    m_keyOfEvent.erase(found);
    pending->forgotten = true;
    // Threads waiting for it look again (their slots are valid only while
    // they are on the list, so under the lock).
    for (const Waiter& waiter : m_waiters)
      if (waiter.pending == pending.get()) waiter.Wake();
  }
  return GX_OK;
}

HRESULT GXTcpConn::RecvBuffer(unsigned long* first, unsigned long* type, unsigned long* requestKey,
                              IGXBuffer** out) {
  if (!first || !type || !requestKey || !out) return GXE_POINTER;
  *out = nullptr;
  std::unique_lock<std::mutex> hold(m_mutex);
  if (m_incoming.empty() && m_holding.load(std::memory_order_relaxed)) {
    // This thread may wait for the socket: answers it held back go first.
    hold.unlock();
    HoldAnswers(Hold::kStop);
    hold.lock();
  }
  std::condition_variable arrived;
  if (AwaitInput(hold, {&arrived, nullptr, nullptr}, [this] { return !m_incoming.empty(); }, nullptr) != Awaited::kReady &&
      m_incoming.empty())
    return GXE_CONN_CLOSED;
  Incoming message = std::move(m_incoming.front());
  m_incoming.pop_front();
  if (m_incoming.size() + 1 == kMaxQueuedMessages) WakeNextReader();
  // More messages buffered: answers are held back for one write; the answer
  // to the last of them joins the batch too, which goes out when the next
  // RecvBuffer finds nothing more to take (or after the pause).
  Hold how = m_callbacks > 0 ? Hold::kStop : !m_incoming.empty() ? Hold::kStart : Hold::kKeep;
  hold.unlock();
  HoldAnswers(how);
  *first = message.first;
  *type = message.type;
  *requestKey = message.key;
  *out = message.buffer.detach();
  return GX_OK;
}

void GXTcpConn::SetRecvTimeout(int ms) {
  timeval limit{ms / 1000, (ms % 1000) * 1000};
  if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0) m_recvTimeoutMs = ms;
}

HRESULT GXTcpConn::BeginFrame(int leftMs) {
  // The wait is bounded by the socket's receive time-out rather than a poll
  // before the read: one system call a wait instead of two. The time-out
  // set last is kept while it ends the wait in time and not much earlier
  // (a caller's waits mostly have one length), so it is seldom set.
  const int64_t kept = m_recvTimeoutMs, left = leftMs;
  if (kept == 0 || kept > left + 1 || kept * 2 < left) SetRecvTimeout(leftMs);
  if (m_recvTimeoutMs == 0) {  // not set: a poll bounds the wait
    pollfd p{m_fd, POLLIN, 0};
    int n = ::poll(&p, 1, leftMs);
    return n == 0 ? GXE_CONN_TIMEOUT : GX_OK;
  }
  ssize_t got;
  do got = ::read(m_fd, m_readAhead.data(), m_readAhead.size());
  while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return GXE_CONN_TIMEOUT;
  if (got <= 0) {
    m_readEnded = true;
    return GX_OK;
  }
  m_readStart = 0;
  m_readEnd = static_cast<size_t>(got);
  return GX_OK;
}

HRESULT GXTcpConn::ReadBytes(uint8_t* data, size_t n) {
  if (m_readEnded) return GXE_CONN_CLOSED;
  while (n > 0) {
    if (m_readStart < m_readEnd) {
      size_t take = std::min(n, m_readEnd - m_readStart);
      std::memcpy(data, m_readAhead.data() + m_readStart, take);
      m_readStart += take;
      data += take;
      n -= take;
      continue;
    }
    if (n >= m_readAhead.size()) {  // a large body goes straight in
      if (m_recvTimeoutMs != 0) SetRecvTimeout(0);
      return ReadFull(m_fd, data, n);
    }
    ssize_t got;
    do got = ::read(m_fd, m_readAhead.data(), m_readAhead.size());
    while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && m_recvTimeoutMs != 0) {
      // A caller's wait left its time-out on the socket: this read waits as
      // long as it takes (within a frame, or a receiver's wait).
      SetRecvTimeout(0);
      continue;
    }
    if (got <= 0) return GXE_CONN_CLOSED;
    m_readStart = 0;
    m_readEnd = static_cast<size_t>(got);
  }
  return GX_OK;
}

HRESULT GXTcpConn::ReadFrame(FrameHeader* header, GXPtr<IGXBuffer>* body) {
  uint8_t bytes[kFrameHeaderBytes];
  if (HRESULT hr = ReadBytes(bytes, sizeof bytes); hr != GX_OK) return hr;
  *header = DecodeFrameHeader(bytes);
  int32_t max = m_env->maxMessageBytes.load(std::memory_order_relaxed);
  if (header->length > static_cast<uint32_t>(max)) {
    m_env->LogBadFrame(m_peer, "a message of " + std::to_string(header->length) + " bytes, over CONN\\MaxMessageBytes");
    return GXE_CONN_TOOBIG;
  }
  *body = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!*body || (*body)->Alloc(header->length) != GX_OK) return GXE_OUTOFMEMORY;
  if (header->length > 0)
    if (HRESULT hr = ReadBytes((*body)->GetAddress(), header->length); hr != GX_OK) return hr;
  return m_seal ? OpenFrame(bytes, body->get(), header->length) : GX_OK;
}

HRESULT GXTcpConn::OpenFrame(const uint8_t* header, IGXBuffer* body, size_t length) {
  uint8_t tag[kSealTagBytes];
  if (HRESULT hr = ReadBytes(tag, sizeof tag); hr != GX_OK) return hr;
  if (m_seal->receive.Open(m_receiveCounter++, header, body->GetAddress(), length, tag)) return GX_OK;
  m_env->LogBadFrame(m_peer, "a frame that does not open: altered, replayed, out of order or not sealed");
  return GXE_CONN_CLOSED;
}

bool GXTcpConn::FrameBuffered() const {
  size_t have = m_readEnd - m_readStart;
  if (have < kFrameHeaderBytes) return false;
  uint32_t length = be::get32(m_readAhead.data() + m_readStart + 12);
  return length > MaxMessageBytes() || have - kFrameHeaderBytes >= length + (m_seal ? kSealTagBytes : 0);
}

void GXTcpConn::ReaderMain() {
  std::unique_lock<std::mutex> hold(m_mutex);
  for (;;) {
    m_readerWanted.wait(hold, [this] {
      return m_broken || m_flushWanted ||
             (!m_reading && m_waiters.empty() && m_callbacks > 0 && m_incoming.size() < kMaxQueuedMessages);
    });
    if (m_broken) return;
    if (m_flushWanted) {
      // Answers held back by a receive thread go out after a pause even
      // when that thread is still busy with a message. While answers keep
      // being held, this thread looks every pause instead of being woken
      // for each batch (an answer held after a write asks again); once a
      // pause passes without one, it waits to be asked.
      // Pending callbacks need this thread as their reader: then nothing
      // is held.
      m_flushArmed = true;
      while (m_flushWanted && !m_broken) {
        m_flushWanted = false;
        m_readerWanted.wait_until(hold, std::chrono::steady_clock::now() + kHoldPause,
                                  [this] { return m_broken || m_callbacks > 0; });
        bool stop = m_callbacks > 0;
        hold.unlock();
        FlushQueued(stop);
        hold.lock();
      }
      m_flushArmed = false;
      continue;
    }
    if (!ReadOne(hold)) return;
    if (!m_waiters.empty()) WakeNextReader();  // it steps back for them
  }
}

bool GXTcpConn::Alive() {
  pollfd p{m_fd, POLLRDHUP, 0};
  if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
    Break(GXE_CONN_CLOSED);
    return false;
  }
  return !Broken();
}

void GXTcpConn::Deliver(std::unique_lock<std::mutex>& hold, const FrameHeader& header, GXPtr<IGXBuffer> body,
                        AnsweredBatch* answered) {
  bool answer = (header.first == GXCONN_LAST_REPLY || header.first == GXCONN_MORE_REPLY) && header.key != 0;
  if (!answer) {
    m_incoming.push_back({header.first, header.type, header.key, std::move(body)});
    for (const Waiter& waiter : m_waiters)  // the receivers among them
      if (waiter.cv) waiter.cv->notify_one();
    return;
  }
  std::shared_ptr<Pending>* found = m_pending.Find(header.key);
  if (!found) return;  // its request has ended
  std::shared_ptr<Pending> pending = *found;
  bool last = header.first == GXCONN_LAST_REPLY;
  if (pending->callback) {
    if (last) {
      m_pending.Erase(header.key);
      --m_callbacks;
    }
    // On the reading thread, in order: the next frame is read only after it.
    m_reading.store(true, std::memory_order_relaxed);
    hold.unlock();
    pending->callback->Execute(body.get(), 0, header.first, header.key, header.type);
    if (last) pending->callback->RemoveReq();
    hold.lock();
    m_reading.store(false, std::memory_order_relaxed);
    return;
  }
  auto waiter = std::find_if(m_waiters.begin(), m_waiters.end(),
                             [&](const Waiter& w) { return w.pending == pending.get(); });
  AnswerSlot* slot = nullptr;
  if (waiter != m_waiters.end() && pending->replies.empty()) {
    // Its waiter sleeps: the answer is handed over whole, and the waiter,
    // raised by the caller after unlocking, returns without the lock.
    slot = waiter->slot;
    slot->handed = {header.first, header.type, std::move(body)};
    slot->handedOver = true;
    m_waiters.erase(waiter);
    if (last) {
      m_keyOfEvent.erase(pending->event.get());
      m_pending.Erase(header.key);
    }
  } else if (pending->overflowed) {
    m_droppedAnswers.fetch_add(1, std::memory_order_relaxed);
    return;
  } else if (pending->queued >= kMaxQueuedAnswers || pending->queuedBytes + body->GetSize() > kMaxQueuedAnswerBytes) {
    // Its waiter does not collect them: the request fails rather than let
    // the peer pile answers up, and its waiter hears so.
    pending->overflowed = true;
    m_droppedAnswers.fetch_add(1, std::memory_order_relaxed);
    m_env->LogBadFrame(m_peer, "more answers to request " + std::to_string(header.key) +
                                   " than its waiter left uncollected; the request fails");
    for (const Waiter& w : m_waiters)
      if (w.pending == pending.get()) w.Wake();
  } else {
    ++pending->queued;
    pending->queuedBytes += body->GetSize();
    pending->replies.push_back({header.first, header.type, std::move(body)});
  }
  answered->push_back({std::move(pending), slot});  // raised and its event set after unlocking
}

void GXTcpConn::Break(HRESULT reason) {
  std::vector<std::shared_ptr<Pending>> lost;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_broken) return;
    m_broken = true;
    m_callbacks = 0;
    // A waiter's request stays: its waiter takes GXE_CONN_CLOSED and removes it.
    m_pending.EraseIf([&](const std::shared_ptr<Pending>& pending) {
      lost.push_back(pending);
      return static_cast<bool>(pending->callback);
    });
    for (const Waiter& waiter : m_waiters) waiter.Wake();
    m_readerWanted.notify_all();
  }
  {
    std::lock_guard<std::mutex> out(m_outMutex);
    m_outClosed = true;
    m_out.clear();
    m_outHeld = false;
    m_outRoom.notify_all();
  }
  ::shutdown(m_fd, SHUT_RDWR);
  for (const std::shared_ptr<Pending>& pending : lost) {
    if (pending->callback) {
      pending->callback->Cancel(reason);
      pending->callback->RemoveReq();
    } else {
      pending->event->Set();
    }
  }
}

}  // namespace gx::conn
