// RequestQ: a pool's queue of waiting requesters, first in first out.
//
// A requester queues and leaves itself under the list mutex alone, so that
// it never waits for a return that walks the queue under the queue lock.
// The walk's cursor is kept under the list mutex too: when the agent it
// would give next leaves, it moves on to that agent's successor.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "gx/objpool.h"
#include "pool_internal.h"
#include "resource_lock.h"

class RequestQ final : public IGXPoolQueue {
 public:
  // `owner` is the object the queue lives in: references go to it.
  RequestQ(IGXObject* owner, IGXModuleThread* threads);
  ~RequestQ();

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_owner->AddRef(); }
  unsigned long Release() override { return m_owner->Release(); }

  HRESULT QueLockQ() override;
  HRESULT QueNext(IGXPoolAgent** out) override;
  HRESULT QueReset() override;
  HRESULT QueUnlockQ() override;

  // The agent at the tail, and out of the queue again (nothing when it is
  // not queued).
  void Enqueue(ReqAgent* agent);
  void Dequeue(ReqAgent* agent);
  // How many wait. A return that reads 0 wakes nobody: a requester counts
  // itself in before its last look at the pool.
  size_t Count() const { return m_count.load(std::memory_order_seq_cst); }
  // The agent at the head, counted, or null.
  ReqAgent* Head() const;

 private:
  IGXObject* const m_owner;
  ResourceLock m_lock;

  mutable std::mutex m_listMutex;  // the links, the count and the cursor
  ReqAgent* m_head = nullptr;
  ReqAgent* m_tail = nullptr;
  std::atomic<size_t> m_count{0};
  ReqAgent* m_cursorNext = nullptr;  // the agent QueNext gives next
  unsigned long m_cursorChanges = 0;
};
