/*
 * Looks tcmalloc's release function up once per process, then calls it, or malloc_trim when the
 * lookup found nothing.
 */
#include "free_memory.h"

#include <dlfcn.h>
#include <malloc.h>

namespace gx::engine {

void GiveBackFreeMemory() {
  using Release = void (*)();
  static const Release tcmalloc =
      reinterpret_cast<Release>(::dlsym(RTLD_DEFAULT, "MallocExtension_ReleaseFreeMemory"));
  if (tcmalloc)
    tcmalloc();
  else
    ::malloc_trim(0);
}

}  // namespace gx::engine
