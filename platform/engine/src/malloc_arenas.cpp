/*
 * Sets the arena limit through mallopt, unless either environment variable names one; without
 * M_ARENA_MAX it changes nothing.
 */
#include "malloc_arenas.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace gx::engine {

void CapMallocArenas() {
  if (std::getenv("MALLOC_ARENA_MAX")) return;
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables && std::strstr(tunables, "arena_max")) return;
#ifdef M_ARENA_MAX
  mallopt(M_ARENA_MAX, kMallocArenaMax);
#endif
}

}  // namespace gx::engine
