/*
 * Passes messages from senders to registered clients. An id is an index into a table of queues,
 * and each message class lists the ids that want it; Deliver walks these lists and queues a copy
 * for each client, and Take removes the oldest message or waits on the queue's event, which
 * Deliver and Close set. A class lock may be held when the table or a queue lock is taken, and the
 * table lock before a queue's, never the reverse. Queues are shared pointers, so one in use
 * outlives its removal.
 */
#include "gms_clients.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gx/gms.h"

namespace gx::gms {

namespace {

// Ends a queue: its messages go (after its lock is given back) and a
// waiting reader is woken to find it closed.
void Close(ClientQueue& queue) {
  GXPtr<IGXEvent> waiter;
  std::deque<QueuedMessage> dropped;
  {
    std::lock_guard<std::mutex> hold(queue.mutex);
    queue.closed = true;
    dropped.swap(queue.messages);
    // Copied under the lock, because the reader clears queue.waiter once it wakes.
    waiter = queue.waiter;
  }
  if (waiter) waiter->Set();
}

}  // namespace

ClientTable::ClientTable() : m_slots(32) {}

std::shared_ptr<ClientQueue> ClientTable::Find(uint32_t id) {
  std::lock_guard<std::mutex> hold(m_tableMutex);
  return id < m_slots.size() ? m_slots[id] : nullptr;
}

bool ClientTable::Register(uint32_t classMask, uint32_t* id) {
  try {
    auto queue = std::make_shared<ClientQueue>();
    queue->classMask = classMask;
    uint32_t slot;
    {
      std::lock_guard<std::mutex> hold(m_tableMutex);
      auto free = std::find(m_slots.begin(), m_slots.end(), nullptr);
      if (free == m_slots.end()) {
        const size_t old = m_slots.size();
        // Doubling keeps the existing ids valid: with 32 slots taken, the table grows to 64 and
        // the new client gets id 32.
        m_slots.resize(old * 2);
        free = m_slots.begin() + static_cast<ptrdiff_t>(old);
      }
      *free = queue;
      slot = static_cast<uint32_t>(free - m_slots.begin());
    }
    // The slot is filled before any class names it, so a sender that reads the new id finds its
    // queue.
    for (uint32_t i = 0; i < kClassCount; ++i) {
      if (!(classMask & (1u << i))) continue;
      std::lock_guard<std::mutex> hold(m_classes[i].mutex);
      m_classes[i].ids.insert(m_classes[i].ids.begin(), slot);
    }
    *id = slot;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void ClientTable::Remove(uint32_t classMask, uint32_t id) {
  for (uint32_t i = 0; i < kClassCount; ++i) {
    if (!(classMask & (1u << i))) continue;
    std::lock_guard<std::mutex> hold(m_classes[i].mutex);
    auto& ids = m_classes[i].ids;
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
  }
  // Declared outside the block so that the queue, and the mutex locked in it, outlive queueHold.
  std::shared_ptr<ClientQueue> gone;
  {
    std::lock_guard<std::mutex> hold(m_tableMutex);
    if (id >= m_slots.size() || !m_slots[id]) return;
    ClientQueue& q = *m_slots[id];
    std::lock_guard<std::mutex> queueHold(q.mutex);
    q.classMask &= ~classMask;
    // The client stays while it has classes left: with mask 3, removing 1 leaves 2, and removing 2
    // then frees the slot.
    if (q.classMask != 0) return;
    gone = std::move(m_slots[id]);
  }
  Close(*gone);
}

void ClientTable::CloseAll() {
  std::vector<std::shared_ptr<ClientQueue>> all;
  {
    std::lock_guard<std::mutex> hold(m_tableMutex);
    // From here no id resolves, while the class lists may still name some; Deliver reports such an
    // id as missing.
    all.swap(m_slots);
  }
  for (ClassList& c : m_classes) {
    std::lock_guard<std::mutex> hold(c.mutex);
    c.ids.clear();
  }
  for (auto& queue : all)
    if (queue) Close(*queue);
}

// A client listed under two classes of the mask gets two copies, and delivered counts both. Copies
// already queued stay when a later one finds no memory.
ClientTable::Delivery ClientTable::Deliver(uint32_t host, uint32_t port, uint32_t classMask, uint32_t type,
                                           const uint8_t* payload, size_t size) {
  Delivery d;
  d.missingId = 0xFFFFFFFF;
  for (uint32_t i = 0; i < kClassCount && !d.noBuffer; ++i) {
    if (!(classMask & (1u << i))) continue;
    std::lock_guard<std::mutex> classHold(m_classes[i].mutex);
    for (uint32_t id : m_classes[i].ids) {
      std::shared_ptr<ClientQueue> queue = Find(id);
      if (!queue) {
        d.missingId = id;
        continue;
      }
      // Each client gets its own buffer, filled before the queue's lock is taken. With size 0 the
      // message is queued with an unallocated buffer.
      GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
      if (!buffer || (size && buffer->Alloc(size) != GX_OK)) {
        d.noBuffer = true;
        // This leaves the id loop, and the outer condition then stops the remaining classes.
        break;
      }
      if (size) std::memcpy(buffer->GetAddress(), payload, size);
      GXPtr<IGXEvent> waiter;
      {
        std::lock_guard<std::mutex> hold(queue->mutex);
        // The queue may have been closed since Find; it then counts as neither delivered nor full.
        if (queue->closed) continue;
        if (queue->messages.size() >= kMaxQueued) {
          ++d.full;
          continue;
        }
        try {
          queue->messages.push_back({host, port, classMask, type, std::move(buffer)});
        } catch (const std::bad_alloc&) {
          d.noBuffer = true;
          break;
        }
        waiter = queue->waiter;
      }
      ++d.delivered;
      if (waiter) waiter->Set();
    }
  }
  return d;
}

// An unknown id and an empty queue both give GX_GMS_EMPTY; the unknown flag tells them apart.
HRESULT ClientTable::Take(uint32_t id, uint32_t flags, IGXEventMgr* eventMgr, QueuedMessage* out, bool* unknown) {
  *unknown = false;
  std::shared_ptr<ClientQueue> queue = Find(id);
  if (!queue) {
    *unknown = true;
    return GX_GMS_EMPTY;
  }
  std::unique_lock<std::mutex> hold(queue->mutex);
  if (!queue->messages.empty()) {
    *out = std::move(queue->messages.front());
    queue->messages.pop_front();
    return GX_OK;
  }
  // Waiting has to be asked for: with neither flag, or with both, the call returns at once.
  if ((flags & GX_GMS_NOWAIT) || !(flags & GX_GMS_WAIT)) return GX_GMS_EMPTY;
  if (queue->waiter) return GXMSG_GMS_SECONDWAITER;
  GXPtr<IGXEvent> event = queue->event;
  if (!event) {
    // The event is made without the lock, so another reader may have begun to wait or stored an
    // event meanwhile; both are checked again after locking.
    hold.unlock();
    if (!eventMgr || eventMgr->CreateEvent(event.put()) != GX_OK || !event) return GXMSG_GMS_NOWAITEVENT;
    hold.lock();
    if (queue->waiter) return GXMSG_GMS_SECONDWAITER;
    if (!queue->event) queue->event = event;
    event = queue->event;
  }
  event->Reset();  // a signal left from a message taken without waiting
  // Set under the same hold as the test below, so a message is either seen by that test or its
  // sender finds the waiter and signals it.
  queue->waiter = event;
  HRESULT result = GX_OK;
  while (queue->messages.empty() && !queue->closed) {
    hold.unlock();
    unsigned long mask = 0;
    const HRESULT waited = event->Get(1, &mask);
    hold.lock();
    // A failed wait takes nothing; a message that arrived meanwhile stays for the next Take.
    if (waited != GX_OK) {
      result = GXMSG_GMS_WAITFAILED;
      break;
    }
  }
  // This lets another reader wait, and must happen on failure too, or later waits would be refused
  // as second waiters.
  queue->waiter.reset();
  if (result != GX_OK) return result;
  if (queue->messages.empty()) return GX_GMS_EMPTY;  // the client was removed meanwhile
  *out = std::move(queue->messages.front());
  queue->messages.pop_front();
  return GX_OK;
}

// The answer holds for the moment of the call; the reader may stop waiting as soon as the lock is
// released.
bool ClientTable::HasWaiter(uint32_t id) {
  std::shared_ptr<ClientQueue> queue = Find(id);
  if (!queue) return false;
  std::lock_guard<std::mutex> hold(queue->mutex);
  return static_cast<bool>(queue->waiter);
}

}  // namespace gx::gms
