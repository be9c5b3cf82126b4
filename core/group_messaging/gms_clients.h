// The clients of a group inside this process: a queue per client, and per
// message class (bit i of a class mask) the list of the clients that take
// it. Delivery holds a class's lock, then briefly the table's, then the
// client's queue lock; removal takes the class locks one at a time, then the
// table's.
//
// A queue holds at most kMaxQueued messages; a datagram for a full queue is
// dropped for that client (and counted), so a reader that stops reading
// cannot make the process run out of memory.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "gx/eventmgr.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace gx::gms {

inline constexpr size_t kMaxQueued = 8192;
inline constexpr uint32_t kClassCount = 32;

struct QueuedMessage {
  uint32_t host = 0;
  uint32_t port = 0;
  uint32_t classMask = 0;
  uint32_t type = 0;
  GXPtr<IGXBuffer> buffer;
};

struct ClientQueue {
  std::mutex mutex;
  uint32_t classMask = 0;
  std::deque<QueuedMessage> messages;
  GXPtr<IGXEvent> waiter;  // the event of the reader waiting, if one does
  GXPtr<IGXEvent> event;   // made at the first wait, kept for the next ones
  bool closed = false;     // removed: a waiting reader gives up
};

class ClientTable {
 public:
  ClientTable();

  // A new client of the classes of the mask; false when memory runs out.
  bool Register(uint32_t classMask, uint32_t* id);
  // Takes the client off the classes of the mask; destroys it when it is
  // left with none.
  void Remove(uint32_t classMask, uint32_t id);
  // Ends every client (the group is going): waiting readers are woken.
  void CloseAll();

  // What a delivery met, for the caller to log.
  struct Delivery {
    size_t delivered = 0;
    size_t full = 0;           // clients whose queue was full
    uint32_t missingId = 0;    // a listed client without a queue (0xFFFFFFFF: none)
    bool noBuffer = false;     // a buffer could not be made: delivery stopped
  };
  // One message per class bit of the mask and client of that class.
  Delivery Deliver(uint32_t host, uint32_t port, uint32_t classMask, uint32_t type, const uint8_t* payload,
                   size_t size);

  // Takes the client's oldest message (GetNextBuffer). Results: 0 with
  // *out filled; GX_GMS_EMPTY (nothing queued, or an unknown client:
  // *unknown set); GXMSG_GMS_SECONDWAITER, GXMSG_GMS_NOWAITEVENT and
  // GXMSG_GMS_WAITFAILED as their own codes for the caller to log.
  HRESULT Take(uint32_t id, uint32_t flags, IGXEventMgr* eventMgr, QueuedMessage* out, bool* unknown);
  // Whether a reader waits on the client's queue now.
  bool HasWaiter(uint32_t id);

 private:
  std::shared_ptr<ClientQueue> Find(uint32_t id);

  std::mutex m_tableMutex;
  std::vector<std::shared_ptr<ClientQueue>> m_slots;
  struct ClassList {
    std::mutex mutex;
    std::vector<uint32_t> ids;  // newest first
  };
  ClassList m_classes[kClassCount];
};

}  // namespace gx::gms
