// A switch that counts the calls the kit makes, per resource manager and
// entry, and passes each to the PostgreSQL switch.
#pragma once

#include <atomic>

#include "pg_xa.h"

namespace counting {

// Counts XA calls by standing in front of the PostgreSQL switch: each counted entry adds one to a
// tally for its rmid and forwards its arguments unchanged, returning the real result. A test
// resets the tallies, drives the kit, then reads which calls each resource manager got. The
// tallies are atomics shared by the whole process.
enum Entry { kOpen, kClose, kStart, kEnd, kRollback, kPrepare, kCommit, kRecover, kForget, kEntries };
constexpr int kMaxRm = 8;

inline std::atomic<int> g_counts[kMaxRm][kEntries];
inline std::atomic<long> g_commitFlags[kMaxRm];  // of the last xa_commit

inline int Count(int rmid, Entry e) { return g_counts[rmid][e].load(); }
// Clears the counts only; g_commitFlags keeps its value until the next commit.
inline void Reset() {
  for (auto& rm : g_counts)
    for (auto& c : rm) c = 0;
}

// Returning 0 lets an entry count and forward in one expression, since adding 0 leaves the result
// as it was.
inline int Add(int rmid, Entry e) {
  if (rmid >= 0 && rmid < kMaxRm) ++g_counts[rmid][e];
  return 0;
}

// One static table serves all callers, so resource managers are told apart by rmid alone.
inline xa_switch_t* Switch() {
  static xa_switch_t sw = {
      "counting PostgreSQL",
      TMNOFLAGS,
      0,
      [](char* i, int r, long f) { return Add(r, kOpen) + pgxa_switch.xa_open_entry(i, r, f); },
      [](char* i, int r, long f) { return Add(r, kClose) + pgxa_switch.xa_close_entry(i, r, f); },
      [](XID* x, int r, long f) { return Add(r, kStart) + pgxa_switch.xa_start_entry(x, r, f); },
      [](XID* x, int r, long f) { return Add(r, kEnd) + pgxa_switch.xa_end_entry(x, r, f); },
      [](XID* x, int r, long f) { return Add(r, kRollback) + pgxa_switch.xa_rollback_entry(x, r, f); },
      [](XID* x, int r, long f) { return Add(r, kPrepare) + pgxa_switch.xa_prepare_entry(x, r, f); },
      [](XID* x, int r, long f) {
        if (r >= 0 && r < kMaxRm) g_commitFlags[r] = f;
        return Add(r, kCommit) + pgxa_switch.xa_commit_entry(x, r, f);
      },
      [](XID* x, long n, int r, long f) { return Add(r, kRecover) + pgxa_switch.xa_recover_entry(x, n, r, f); },
      [](XID* x, int r, long f) { return Add(r, kForget) + pgxa_switch.xa_forget_entry(x, r, f); },
      pgxa_switch.xa_complete_entry,
  };
  return &sw;
}

}  // namespace counting
