// Elements of the wait queue and their free list. Elements are recycled, so
// queueing and taking a request allocate nothing in the steady state.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/thread.h"
#include "gx/unknown.h"

// One element: a queued object, or a waiting thread (and, once a queued
// object is handed to it, that object too).
struct GXWaitQueueEl {
  GXPtr<IGXObject> object;
  GXPtr<IGXThread> thread;
  GXWaitQueueEl* next = nullptr;
  GXWaitQueueEl* prev = nullptr;
  // Linked in the waiter list. Cleared under the queue's mutex, last of all
  // when an object is handed over: a woken waiter that reads it clear takes
  // the object without the mutex, and may be gone at once.
  std::atomic<bool> waiting{false};
  GXDllLock lock;
};

// A doubly linked list of elements that it does not own.
class GXWaitQueueList {
 public:
  bool empty() const { return m_head == nullptr; }
  GXWaitQueueEl* front() const { return m_head; }
  void push_front(GXWaitQueueEl* el);
  void push_back(GXWaitQueueEl* el);
  GXWaitQueueEl* pop_front();
  void unlink(GXWaitQueueEl* el);

 private:
  GXWaitQueueEl* m_head = nullptr;
  GXWaitQueueEl* m_tail = nullptr;
};

class GXWaitQueueFreeList {
 public:
  // The list keeps a spare while it holds this many or fewer, so it never
  // holds more than one beyond.
  static constexpr size_t kKeepAtMost = 500;

  GXWaitQueueFreeList() = default;
  GXWaitQueueFreeList(const GXWaitQueueFreeList&) = delete;
  GXWaitQueueFreeList& operator=(const GXWaitQueueFreeList&) = delete;
  ~GXWaitQueueFreeList();

  // A cleared spare, or a new element; null when memory runs out.
  GXWaitQueueEl* AllocQueueEl();
  // Releases the element's object and thread (outside the list's mutex: a
  // release may end a request) and keeps or destroys the element.
  void FreeQueueEl(GXWaitQueueEl* el);
  size_t Count() const;

 private:
  mutable std::mutex m_mutex;
  GXWaitQueueEl* m_spares = nullptr;  // linked through next
  size_t m_count = 0;
};
