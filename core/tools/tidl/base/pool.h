// The compiler's small-object pool: a model holds many small objects (one
// per declaration, decoration set, name), made while a file is read and
// freed together with its unit. Each size class keeps a free list, filled
// from large blocks that stay with the process; it is per thread, so a
// library user with several threads shares nothing. Sanitizer builds use
// the plain heap, so they still see every object's life.
#pragma once

#include <cstddef>

namespace tidl {

// Built with the address sanitizer: objects then come from the plain heap
// and are all deleted, so its leak check sees every one.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif
#else
inline constexpr bool kSanitizerBuild = false;
#endif

void* PoolAllocate(std::size_t size);
void PoolFree(void* pointer, std::size_t size) noexcept;

// Gives a class (and every class deriving from it, when its destructor is
// virtual) the pool's operator new and delete.
#define TIDL_POOLED_CLASS                                                                 \
  static void* operator new(std::size_t size) { return ::tidl::PoolAllocate(size); }      \
  static void operator delete(void* pointer, std::size_t size) noexcept {                 \
    ::tidl::PoolFree(pointer, size);                                                       \
  }

}  // namespace tidl
