// The engine's cap on glibc malloc arenas.
#pragma once

namespace gx::engine {

// Arenas the engine's allocator may use. glibc's default (eight per core)
// gives nearly every handler thread an arena of its own; each keeps the
// pages its thread has touched, so the resident size grows with the thread
// pool and with fragmentation in every one of them. The per-thread caches
// in front of the arenas take most small allocations, so a few arenas serve
// the handler threads without measurable loss of throughput
// (bench/http_bench).
constexpr int kMallocArenaMax = 4;

// Caps the arenas at kMallocArenaMax unless the environment already chose a
// limit (MALLOC_ARENA_MAX, or arena_max in GLIBC_TUNABLES). Call it before
// any thread is started: an arena once made stays.
void CapMallocArenas();

}  // namespace gx::engine
