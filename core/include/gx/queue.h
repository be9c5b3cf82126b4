// IGXQueue: the wait queue of a request manager. Idle handler threads wait in
// it too; a queued object is handed straight to the newest waiting thread.
#pragma once

#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

// GetHead flags.
constexpr unsigned long GXQUEUE_WAIT = 1;  // block until an object comes or the wait times out

struct IGXQueue : IGXObject {
  // Puts the object in front of the queued ones (or hands it to the newest
  // waiting thread); the queue keeps a reference. 0 or GXE_OUTOFMEMORY.
  virtual HRESULT AddHead(IGXObject* object) = 0;
  // Puts the object behind the queued ones; with a thread waiting, the head
  // goes to that thread. 0 or GXE_OUTOFMEMORY.
  virtual HRESULT AddTail(IGXObject* object) = 0;
  // Takes the head, whose reference passes to the caller. Without
  // GXQUEUE_WAIT an empty queue answers 0 with *out null at once. With it,
  // the calling thread waits; `thread` is its own IGXThread* (0: the queue
  // asks the thread service), since that is the thread a later AddTail wakes.
  // 0 with the object (or with nothing when the thread cannot be had),
  // GXE_REQ_WAITTIMEOUT with nothing when the wait ran out.
  virtual HRESULT GetHead(unsigned long flags, unsigned long thread, IGXObject** out) = 0;
  // Queued objects only, not waiting threads.
  virtual HRESULT Count(unsigned long* out) = 0;
  // Threads waiting in GetHead that no object has been handed to yet: what a
  // manager compares the queued objects with to know whether another thread
  // is needed (a thread just handed an object has not woken up yet to say it
  // no longer waits). A queue that does not keep waiting threads leaves this
  // out: GXE_NOINTERFACE, and the manager counts the waits it was told of.
  virtual HRESULT WaitingCount(unsigned long* out) {
    if (out) *out = 0;
    return GXE_NOINTERFACE;
  }

 protected:
  ~IGXQueue() = default;
};
