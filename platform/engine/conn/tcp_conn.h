// GXTcpConn: one engine connection over a TCP socket whose key proof passed.
//
// Whoever needs the next frame reads it: a RecvBuffer caller or a thread
// waiting in GetNextBuffer takes the reader's place when it is free, reads
// one frame and delivers it, so an answer usually reaches its waiter, and a
// message its receiver, without a hand-over between threads. A
// GetNextBuffer caller that finds the place taken sleeps on its own signal
// without the connection's lock; the reader that reads its answer hands it
// over whole (taking the request out of the tables when it was the last
// answer), so the woken thread returns without touching the lock the other
// requesters share. The
// connection's own reader thread reads only while requests with callbacks
// are pending and nobody else is waiting, so their answers and a break
// still arrive. Answers (first word 0xF00D or 0xBEEF with a request key this
// side gave out) go to their request: queued for GetNextBuffer, or handed to
// the request's callback on the reading thread; late answers to a request
// that ended are dropped. Every other message waits for RecvBuffer, in
// order. When the socket fails, or a frame breaks the rules (over
// MaxMessageBytes), the connection breaks: each pending callback gets
// Cancel once, waiters and RecvBuffer get GXE_CONN_CLOSED.
//
// A connection whose key proof passed seals every frame (frame_seal.h): a
// frame that fails to open breaks the connection (logged, at most a few
// times a minute). One made without a seal (tests, tools that prove no key)
// carries frames in clear.
//
// Sends may come from any thread. A sender that finds nobody writing and
// nothing queued becomes the writer and writes its frame from its own
// bytes; frames sent meanwhile go into the send queue whole and the writer
// takes them along with its next writev, so concurrent senders share their
// writes. A receive thread that takes
// a message while more are already buffered holds its answers back (the
// answer to the last of them too) until it would wait for the socket, and
// the batch goes out in one write; the connection's own thread writes held
// answers that wait longer than a millisecond, and another thread that
// receives ends the hold. Nothing is held while requests with callbacks
// are pending (that thread reads for them then). Large frames are written
// from the caller's bytes in their turn. Close writes what the queue holds
// before the connection ends. A reader wakes the waiters of the answers it
// read two to a system call.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "answer_signal.h"
#include "conn_environment.h"
#include "frame.h"
#include "frame_seal.h"
#include "key_proof.h"
#include "gx/basic.h"
#include "gx/conn.h"
#include "gx/eventmgr.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "pending_table.h"

namespace gx::conn {

// Messages waiting for RecvBuffer; the connection's own reader stops reading
// beyond this, so a peer cannot make the queue grow while nobody receives.
inline constexpr size_t kMaxQueuedMessages = 4096;
// Answers to one request that its waiter has not collected, and their bytes:
// beyond either the request fails (GetNextBuffer gives GXE_CONN_TOOBIG once
// the ones kept are taken) and what still comes for it is dropped, counted.
inline constexpr size_t kMaxQueuedAnswers = 1024;
inline constexpr size_t kMaxQueuedAnswerBytes = 64u << 20;
// A reader takes at most this many frames out of the read-ahead at a time.
inline constexpr size_t kReadBatch = 32;
// After a GetNextBuffer caller waited for its answer, the connection's
// receivers (RecvBuffer) leave the reader's place to such callers for this
// long: a caller that reads its own answer needs no second thread woken and
// no hand-over. A receiver waits its turn meanwhile (messages for it that a
// caller reads wake it at once); an answer nobody collects with GetNextBuffer
// is read at the latest when the lead runs out.
inline constexpr auto kAnswerLead = std::chrono::milliseconds(2);

// A queue in a vector: no allocation while it stays empty (most requests'
// answers are handed over or go to a callback), and taking from the front
// moves nothing; the space taken is given back once the queue is empty or
// half of it is taken.
template <class T>
class FrontQueue {
 public:
  bool empty() const { return m_head == m_items.size(); }
  T& front() { return m_items[m_head]; }
  void push_back(T item) { m_items.push_back(std::move(item)); }
  void pop_front() {
    m_items[m_head++] = T{};
    if (m_head == m_items.size()) {
      m_items.clear();
      m_head = 0;
    } else if (m_head >= 16 && m_head * 2 >= m_items.size()) {
      m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(m_head));
      m_head = 0;
    }
  }

 private:
  std::vector<T> m_items;
  size_t m_head = 0;
};

// Bytes of frames on their way out: room grown without being zeroed first,
// since sealing or copying writes every byte of it.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using FrameBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

class GXTcpConn final : public IGXConn, public IGXConnPeer {
 public:
  // Takes over a connected socket whose proof passed and starts its reader;
  // `peerEngine` is the identity the peer proved, `seal` (null: frames in
  // clear) the ciphers of this end. The socket is closed on failure.
  static HRESULT Open(int fd, std::string peer, std::shared_ptr<ConnEnvironment> env, GXTcpConn** out,
                      std::unique_ptr<FrameSeal> seal = nullptr, EngineIdentity peerEngine = {});

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT Close() override;
  HRESULT Send(unsigned long first, unsigned long type, unsigned long requestKey, const uint8_t* data,
               unsigned long length, unsigned long reserved) override;
  HRESULT SendBuffer(unsigned long first, unsigned long type, unsigned long requestKey, IGXBuffer* buffer,
                     unsigned long reserved) override;
  HRESULT SendBufferRequest(unsigned long type, IGXBuffer* buffer, IGXEvent** event) override;
  HRESULT SendBufferRequestCallback(unsigned long type, IGXBuffer* buffer, IGXConnCallback* callback,
                                    unsigned long reserved) override;
  // wait 0: GXE_CONN_NOREPLY when nothing has come; wait 1: blocks until an
  // answer comes; a larger wait blocks at most that many milliseconds
  // (GXE_CONN_TIMEOUT). *value gets the answer's type word.
  HRESULT GetNextBuffer(IGXEvent* event, unsigned long wait, IGXBuffer** out,
                        unsigned long* value) override;
  HRESULT RecvBuffer(unsigned long* first, unsigned long* type, unsigned long* requestKey,
                     IGXBuffer** out) override;
  HRESULT CreateStream(unsigned long kind, unsigned long requestKey, IGXStream** out) override;
  HRESULT SendBufferWithEvent(unsigned long first, unsigned long type, unsigned long requestKey,
                              unsigned long reserved, IGXBuffer* buffer, IGXEvent** event) override;
  HRESULT ConnBreakDetection(unsigned long on) override;
  HRESULT ForgetRequest(IGXEvent* event) override;
  HRESULT WaitingMessages(unsigned long* count) override;
  // GXE_NOTAVAILABLE on a connection that proved no key (a client's).
  HRESULT GetPeerEngine(unsigned long* host, unsigned short* port) override;
  // The socket's peer, and whether it proved the key: every connection that
  // did seals its frames, and only those.
  HRESULT GetPeer(uint32_t* address, uint16_t* port, bool* keyProven) override;

  bool Broken();
  // The peer proved the key (only such connections seal their frames).
  bool Proven() const { return m_seal != nullptr; }
  // Answers dropped so far because their waiter left too many uncollected.
  uint64_t DroppedAnswers() const { return m_droppedAnswers.load(std::memory_order_relaxed); }
  // A connection MakeRequestConn made besides MakeConn's: it is closed
  // after CONN\IdleSeconds without a frame either way and without a request
  // in flight.
  void MarkRequestConn() { m_requestConn.store(true, std::memory_order_relaxed); }
  bool IdleRequestConn(std::chrono::steady_clock::time_point before) const {
    return m_requestConn.load(std::memory_order_relaxed) && RequestsInFlight() == 0 &&
           m_lastActive.load(std::memory_order_relaxed) < before.time_since_epoch().count();
  }
  // Requests sent from this side whose last answer has not come.
  size_t PendingRequests();
  // The same without the connection's lock: a moment's figure.
  size_t RequestsInFlight() const { return m_pending.SizeNow(); }
  // The connection broke, as far as this thread can tell without the lock.
  bool Gone() const { return m_broken.load(std::memory_order_relaxed); }
  // False when the connection broke, or its peer has closed it (seen
  // without reading).
  bool Alive();
  // A thread is in the reader's place: it reads the socket (or will, once
  // the callback it runs returns), so it sees the peer's close as soon as it
  // comes and breaks the connection.
  // A receiver that leaves the place to GetNextBuffer callers counts too: it
  // reads once the lead runs out.
  bool Watched() const {
    return m_reading.load(std::memory_order_relaxed) || m_deferring.load(std::memory_order_relaxed) != 0;
  }
  const std::string& Peer() const { return m_peer; }
  // Makes the reader see the end of the socket (used by Shutdown under the
  // live-set lock, where nothing may call back).
  void Interrupt();
  size_t MaxMessageBytes() const {
    return static_cast<size_t>(m_env->maxMessageBytes.load(std::memory_order_relaxed));
  }
  // One frame; the body may be empty. A request (`mayHold` false) is never
  // held back with a receive thread's answers.
  HRESULT WriteFrame(uint32_t first, uint32_t type, uint32_t key, const uint8_t* data, size_t length,
                     bool mayHold = true);
  // The same frame put in the send queue without a write of its own: the
  // connection's next write takes it along (a large frame, or a queue of
  // kHoldLimit, is written now). WriteQueued writes what waits.
  HRESULT QueueFrame(uint32_t first, uint32_t type, uint32_t key, const uint8_t* data, size_t length);
  void WriteQueued() { FlushQueued(false); }
  // Writes made so far (one a batch of frames; tests).
  uint64_t Writes() const { return m_writes.load(std::memory_order_relaxed); }

 private:
  struct Reply {
    uint32_t first;
    uint32_t type;
    GXPtr<IGXBuffer> buffer;
  };
  struct Pending {
    bool forgotten = false;           // ForgetRequest took it from the table
    bool overflowed = false;          // more answers came than a waiter may leave uncollected
    GXPtr<IGXEvent> event;            // answers collected with GetNextBuffer
    GXPtr<IGXConnCallback> callback;  // or handed to the callback
    FrontQueue<Reply> replies;
    size_t queued = 0;                // answers in `replies`, and their bytes
    size_t queuedBytes = 0;
  };
  // Where a GetNextBuffer caller sleeping on its answer (on its own stack)
  // gets it from the reader.
  struct AnswerSlot {
    AnswerSignal signal;
    bool handedOver = false;  // under m_mutex; `handed` is the caller's once raised
    Reply handed;
  };
  // A thread waiting for input: a RecvBuffer caller on its condition
  // variable, or a GetNextBuffer caller of `pending` on its slot.
  struct Waiter {
    std::condition_variable* cv;
    Pending* pending;
    AnswerSlot* slot;
    bool operator==(const Waiter&) const = default;
    void Wake() const;
  };
  // An answer a reader delivered; the slot it was handed to (if any) is
  // raised after the reader unlocks.
  struct Answered {
    std::shared_ptr<Pending> pending;
    AnswerSlot* slot = nullptr;
  };
  // The answers of one read (one at most for each frame), kept on the
  // reader's stack; made only as they come (most reads bring none).
  class AnsweredBatch {
   public:
    AnsweredBatch() = default;
    AnsweredBatch(const AnsweredBatch&) = delete;
    AnsweredBatch& operator=(const AnsweredBatch&) = delete;
    ~AnsweredBatch() { clear(); }
    void push_back(Answered answer) { new (Items() + m_count++) Answered(std::move(answer)); }
    void clear() {
      for (size_t i = 0; i < m_count; ++i) Items()[i].~Answered();
      m_count = 0;
    }
    size_t size() const { return m_count; }
    const Answered* begin() { return Items(); }
    const Answered* end() { return Items() + m_count; }

   private:
    Answered* Items() { return std::launder(reinterpret_cast<Answered*>(m_storage)); }
    alignas(Answered) unsigned char m_storage[sizeof(Answered) * kReadBatch];
    size_t m_count = 0;
  };
  // How AwaitInput ended.
  enum class Awaited { kReady, kBroken, kTimedOut, kHandedOver };
  struct Incoming {
    uint32_t first;
    uint32_t type;
    uint32_t key;
    GXPtr<IGXBuffer> buffer;
  };

  GXTcpConn(int fd, std::string peer, std::shared_ptr<ConnEnvironment> env, std::unique_ptr<FrameSeal> seal,
            EngineIdentity peerEngine);
  ~GXTcpConn();
  void ReaderMain();
  HRESULT ReadFrame(FrameHeader* header, GXPtr<IGXBuffer>* body);
  // n bytes from the socket through the read-ahead buffer, so that frames
  // which arrived together cost one read.
  HRESULT ReadBytes(uint8_t* data, size_t n);
  // In the reader's place with the read-ahead empty: what comes within
  // `leftMs` (at least 1) goes into the read-ahead, with one read.
  // GXE_CONN_TIMEOUT when nothing came; GX_OK else (an end of the socket is
  // then seen by the next ReadBytes).
  HRESULT BeginFrame(int leftMs);
  void SetRecvTimeout(int ms);
  // Reads one frame in the reader's place and delivers it with the frames
  // read ahead with it; called and returning with `hold` locked. False when
  // the connection broke.
  bool ReadOne(std::unique_lock<std::mutex>& hold);
  // Hands the frame on; an answer to a GetNextBuffer request goes into
  // `answered`.
  void Deliver(std::unique_lock<std::mutex>& hold, const FrameHeader& header, GXPtr<IGXBuffer> body,
               AnsweredBatch* answered);
  // Waits as `self` until `ready`, reading frames whenever the reader's
  // place is free. Returns with `hold` locked, except for kHandedOver: the
  // reader handed the answer to self.slot, and the lock is not held.
  template <class Ready>
  Awaited AwaitInput(std::unique_lock<std::mutex>& hold, Waiter self, Ready ready, const Deadline* deadline);
  void WakeNextReader();
  // Receivers leave the reader's place to GetNextBuffer callers now (under m_mutex).
  bool ReceiversDefer(std::chrono::steady_clock::time_point now) const {
    return m_callbacks == 0 && now < m_collectedAt + kAnswerLead;
  }
  // A whole frame waits in the read-ahead (in the reader's place, or with
  // m_mutex while nobody reads).
  bool FrameBuffered() const;
  // Writes what the queue holds, and then the frame given (if any), as the
  // writer; called with m_outMutex held and nobody writing.
  HRESULT Drain(std::unique_lock<std::mutex>& out, const uint8_t* header, const uint8_t* data, size_t length);
  // The header of a frame to send, or why it cannot be sent.
  HRESULT FrameHeaderOf(uint32_t first, uint32_t type, uint32_t key, const uint8_t* data, size_t length,
                        uint8_t* header) const;
  // Appends one frame to the send queue (sealed when the connection seals),
  // under m_outMutex; false when memory runs out.
  bool Enqueue(const uint8_t* header, const uint8_t* data, size_t length);
  // The writer's own frame, numbered `counter`, sealed outside the lock and
  // written after `queued` (the frames the queue held before it).
  HRESULT WriteSealed(FrameBytes& queued, uint64_t counter, const uint8_t* header, const uint8_t* data,
                      size_t length);
  // The frame's sealed body and tag: opened in place, or the connection is
  // broken (GXE_CONN_CLOSED, logged).
  HRESULT OpenFrame(const uint8_t* header, IGXBuffer* body, size_t length);
  // Writes the queue unless a writer is at it (and ends the holding back
  // when told).
  void FlushQueued(bool stopHolding);
  // The calling receive thread holds its answers back (more messages are
  // buffered), keeps doing so, or stops and lets held answers go.
  enum class Hold { kStart, kKeep, kStop };
  void HoldAnswers(Hold how);
  void Break(HRESULT reason);
  void WriteQueuedBeforeClose();
  HRESULT StartRequest(uint32_t first, uint32_t type, IGXBuffer* buffer, IGXEvent** event);
  uint32_t NewKeyLocked();

  GXBasic m_ref;
  GXDllLock m_lock;
  const int m_fd;
  const std::string m_peer;
  const std::shared_ptr<ConnEnvironment> m_env;
  const std::unique_ptr<FrameSeal> m_seal;  // null: frames in clear
  const EngineIdentity m_peerEngine;
  uint32_t m_peerAddress = 0;  // the socket's peer, host order
  uint16_t m_peerPort = 0;

  GXPtr<IGXEventMgr> m_events;  // for request events, found once

  std::mutex m_outMutex;              // the send queue below
  std::condition_variable m_outRoom;  // senders waiting for room or for the writer's place
  FrameBytes m_out;                   // whole frames waiting for the writer
  FrameBytes m_outBatch;              // what the writer writes now (keeps its room)
  bool m_writing = false;             // a sender is the writer
  bool m_outClosed = false;           // the connection broke: nothing more is written
  bool m_outHeld = false;             // the queue holds an answer held back (see WriteFrame)
  size_t m_outWaiters = 0;
  uint64_t m_sendCounter = 0;         // frames sealed so far, in the order they go out
  FrameBytes m_sealScratch;           // the writer's: a large frame's pieces, sealed
  std::atomic<uint64_t> m_writes{0};
  // m_holder holds its answers back (set under m_outMutex; HoldAnswers
  // looks without it first).
  std::atomic<bool> m_holding{false};
  std::thread::id m_holder;

  std::mutex m_mutex;  // everything below
  std::atomic<bool> m_broken{false};  // set under m_mutex; Gone reads it without
  uint32_t m_nextKey = 1;
  PendingTable<std::shared_ptr<Pending>> m_pending;  // by request key
  std::unordered_map<IGXEvent*, uint32_t> m_keyOfEvent;
  std::deque<Incoming> m_incoming;
  // A thread is in the reader's place (set under m_mutex; Watched reads it without).
  std::atomic<bool> m_reading{false};
  // Receivers waiting while GetNextBuffer callers read (changed under m_mutex).
  std::atomic<unsigned> m_deferring{0};
  // When a GetNextBuffer caller last began to wait for its answer.
  std::chrono::steady_clock::time_point m_collectedAt;
  // Read ahead from the socket; used only by the thread in the reader's place.
  std::vector<uint8_t> m_readAhead = std::vector<uint8_t>(64 * 1024);
  size_t m_readStart = 0;
  size_t m_readEnd = 0;
  // The socket's receive time-out as last set (0: none), and whether a read
  // found its end; both the reader's alone, like the read-ahead.
  int m_recvTimeoutMs = 0;
  bool m_readEnded = false;
  uint64_t m_receiveCounter = 0;  // frames opened so far (the reader's alone)
  std::atomic<uint64_t> m_droppedAnswers{0};
  std::atomic<bool> m_requestConn{false};
  // The break-detection time the socket has (0: a new socket's, off; -1:
  // unknown after a refused option), and the lock of its changes.
  std::atomic<int> m_breakSeconds{0};
  std::mutex m_breakMutex;
  // The steady clock's count when a request was last sent or a frame read.
  std::atomic<std::chrono::steady_clock::rep> m_lastActive{std::chrono::steady_clock::now().time_since_epoch().count()};
  void Active() {
    m_lastActive.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
  }
  std::vector<Waiter> m_waiters;                   // threads waiting for input, oldest first
  size_t m_callbacks = 0;                          // pending requests with callbacks
  std::condition_variable m_readerWanted;          // the connection's own thread
  bool m_flushWanted = false;  // held answers wait: the connection's thread writes them after a pause
  bool m_flushArmed = false;   // it is pausing for that
};

}  // namespace gx::conn
