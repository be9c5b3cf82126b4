#include "base/pool.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <type_traits>

namespace tidl {

namespace {

constexpr bool kPlainHeap = kSanitizerBuild;

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 512;  // larger objects go to the heap
constexpr std::size_t kBlock = 64 * 1024;
// Blocks are cut from regions of whole huge pages where the system lends
// them: a large model then costs one page fault per 2 MiB instead of one
// per 4 KiB, and far fewer TLB misses while the model is walked.
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
constexpr std::size_t kRegion = kHugePage;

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
    if (m_left < bytes) NewBlock();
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
  void NewBlock() {
    if (m_regionLeft < kBlock) NewRegion();
    if (m_regionLeft >= kBlock) {
      m_next = m_region;
      m_region += kBlock;
      m_regionLeft -= kBlock;
    } else {
      m_next = static_cast<char*>(::operator new(kBlock));
    }
    m_left = kBlock;
  }
  // A region aligned to a huge page; none (and plain blocks from then on)
  // when the system refuses the mapping.
  void NewRegion() {
    if (m_noRegions) return;
    void* at = mmap(nullptr, kRegion + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) {
      m_noRegions = true;
      return;
    }
    auto start = reinterpret_cast<std::uintptr_t>(at);
    std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(at, aligned - start);
    std::uintptr_t end = start + kRegion + kHugePage;
    if (end > aligned + kRegion) munmap(reinterpret_cast<void*>(aligned + kRegion), end - aligned - kRegion);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), kRegion, MADV_HUGEPAGE);
#endif
    m_region = reinterpret_cast<char*>(aligned);
    m_regionLeft = kRegion;
  }

  FreeNode* m_free[kLargest / kGrain + 1] = {};
  char* m_next = nullptr;
  std::size_t m_left = 0;
  char* m_region = nullptr;
  std::size_t m_regionLeft = 0;
  bool m_noRegions = false;
};

// Constant-initialised and trivially destroyed: reaching it costs no guard,
// and a thread's end leaves its blocks where they are.
static_assert(std::is_trivially_destructible_v<Pool>);
constinit thread_local Pool g_pool;

Pool& ThreadPool() { return g_pool; }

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
