// The thread's association with transactions: its stack (threadTid_*), the
// branches that start, suspend and resume with it, and dynamic registration
// (ax_reg, ax_unreg) for switches with TMREGISTER.
#include <atomic>
#include <utility>

#include "kit.h"
#include "resource_managers.h"
#include "test_control.h"
#include "thread_state.h"
#include "transaction.h"

namespace txkit {
namespace {

// Each thread carries a stack of transaction ids of which only the top entry is associated: a push
// leaves the entry below, a pop associates with it again. Associate and Disassociate choose the
// flags under the transaction's mutex, call the resource managers without it, and take it again to
// record failures. ax_reg and ax_unreg use the same association lists for dynamic switches. A
// transaction's activeThreads follows the `counted` flag of the entries, so a counted entry must
// be left exactly once.
std::atomic<uint64_t> g_nextSerial{1};

// The pointer leads into the branch's list, so it is good only under the transaction's mutex and
// until that list changes.
Assoc* FindAssoc(Branch& b, uint64_t thread) {
  for (size_t i = 0; i < b.assocs.size(); ++i)
    if (b.assocs[i].thread == thread) return &b.assocs[i];
  return nullptr;
}

void DropAssoc(Branch& b, uint64_t thread) {
  for (size_t i = 0; i < b.assocs.size(); ++i)
    if (b.assocs[i].thread == thread) return b.assocs.erase(i);
}

// The branches a call works on outside the lock, with its flags.
using BranchCalls = SmallList<std::pair<unsigned, long>, 4>;

// Associates the thread with `tid`: the branches of statically registered
// resource managers start (TMNOFLAGS), resume (TMRESUME) or join (TMJOIN) on
// it. `counted` tells whether the thread now counts as associated; a
// branch that does not start dooms the transaction.
encina_status_t Associate(ThreadState& self, tran_tid_t tid, bool* counted) {
  *counted = false;
  // Id 0 is a valid entry meaning no transaction: nothing is counted and no branch starts.
  if (tid == 0) return 0;
  TxnPtr t = FindTransaction(tid);
  if (!t) {
    int state = 0, heuristic = 0;
    return FinishedOutcome(tid, &state, &heuristic) ? TRAN_NOT_ACTIVE : TRAN_UNKNOWN_TID;
  }
  BranchCalls starts;
  {
    std::lock_guard lock(t->mutex);
    if (t->resolving || t->finished) return TRAN_NOT_ACTIVE;
    ++t->activeThreads;
    *counted = true;
    for (unsigned i = 0; i < t->branches.size(); ++i) {
      // Dynamic switches get their association from ax_reg instead.
      if (Rm(i).Dynamic()) continue;
      Branch& b = t->branches[i];
      Assoc* a = FindAssoc(b, self.serial);
      if (a && a->active) continue;
      // The first thread on a branch gets TMNOFLAGS. A second thread finds it started but has no
      // association of its own, so it gets TMJOIN. A thread that was suspended here still has an
      // inactive one and gets TMRESUME.
      long flag = !b.started ? TMNOFLAGS : a ? TMRESUME : TMJOIN;
      if (a)
        a->active = true;
      else
        b.assocs.push_back({self.serial, true});
      b.started = true;
      starts.push_back({i, flag});
    }
  }
  bool failed = false;
  for (size_t n = 0; n < starts.size(); ++n) {
    auto [i, flag] = starts[n];
    XID xid;
    MakeXid(*t, i, &xid);
    int rc = XaStart(i, &xid, flag);
    if (rc == XA_OK) continue;
    failed = true;
    std::lock_guard lock(t->mutex);
    Branch& b = t->branches[i];
    DropAssoc(b, self.serial);
    if (flag == TMNOFLAGS)
      b.started = false;  // the branch never began
    else
      b.failed = true;
  }
  if (!failed) return 0;
  TXKIT_TRACE(kTraceThread, "tid %u: a branch did not start on this thread", tid);
  // `counted` stays true after a failed start, so the entry still has to be popped to lower
  // activeThreads.
  Doom(t);
  return TRAN_BRANCH_START_FAILED;
}

// The thread leaves `tid`: its active associations are suspended (ended, for
// a switch with TMNOMIGRATE); the transaction may then resolve here.
void Disassociate(ThreadState& self, tran_tid_t tid) {
  TxnPtr t = FindTransaction(tid);
  if (!t) return;
  BranchCalls ends;
  {
    std::lock_guard lock(t->mutex);
    for (unsigned i = 0; i < t->branches.size(); ++i) {
      Branch& b = t->branches[i];
      Assoc* a = FindAssoc(b, self.serial);
      if (!a || !a->active) continue;
      // Ending with TMSUCCESS drops the association, so a later return joins; a suspended one is
      // kept as inactive, so a later return resumes. Branches registered through ax_reg are
      // handled here too.
      if (Rm(i).NoMigrate()) {
        ends.push_back({i, TMSUCCESS});
        DropAssoc(b, self.serial);
      } else {
        ends.push_back({i, TMSUSPEND | TMMIGRATE});
        a->active = false;
      }
    }
  }
  bool failed = false;
  for (size_t n = 0; n < ends.size(); ++n) {
    auto [i, flag] = ends[n];
    XID xid;
    MakeXid(*t, i, &xid);
    if (XaEnd(i, &xid, flag) == XA_OK) continue;
    failed = true;
    std::lock_guard lock(t->mutex);
    Branch& b = t->branches[i];
    b.failed = true;
    DropAssoc(b, self.serial);
  }
  if (failed) Doom(t);
  {
    std::lock_guard lock(t->mutex);
    // The count falls only after the xa_end calls, so the thread still counts as working in the
    // transaction while its branches are being ended.
    --t->activeThreads;
  }
  MaybeResolve(t);
}

// Pops the top entry and associates the thread again with the one below.
void Pop(ThreadState& self) {
  // The stack must not be empty. The entry is copied because pop_back destroys it before its tid
  // is used.
  ThreadState::Entry top = self.stack.back();
  self.stack.pop_back();
  if (top.counted) Disassociate(self, top.tid);
  if (!self.stack.empty()) {
    ThreadState::Entry& below = self.stack.back();
    Associate(self, below.tid, &below.counted);
  }
}

}  // namespace

// Serials start at 1 and only need to be unique, so relaxed order is enough.
ThreadState::ThreadState() : serial(g_nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

ThreadState::~ThreadState() {
  while (!stack.empty()) Pop(*this);
  // This comes after the loop, because popping still makes xa_end and xa_start calls on this
  // thread.
  CloseThreadRms(*this);
}

ThreadState& Self() {
  thread_local ThreadState self;
  return self;
}

}  // namespace txkit

using namespace txkit;

extern "C" encina_status_t threadTid_Begin(tran_tid_t tid) {
  if (encina_status_t s = TakeInjected("threadTid_Begin")) return s;
  ThreadState& self = Self();
  if (self.stack.size() >= kMaxStackDepth) return TRAN_STACK_TOO_DEEP;
  if (!self.stack.empty()) {
    ThreadState::Entry& top = self.stack.back();
    if (top.counted) Disassociate(self, top.tid);
    // Cleared so that a later Pop does not leave the transaction twice; Associate sets it again
    // when this entry returns to the top.
    top.counted = false;
  }
  self.stack.push_back({tid, false});
  TXKIT_TRACE(kTraceThread, "threadTid_Begin: tid %u, depth %zu", tid, self.stack.size());
  // The entry stays pushed even when this fails, so the caller still owes a threadTid_End; only
  // the depth check and an injected error return without pushing.
  return Associate(self, tid, &self.stack.back().counted);
}

extern "C" encina_status_t threadTid_End(void) {
  if (encina_status_t s = TakeInjected("threadTid_End")) return s;
  ThreadState& self = Self();
  if (self.stack.empty()) return TRAN_NO_TRANSACTION;
  TXKIT_TRACE(kTraceThread, "threadTid_End: tid %u, depth %zu", self.stack.back().tid, self.stack.size());
  Pop(self);
  return 0;
}

extern "C" tran_tid_t threadTid_Lookup(void) {
  ThreadState& self = Self();
  return self.stack.empty() ? 0 : self.stack.back().tid;
}

extern "C" int ax_reg(int rmid, XID* xid, long) {
  if (!xid) return TMER_INVAL;
  int index = RmIndex(rmid);
  if (index < 0 || !Rm(static_cast<unsigned>(index)).Dynamic()) return TMER_INVAL;
  // A formatID of -1 is the null XID. It is set before the lookups, so a TM_OK without a
  // transaction tells the resource manager that its work is outside one.
  xid->formatID = -1;
  xid->gtrid_length = xid->bqual_length = 0;
  ThreadState& self = Self();
  if (self.stack.empty() || !self.stack.back().counted) return TM_OK;
  TxnPtr t = FindTransaction(self.stack.back().tid);
  if (!t) return TM_OK;
  int answer = TM_OK;
  {
    std::lock_guard lock(t->mutex);
    if (t->resolving || t->finished) return TMER_PROTO;
    Branch& b = t->branches[static_cast<unsigned>(index)];
    Assoc* a = FindAssoc(b, self.serial);
    if (a && a->active) return TMER_PROTO;
    if (a) {
      a->active = true;
      answer = TM_RESUME;
    } else {
      b.assocs.push_back({self.serial, true});
      answer = b.started ? TM_JOIN : TM_OK;
      b.started = true;
    }
  }
  MakeXid(*t, static_cast<unsigned>(index), xid);
  TXKIT_TRACE(kTraceXa, "ax_reg rm %d: tid %u, %d", rmid, t->tid, answer);
  return answer;
}

extern "C" int ax_unreg(int rmid, long) {
  int index = RmIndex(rmid);
  if (index < 0 || !Rm(static_cast<unsigned>(index)).Dynamic()) return TMER_INVAL;
  ThreadState& self = Self();
  if (self.stack.empty()) return TM_OK;
  TxnPtr t = FindTransaction(self.stack.back().tid);
  if (!t) return TM_OK;
  std::lock_guard lock(t->mutex);
  // Even a suspended association counts here, and nothing is changed.
  return FindAssoc(t->branches[static_cast<unsigned>(index)], self.serial) ? TMER_PROTO : TM_OK;
}
