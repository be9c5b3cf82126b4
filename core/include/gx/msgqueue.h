// GXMsgQueue: the base library's message queue between threads, over two
// GXFIFO lists (the queued messages and the registered readers).
//
// Writers Put messages (anything derived from GXMsg); readers register and
// then Get the next message, blocking while the queue is empty. Messages
// come out in the order they were put, each to one reader. Close ends the
// queue: blocked readers wake with GXE_QUEUE_CLOSED, what is still queued is
// destroyed (when the message list owns what it holds), and every later Put
// or Get is refused with that code.
//
//   auto* q = new GXMsgQueue(eventMgr, new GXFIFO(1), new GXFIFO(1));
//   q->Open();
//   GXMsgReader* r; q->RegisterReader(&r);
//   GXMsg* m; while (q->Get(r, &m) == 0) { ...; delete m; }
#pragma once

#include <condition_variable>
#include <mutex>

#include "gx/results.h"
#include "gx/types.h"

struct IGXEventMgr;  // gx/eventmgr.h

// The base of a queued message. A message is on at most one list at a time.
class GXMsg {
 public:
  GXMsg() = default;
  virtual ~GXMsg() = default;
  GXMsg(const GXMsg&) = delete;
  GXMsg& operator=(const GXMsg&) = delete;

 private:
  friend class GXFIFO;
  GXMsg* m_next = nullptr;
};

// GXFIFO flags.
enum : unsigned long {
  GXFIFO_OWNS = 1,  // the list destroys what it still holds when it is cleared or destroyed
};

// A first-in first-out list of messages, linked through the messages
// themselves (Put and Get allocate nothing). Not locked: its owner (the
// queue) locks around it.
class GXFIFO {
 public:
  explicit GXFIFO(unsigned long flags = 0) : m_flags(flags) {}
  ~GXFIFO() { Clear(); }
  GXFIFO(const GXFIFO&) = delete;
  GXFIFO& operator=(const GXFIFO&) = delete;

  // Appends a message that is on no list; null is ignored.
  void Put(GXMsg* message);
  // Takes the first message, null when the list is empty.
  GXMsg* Get();
  // Takes this message out of the list; false when it is not on it.
  bool Remove(GXMsg* message);
  bool Holds(const GXMsg* message) const;
  unsigned long Count() const { return m_count; }
  bool Owns() const { return (m_flags & GXFIFO_OWNS) != 0; }
  // Empties the list, destroying the messages when it owns them.
  void Clear();

 private:
  unsigned long m_flags;
  GXMsg* m_head = nullptr;
  GXMsg* m_tail = nullptr;
  unsigned long m_count = 0;
};

// A registered reader's handle (RegisterReader).
class GXMsgReader;

class GXMsgQueue {
 public:
  // The queue owns both lists and destroys them with itself; `messages`
  // holds what is put, `readers` the registered readers (a GXFIFO(1)). The
  // event manager may be null: the queue's readers wait on the queue itself.
  GXMsgQueue(IGXEventMgr* eventMgr, GXFIFO* messages, GXFIFO* readers);
  // Closes the queue. No thread may still be in Get.
  ~GXMsgQueue();
  GXMsgQueue(const GXMsgQueue&) = delete;
  GXMsgQueue& operator=(const GXMsgQueue&) = delete;

  // 0 the first time: the queue takes messages from then on. Later calls,
  // and a queue made without its lists, GXE_NOTAVAILABLE.
  HRESULT Open();
  // Wakes every blocked reader, destroys what is still queued (when the
  // message list owns it) and refuses what comes after. Safe to repeat; 0.
  HRESULT Close();

  // A new reader's handle, valid until UnregisterReader or the queue's end.
  HRESULT RegisterReader(GXMsgReader** out);
  // Forgets the reader; a Get it is blocked in returns GXE_NOTAVAILABLE.
  // GXE_NOTAVAILABLE for a handle that is not registered.
  HRESULT UnregisterReader(GXMsgReader* reader);

  // Queues the message, which then belongs to the queue (and whoever Gets
  // it). Refused, the message staying the caller's: null GXE_POINTER,
  // before Open GXE_NOTAVAILABLE, after Close GXE_QUEUE_CLOSED.
  HRESULT Put(GXMsg* message);
  // Blocks until a message comes and hands it to the caller (who deletes
  // it). GXE_QUEUE_CLOSED once the queue is closed (queued messages were
  // destroyed by Close), GXE_NOTAVAILABLE for a reader that is not
  // registered or is unregistered while it waits, GXE_POINTER for null.
  HRESULT Get(GXMsgReader* reader, GXMsg** out);

  // The messages queued and not yet taken.
  unsigned long Depth();

 private:
  bool Registered(const GXMsgReader* reader) const;

  std::mutex m_mutex;
  std::condition_variable m_ready;
  GXFIFO* m_messages;
  GXFIFO* m_readers;
  unsigned long m_waiting = 0;  // readers blocked in Get
  bool m_open = false;
  bool m_closed = false;
};
