#include "base/pool.h"

#include <new>

namespace tidl {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPlainHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPlainHeap = true;
#else
constexpr bool kPlainHeap = false;
#endif
#else
constexpr bool kPlainHeap = false;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 512;  // larger objects go to the heap
constexpr std::size_t kBlock = 64 * 1024;

struct FreeNode {
  FreeNode* next;
};

// Blocks are never given back: an object made on one thread may be freed
// on another, even after the first has ended.
class Pool {
 public:
  void* Allocate(std::size_t size) {
    std::size_t slot = (size + kGrain - 1) / kGrain;
    if (FreeNode* node = m_free[slot]) {
      m_free[slot] = node->next;
      return node;
    }
    std::size_t bytes = slot * kGrain;
    if (m_left < bytes) {
      m_next = static_cast<char*>(::operator new(kBlock));
      m_left = kBlock;
    }
    void* at = m_next;
    m_next += bytes;
    m_left -= bytes;
    return at;
  }
  void Free(void* pointer, std::size_t size) noexcept {
    std::size_t slot = (size + kGrain - 1) / kGrain;
    auto* node = static_cast<FreeNode*>(pointer);
    node->next = m_free[slot];
    m_free[slot] = node;
  }

 private:
  FreeNode* m_free[kLargest / kGrain + 1] = {};
  char* m_next = nullptr;
  std::size_t m_left = 0;
};

Pool& ThreadPool() {
  thread_local Pool* pool = new Pool;
  return *pool;
}

}  // namespace

void* PoolAllocate(std::size_t size) {
  if (kPlainHeap || size == 0 || size > kLargest) return ::operator new(size);
  return ThreadPool().Allocate(size);
}

void PoolFree(void* pointer, std::size_t size) noexcept {
  if (!pointer) return;
  if (kPlainHeap || size == 0 || size > kLargest) {
    ::operator delete(pointer);
    return;
  }
  ThreadPool().Free(pointer, size);
}

}  // namespace tidl
