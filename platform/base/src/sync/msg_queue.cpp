// GXFIFO and GXMsgQueue (gx/msgqueue.h).
#include "gx/msgqueue.h"

#include <new>

// --- GXFIFO -------------------------------------------------------------------

void GXFIFO::Put(GXMsg* message) {
  if (!message) return;
  // The link lives in the message itself, so a message can be on one list at a time; a stale link
  // here would chain foreign messages behind the new tail.
  message->m_next = nullptr;
  if (m_tail)
    m_tail->m_next = message;
  else
    m_head = message;
  m_tail = message;
  ++m_count;
}

GXMsg* GXFIFO::Get() {
  GXMsg* first = m_head;
  if (!first) return nullptr;
  m_head = first->m_next;
  // Taking the last message must also reset the tail, or the next Put would append to a message
  // that has already left.
  if (!m_head) m_tail = nullptr;
  first->m_next = nullptr;
  --m_count;
  return first;
}

// Unlinks by address. With A, B, C held, removing C finds before = B, so B becomes the tail;
// removing a sole message leaves before null, which empties head and tail together.
bool GXFIFO::Remove(GXMsg* message) {
  GXMsg* before = nullptr;
  for (GXMsg* at = m_head; at; before = at, at = at->m_next) {
    if (at != message) continue;
    (before ? before->m_next : m_head) = at->m_next;
    if (m_tail == at) m_tail = before;
    at->m_next = nullptr;
    --m_count;
    return true;
  }
  return false;
}

// Compares addresses and never reads through the argument, so it may be asked about a pointer that
// is already freed.
bool GXFIFO::Holds(const GXMsg* message) const {
  for (const GXMsg* at = m_head; at; at = at->m_next)
    if (at == message) return true;
  return false;
}

// Without ownership the messages are only unlinked, not deleted.
void GXFIFO::Clear() {
  while (GXMsg* message = Get())
    if (Owns()) delete message;
}

// --- GXMsgQueue ---------------------------------------------------------------

// A registered reader: a record on the queue's reader list. One that is
// unregistered while it waits in Get is freed by that Get.
class GXMsgReader final : public GXMsg {
 public:
  // Threads now inside Get with this reader; guarded by the queue's mutex, and the record may not
  // be freed while it is above 0.
  unsigned long waiting = 0;
  bool gone = false;
};

GXMsgQueue::GXMsgQueue(IGXEventMgr*, GXFIFO* messages, GXFIFO* readers)
    : m_messages(messages), m_readers(readers) {}

// The queue owns both lists and the reader records. Close wakes blocked readers but does not wait
// for them, so they must have left Get before destruction starts.
GXMsgQueue::~GXMsgQueue() {
  Close();
  if (m_readers) {
    while (GXMsg* reader = m_readers->Get()) delete reader;
  }
  delete m_messages;
  delete m_readers;
}

HRESULT GXMsgQueue::Open() {
  std::lock_guard<std::mutex> hold(m_mutex);
  // Works once: m_closed is never reset, so a closed queue cannot be opened again.
  if (m_open || m_closed || !m_messages || !m_readers) return GXE_NOTAVAILABLE;
  m_open = true;
  return GX_OK;
}

HRESULT GXMsgQueue::Close() {
  // Takes over the ownership setting of m_messages, so messages the queue does not own are dropped
  // without being deleted.
  GXFIFO dropped(m_messages && m_messages->Owns() ? static_cast<unsigned long>(GXFIFO_OWNS) : 0ul);
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_closed = true;
    if (m_messages)
      while (GXMsg* message = m_messages->Get()) dropped.Put(message);
  }
  m_ready.notify_all();
  return GX_OK;  // `dropped` destroys the messages outside the lock
}

bool GXMsgQueue::Registered(const GXMsgReader* reader) const {
  // The list is asked first: a handle that is not on it may be freed already.
  return reader && m_readers && m_readers->Holds(reader) && !reader->gone;
}

HRESULT GXMsgQueue::RegisterReader(GXMsgReader** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXMsgReader* reader = new (std::nothrow) GXMsgReader;
  if (!reader) return GXE_OUTOFMEMORY;
  std::lock_guard<std::mutex> hold(m_mutex);
  if (!m_readers) {
    delete reader;
    return GXE_NOTAVAILABLE;
  }
  m_readers->Put(reader);
  *out = reader;
  return GX_OK;
}

HRESULT GXMsgQueue::UnregisterReader(GXMsgReader* reader) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!Registered(reader)) return GXE_NOTAVAILABLE;
    // Off the list first, so a second unregister or a new Get with this handle fails in
    // Registered.
    m_readers->Remove(reader);
    if (reader->waiting == 0) {
      delete reader;
      return GX_OK;
    }
    reader->gone = true;
  }
  m_ready.notify_all();
  return GX_OK;
}

HRESULT GXMsgQueue::Put(GXMsg* message) {
  if (!message) return GXE_POINTER;
  bool wake;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_closed) return GXE_QUEUE_CLOSED;
    if (!m_open) return GXE_NOTAVAILABLE;
    m_messages->Put(message);
    // Read under the lock, while the notify comes after it, so the woken thread does not run
    // straight into a held mutex.
    wake = m_waiting > 0;
  }
  if (wake) m_ready.notify_one();
  return GX_OK;
}

HRESULT GXMsgQueue::Get(GXMsgReader* reader, GXMsg** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  std::unique_lock<std::mutex> hold(m_mutex);
  if (!Registered(reader)) return GXE_NOTAVAILABLE;
  ++reader->waiting;
  ++m_waiting;
  while (!m_closed && !reader->gone && m_messages->Count() == 0) m_ready.wait(hold);
  --m_waiting;
  --reader->waiting;
  HRESULT hr = GX_OK;
  // Tested before m_closed, because the last thread out has to free the record even when the queue
  // was closed too. With two threads waiting on one reader, the first leaves waiting at 1 and the
  // second brings it to 0 and deletes.
  if (reader->gone) {
    if (reader->waiting == 0) delete reader;
    hr = GXE_NOTAVAILABLE;
  } else if (m_closed) {
    hr = GXE_QUEUE_CLOSED;
  } else {
    *out = m_messages->Get();
  }
  // Another message may be waiting for another blocked reader (a notify
  // that found this reader already awake is not lost this way).
  const bool more = hr == GX_OK && m_waiting > 0 && m_messages->Count() > 0;
  hold.unlock();
  if (more) m_ready.notify_one();
  return hr;
}

unsigned long GXMsgQueue::Depth() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_messages ? m_messages->Count() : 0;
}
