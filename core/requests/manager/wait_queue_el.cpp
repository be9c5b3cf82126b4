// Element lists of the wait queue and the free list of spare elements.
#include "wait_queue_el.h"

#include <new>

// The element must be in no list: its old links are overwritten, not mended.
void GXWaitQueueList::push_front(GXWaitQueueEl* el) {
  el->prev = nullptr;
  el->next = m_head;
  if (m_head) m_head->prev = el; else m_tail = el;
  m_head = el;
}

void GXWaitQueueList::push_back(GXWaitQueueEl* el) {
  el->next = nullptr;
  el->prev = m_tail;
  if (m_tail) m_tail->next = el; else m_head = el;
  m_tail = el;
}

GXWaitQueueEl* GXWaitQueueList::pop_front() {
  GXWaitQueueEl* el = m_head;
  if (el) unlink(el);
  return el;
}

// The element must be in this list. One with both links null counts as the sole element, so
// unlinking a stray one would empty the list; that is why GetHead checks `waiting` first.
void GXWaitQueueList::unlink(GXWaitQueueEl* el) {
  if (el->prev) el->prev->next = el->next; else m_head = el->next;
  if (el->next) el->next->prev = el->prev; else m_tail = el->prev;
  el->next = el->prev = nullptr;
}

GXWaitQueueFreeList::~GXWaitQueueFreeList() {
  while (GXWaitQueueEl* el = m_spares) {
    m_spares = el->next;
    delete el;
  }
}

GXWaitQueueEl* GXWaitQueueFreeList::AllocQueueEl() {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (GXWaitQueueEl* el = m_spares) {
      m_spares = el->next;
      --m_count;
      // The one field left to clear: FreeQueueEl reset the others before keeping the element.
      el->next = nullptr;
      return el;
    }
  }
  return new (std::nothrow) GXWaitQueueEl();
}

void GXWaitQueueFreeList::FreeQueueEl(GXWaitQueueEl* el) {
  if (!el) return;
  el->object.reset();
  el->thread.reset();
  el->prev = nullptr;
  el->waiting.store(false, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    // Tested before the count rises: at 500 one more is kept, giving 501, and at 501 the element
    // is deleted.
    if (m_count <= kKeepAtMost) {
      el->next = m_spares;
      m_spares = el;
      ++m_count;
      return;
    }
  }
  delete el;
}

size_t GXWaitQueueFreeList::Count() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_count;
}
