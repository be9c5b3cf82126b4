// GXRecycled<T>: the memory of a class made and dropped once per request
// (the request, its value lists, its output buffer, its notify clients) is
// kept for the next one in a small list per thread, instead of going back to
// the allocator each time.
//
//   class GXThing final : public IGXThing, public GXRecycled<GXThing> { ... };
//
// Only the memory is kept: every object is constructed afresh on it and
// destroyed before it goes back, so nothing of one object reaches the next.
// A thread keeps at most KeepAtMost blocks of a class (what it frees beyond
// goes back to the allocator), and gives them all back when it ends. A block
// made on one thread may be dropped on another: it joins that thread's list.
// Derived classes of another size, and arrays, use the allocator directly.
#pragma once

#include <cstddef>
#include <new>

// Under the address sanitizer nothing is kept, so that it still sees a use
// of an object after its end.
#if defined(__SANITIZE_ADDRESS__)
#define GX_RECYCLED_KEEPS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GX_RECYCLED_KEEPS 0
#endif
#endif
#ifndef GX_RECYCLED_KEEPS
#define GX_RECYCLED_KEEPS 1
#endif

template <class T, size_t KeepAtMost = 64>
class GXRecycled {
 public:
  static void* operator new(size_t size) {
    if (void* block = Take(size)) return block;
    return ::operator new(size);
  }
  static void* operator new(size_t size, const std::nothrow_t&) noexcept {
    if (void* block = Take(size)) return block;
    return ::operator new(size, std::nothrow);
  }
  static void operator delete(void* block, size_t size) noexcept { Keep(block, size); }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { Keep(block, sizeof(T)); }

  // The blocks this thread keeps for T (for tests).
  static size_t KeptOnThisThread() { return Spares().count; }

 private:
  struct Block {
    Block* next;
  };
  struct List {
    Block* head = nullptr;
    size_t count = 0;
    bool ended = false;  // the thread is ending: what it frees from now on goes back at once
    ~List() {
      ended = true;
      while (Block* block = head) {
        head = block->next;
        ::operator delete(block);
      }
      count = 0;
    }
  };
  static List& Spares() {
    thread_local List list;
    return list;
  }
  static void* Take(size_t size) noexcept {
    if (size != sizeof(T)) return nullptr;
    List& list = Spares();
    Block* block = list.ended ? nullptr : list.head;
    if (!block) return nullptr;
    list.head = block->next;
    --list.count;
    return block;
  }
  static void Keep(void* block, size_t size) noexcept {
    if (!block) return;
    static_assert(sizeof(T) >= sizeof(Block), "a kept block holds its link");
    List& list = Spares();
    if (!GX_RECYCLED_KEEPS || size != sizeof(T) || list.count >= KeepAtMost || list.ended) {
      ::operator delete(block);
      return;
    }
    list.head = new (block) Block{list.head};
    ++list.count;
  }
};
