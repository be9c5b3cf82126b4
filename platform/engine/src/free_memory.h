// Giving the allocator's free memory back to the system.
#pragma once

#include <cstddef>

namespace gx::engine {

// A request this large (its body) leaves enough free memory behind that it
// is given back once the request ends: the allocator would keep it for the
// process otherwise (tcmalloc's page heap, glibc's arenas).
constexpr size_t kGiveBackAfterBytes = 16u << 20;

// Gives back what the allocator holds free: through tcmalloc when the engine
// runs on it (looked up at run time), else through glibc's malloc_trim.
void GiveBackFreeMemory();

}  // namespace gx::engine
