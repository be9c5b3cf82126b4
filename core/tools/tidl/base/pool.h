// The compiler's small-object pool: a model holds many small objects (one
// per declaration, decoration set, name), made while a file is read and
// freed together with its unit. Each size class keeps a free list, filled
// from large blocks that stay with the process; it is per thread, so a
// library user with several threads shares nothing. Sanitizer builds use
// the plain heap, so they still see every object's life.
#pragma once

#include <cstddef>

namespace tidl {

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
