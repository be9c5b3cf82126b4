// The engine's cap on glibc malloc arenas.
#pragma once

namespace gx::engine {

// Arenas the engine's allocator may use. glibc's default (eight per core)
// gives nearly every handler thread an arena of its own; each keeps the
// pages its thread has touched, so the resident size grows with the thread
// pool and with fragmentation in every one of them. 16 arenas serve the
// event loops and a handler pool of up to a dozen threads with hardly any
// wait on an arena's lock: against 4, 1.1-1.2 times the requests per second
// under load for about 1 MB more resident (bench/http_bench), while a pool
// grown to 64 threads still shares them.
constexpr int kMallocArenaMax = 16;

// Caps the arenas at kMallocArenaMax unless the environment already chose a
// limit (MALLOC_ARENA_MAX, or arena_max in GLIBC_TUNABLES). Call it before
// any thread is started: an arena once made stays.
void CapMallocArenas();

}  // namespace gx::engine
