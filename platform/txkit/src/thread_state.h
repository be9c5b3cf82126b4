// What the kit keeps per thread: the stack of associated transactions and the
// resource managers opened on the thread. When the thread ends it leaves its
// transactions (their branches are suspended) and then closes what it
// opened, in that order, which one object with one destructor guarantees.
#pragma once

#include <cstdint>
#include <vector>

#include "txkit/tran.h"

namespace txkit {

constexpr size_t kMaxStackDepth = 64;

struct ThreadState {
  ThreadState();
  ~ThreadState();
  ThreadState(const ThreadState&) = delete;
  ThreadState& operator=(const ThreadState&) = delete;

  struct Entry {
    tran_tid_t tid;  // 0 hides the entries below
    bool counted;    // the thread counts among the transaction's associated threads
  };
  uint64_t serial;           // unique for the process's life (thread ids are reused)
  std::vector<Entry> stack;
  uint32_t opened = 0;            // bit i: resource manager i is open on this thread
};

ThreadState& Self();

}  // namespace txkit
