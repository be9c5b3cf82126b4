// Commit and rollback. One branch commits in one phase; more are prepared
// (read-only ones drop out) and, when every one votes yes, committed; any no
// or failure rolls every branch back. Phase-2 calls that a resource manager
// cannot take now (XAER_RMFAIL, XA_RETRY) are retried from tran_Alarm until
// they are done; the transaction finishes after the last.
#include "resolution.h"

#include <algorithm>
#include <vector>

#include "comm_message.h"
#include "comm_service.h"
#include "kit.h"
#include "recovery.h"
#include "storage.h"
#include "small_list.h"
#include "resource_managers.h"
#include "test_control.h"

namespace txkit {
namespace {

constexpr unsigned long kFirstRetryUsec = 1000000;
constexpr unsigned long kLastRetryUsec = 60000000;

struct Retries {
  std::mutex mutex;
  std::vector<TxnPtr> waiting;
  unsigned long nextUsec = kFirstRetryUsec;
};

Retries& TheRetries() {
  static Retries* retries = new Retries;  // never destroyed
  return *retries;
}

bool IsRollbackCode(int rc) { return rc >= XA_RBBASE && rc <= XA_RBEND; }
bool IsHeuristic(int rc) { return rc >= XA_HEURMIX && rc <= XA_HEURHAZ; }
bool IsTransient(int rc) { return rc == XAER_RMFAIL || rc == XA_RETRY; }

// The heuristic bits of a branch's report, given the decision.
int HeuristicBits(int rc, bool commit) {
  switch (rc) {
    case XA_HEURCOM: return TRAN_HEURISTIC_COMMIT | (commit ? 0 : TRAN_HEURISTIC_MIXED);
    case XA_HEURRB: return TRAN_HEURISTIC_ROLLBACK | (commit ? TRAN_HEURISTIC_MIXED : 0);
    case XA_HEURMIX: return TRAN_HEURISTIC_MIXED;
    default: return TRAN_HEURISTIC_HAZARD;
  }
}

void SetState(Transaction& t, int state) {
  std::lock_guard lock(t.mutex);
  t.state = state;
}

void SetOutcome(Transaction& t, unsigned i, Outcome outcome, int heuristic = 0) {
  std::lock_guard lock(t.mutex);
  t.branches[i].outcome = outcome;
  t.heuristic |= heuristic;
}

bool Aborting(Transaction& t) {
  std::lock_guard lock(t.mutex);
  return t.abortRequested;
}

using BranchList = SmallList<unsigned, TMXA_MAX_RMS>;

// Branches in an outcome of the list, with a started branch.
BranchList Branches(Transaction& t, std::initializer_list<Outcome> outcomes) {
  BranchList found;
  std::lock_guard lock(t.mutex);
  for (unsigned i = 0; i < t.branches.size(); ++i) {
    const Branch& b = t.branches[i];
    if (b.started && std::find(outcomes.begin(), outcomes.end(), b.outcome) != outcomes.end()) found.push_back(i);
  }
  return found;
}

// Ends every association (all are suspended by now: no thread is in the
// transaction). False when one cannot end with success.
bool EndAssociations(Transaction& t, long flag) {
  SmallList<unsigned, TMXA_MAX_RMS> ends;
  {
    std::lock_guard lock(t.mutex);
    for (unsigned i = 0; i < t.branches.size(); ++i) {
      Branch& b = t.branches[i];
      for (size_t n = 0; n < b.assocs.size(); ++n) ends.push_back(i);
      b.assocs.clear();
    }
  }
  bool ok = true;
  for (size_t n = 0; n < ends.size(); ++n) {
    const unsigned i = ends[n];
    XID xid;
    MakeXid(t, i, &xid);
    int rc = XaEnd(i, &xid, flag);
    if (rc == XA_OK) continue;
    ok = false;
    if (rc == XAER_NOTA) SetOutcome(t, i, Outcome::kGone);
  }
  return ok;
}

enum class Voted { kAbort, kCommit, kInDoubt };

// Phase 1, or the one-phase commit. A transaction with subordinates sends
// them PREPARE first and waits for their votes after its own branches
// voted; an imported one always prepares, keeps a prepared record and
// votes, and then waits in doubt for its superior's decision.
Voted Vote(const TxnPtr& tp) {
  Transaction& t = *tp;
  BranchList voters = Branches(t, {Outcome::kOpen});
  bool imported, subordinates;
  {
    std::lock_guard lock(t.mutex);
    imported = t.imported;
    subordinates = !t.subordinates.empty();
  }
  XID xid;
  if (voters.size() == 1 && !imported && !subordinates) {
    const unsigned i = voters[0];
    {
      std::lock_guard lock(t.mutex);
      if (t.abortRequested) return Voted::kAbort;
      t.commitDecided = true;  // the resource manager decides from here
      t.state = TRAN_STATE_COMMITTING;
    }
    MakeXid(t, i, &xid);
    int rc = XaCommit(i, &xid, TMONEPHASE);
    if (rc == XA_OK) {
      SetOutcome(t, i, Outcome::kCommitted);
      return Voted::kCommit;
    }
    if (IsHeuristic(rc)) {
      XaForget(i, &xid);
      SetOutcome(t, i, rc == XA_HEURRB ? Outcome::kRolledBack : Outcome::kCommitted, HeuristicBits(rc, true));
      return Voted::kCommit;
    }
    if (IsRollbackCode(rc) || rc == XAER_RMERR || rc == XAER_NOTA) {
      std::lock_guard lock(t.mutex);
      t.branches[i].outcome = rc == XAER_NOTA ? Outcome::kGone : Outcome::kRolledBack;
      t.commitDecided = false;
      return Voted::kAbort;
    }
    // The resource manager failed while it committed: the outcome is unknown.
    SetOutcome(t, i, Outcome::kGone, TRAN_HEURISTIC_HAZARD);
    return Voted::kCommit;
  }
  if (voters.size() > 1 || imported || subordinates) SetState(t, TRAN_STATE_PREPARING);
  if (subordinates) CommSendPrepare(tp);
  PrepareUpcall(t);
  unsigned prepared = 0;
  for (size_t n = 0; n < voters.size(); ++n) {
    const unsigned i = voters[n];
    if (Aborting(t)) return Voted::kAbort;
    MakeXid(t, i, &xid);
    int rc = XaPrepare(i, &xid);
    if (rc == XA_OK) {
      SetOutcome(t, i, Outcome::kPrepared);
      if (++prepared == 1) CrashPoint("after_first_prepare");
    } else if (rc == XA_RDONLY) {
      SetOutcome(t, i, Outcome::kReadOnly);
    } else {
      std::lock_guard lock(t.mutex);
      Branch& b = t.branches[i];
      if (IsRollbackCode(rc))
        b.outcome = Outcome::kRolledBack;
      else if (rc == XAER_NOTA)
        b.outcome = Outcome::kGone;
      else
        b.failed = true;  // it may be prepared: it is rolled back like the others
      TXKIT_TRACE(kTraceTran, "tid %u: rm %u voted no (%d)", t.tid, i + 1, rc);
      return Voted::kAbort;
    }
  }
  unsigned yes = 0;
  if (subordinates && !CommAwaitVotes(tp, &yes)) return Voted::kAbort;
  prepared += yes;
  CrashPoint("after_every_prepare");
  if (imported) {
    if (prepared == 0) {  // nothing to decide here: done, whatever the superior decides
      CommVote(t, kVoteReadOnly);
      std::lock_guard lock(t.mutex);
      t.commitDecided = true;
      return Voted::kCommit;
    }
    if (Aborting(t) || !LogPrepared(t)) return Voted::kAbort;
    CrashPoint("after_prepared_record");
    {
      std::lock_guard lock(t.mutex);
      t.inDoubt = true;
      t.state = TRAN_STATE_PREPARED;
    }
    CommVote(t, kVoteYes);
    CommAwaitDecision(tp);
    return Voted::kInDoubt;
  }
  {
    std::lock_guard lock(t.mutex);
    if (t.abortRequested) return Voted::kAbort;
    t.state = prepared ? TRAN_STATE_COMMITTING : TRAN_STATE_PREPARED;
    t.commitDecided = true;  // no abort from here, unless the decision cannot be kept
  }
  // The decision is kept before any branch commits; a recovery service
  // that cannot keep it rolls the transaction back, as a restart would.
  if (prepared && !LogDecision(t, prepared)) {
    std::lock_guard lock(t.mutex);
    t.commitDecided = false;
    t.abortRequested = true;
    return Voted::kAbort;
  }
  CrashPoint("after_decision");
  SetState(t, TRAN_STATE_PREPARED);
  return Voted::kCommit;
}

// One phase-2 call on a branch; false when it has to be tried again.
bool CompleteBranch(Transaction& t, unsigned i, bool commit) {
  XID xid;
  MakeXid(t, i, &xid);
  bool retried;
  {
    std::lock_guard lock(t.mutex);
    retried = t.branches[i].retried;
  }
  int rc = commit ? XaCommit(i, &xid, TMNOFLAGS) : XaRollback(i, &xid);
  Outcome done = commit ? Outcome::kCommitted : Outcome::kRolledBack;
  if (rc == XA_OK || (!commit && (IsRollbackCode(rc) || rc == XAER_NOTA))) {
    SetOutcome(t, i, done);
  } else if (IsHeuristic(rc)) {
    XaForget(i, &xid);
    SetOutcome(t, i, done, HeuristicBits(rc, commit));
  } else if (IsTransient(rc)) {
    std::lock_guard lock(t.mutex);
    t.branches[i].outcome = Outcome::kRetry;
    t.branches[i].retried = true;
    return false;
  } else if (commit && rc == XAER_NOTA && retried) {
    SetOutcome(t, i, done);  // an earlier try committed it before its answer was lost
  } else {
    // XAER_RMERR at commit: the branch rolled back after the decision.
    SetOutcome(t, i, Outcome::kGone, rc == XAER_RMERR && commit ? TRAN_HEURISTIC_MIXED : TRAN_HEURISTIC_HAZARD);
  }
  return true;
}

// Phase 2 on the branches in `outcomes`; true when nothing is left to retry.
bool CompleteBranches(Transaction& t, bool commit, std::initializer_list<Outcome> outcomes) {
  bool done = true;
  BranchList list = Branches(t, outcomes);
  for (size_t n = 0; n < list.size(); ++n) {
    if (!CompleteBranch(t, list[n], commit)) done = false;
    if (commit && n == 0) CrashPoint("after_first_commit");
  }
  if (commit && list.size()) CrashPoint("after_every_commit");
  return done;
}


void WaitForAlarm(const TxnPtr& t) {
  Retries& r = TheRetries();
  unsigned long usec;
  {
    std::lock_guard lock(r.mutex);
    if (std::find(r.waiting.begin(), r.waiting.end(), t) == r.waiting.end()) r.waiting.push_back(t);
    usec = r.nextUsec;
  }
  TXKIT_TRACE(kTraceTran, "tid %u: phase 2 waits for a resource manager", t->tid);
  RequestAlarm(usec);
}

}  // namespace

void Commit(const TxnPtr& t) {
  SetState(*t, TRAN_STATE_COMMITTED);
  FireOnce(*t, kAfterResolution);
  CommSendDecision(t, true);
  bool done;
  {
    std::lock_guard phase2(t->phase2);
    done = CompleteBranches(*t, true, {Outcome::kPrepared});
  }
  if (done)
    Finish(t, TRAN_STATE_COMMIT_COMPLETE);
  else
    WaitForAlarm(t);
}

void Rollback(const TxnPtr& t) {
  {
    std::lock_guard lock(t->mutex);
    t->abortRequested = true;
    if (!t->fired[kBeforeAbort]) t->state = TRAN_STATE_BEFORE_ABORT;
  }
  CommSendDecision(t, false);
  FireOnce(*t, kBeforeAbort);
  SetState(*t, TRAN_STATE_ABORTING);
  EndAssociations(*t, TMFAIL);
  bool done;
  {
    std::lock_guard phase2(t->phase2);
    done = CompleteBranches(*t, false, {Outcome::kOpen, Outcome::kPrepared});
  }
  SetState(*t, TRAN_STATE_ABORTED);
  FireOnce(*t, kAfterResolution);
  if (done)
    Finish(t, TRAN_STATE_ABORT_COMPLETE);
  else
    WaitForAlarm(t);
}

namespace {

// Gives up the branches still waiting for phase 2, recording how they ended
// by the forcing outcome; false when there were none.
bool Force(const TxnPtr& t, unsigned outcome) {
  bool commit;
  {
    std::lock_guard phase2(t->phase2);
    std::lock_guard lock(t->mutex);
    if (t->finished) return false;
    commit = t->commitDecided;
    bool any = false;
    for (Branch& b : t->branches)
      if (b.outcome == Outcome::kRetry) {
        b.outcome = Outcome::kGone;
        any = true;
      }
    if (!any) return false;
    if (outcome == TRAN_FORCE_COMMIT)
      t->heuristic |= TRAN_HEURISTIC_COMMIT | (commit ? 0 : TRAN_HEURISTIC_MIXED);
    else if (outcome == TRAN_FORCE_ABORT)
      t->heuristic |= TRAN_HEURISTIC_ROLLBACK | (commit ? TRAN_HEURISTIC_MIXED : 0);
    else
      t->heuristic |= TRAN_HEURISTIC_HAZARD;
  }
  Finish(t, commit ? TRAN_STATE_COMMIT_COMPLETE : TRAN_STATE_ABORT_COMPLETE);
  return true;
}

encina_status_t ForceCall(tran_tid_t tid, unsigned outcome, const char* name) {
  if (encina_status_t s = TakeInjected(name)) return s;
  if (outcome < TRAN_FORCE_FINISH || outcome > TRAN_FORCE_ABORT) return TRAN_BAD_ARGUMENT;
  TxnPtr t = FindTransaction(tid);
  if (!t) {
    int state = 0, heuristic = 0;
    return FinishedOutcome(tid, &state, &heuristic) ? TRAN_NOT_FORCEABLE : TRAN_UNKNOWN_TID;
  }
  if (Force(t, outcome)) return 0;
  if (outcome == TRAN_FORCE_ABORT && Doom(t) == 0) {
    MaybeResolve(t);
    return 0;
  }
  return TRAN_NOT_FORCEABLE;
}

}  // namespace

void Finish(const TxnPtr& t, int finalState) {
  if (finalState == TRAN_STATE_COMMIT_COMPLETE && CommAwaitingAcks(*t)) return;  // the last ACK finishes it
  {
    std::lock_guard lock(t->mutex);
    if (t->finished) return;
    t->finished = true;
    t->state = finalState;
  }
  CommFinished(*t, finalState == TRAN_STATE_COMMIT_COMPLETE);
  FinishUpcall(*t);
  Retire(*t);
  TXKIT_TRACE(kTraceTran, "tid %u finished: state %d", t->tid, finalState);
  FireOnce(*t, kAfterFinished);
}

void Resolve(const TxnPtr& t) {
  bool commit;
  {
    std::lock_guard lock(t->mutex);
    commit = t->endRequested && !t->abortRequested;
    // A call whose reply never came may have done work that would be lost.
    if (commit && t->blindRequests > 0) {
      TXKIT_TRACE(kTraceTran, "tid %u: %d requests unanswered: rollback", t->tid, t->blindRequests);
      commit = false;
    }
  }
  TXKIT_TRACE(kTraceTran, "tid %u resolves: %s", t->tid, commit ? "commit" : "rollback");
  if (commit) {
    FireOnce(*t, kBeforePrepare);
    commit = !Aborting(*t);
  }
  Voted voted = commit && EndAssociations(*t, TMSUCCESS) ? Vote(t) : Voted::kAbort;
  if (voted == Voted::kCommit)
    Commit(t);
  else if (voted == Voted::kAbort)
    Rollback(t);
}

}  // namespace txkit

using namespace txkit;

extern "C" encina_status_t tran_Alarm(void) {
  if (encina_status_t s = TakeInjected("tran_Alarm")) return s;
  TheKit().alarmDue.store(0);
  if (RecoveryPending()) RecoverBranches();
  CommAlarm();
  Retries& r = TheRetries();
  std::vector<TxnPtr> due;
  {
    std::lock_guard lock(r.mutex);
    due.swap(r.waiting);
  }
  std::vector<TxnPtr> left;
  for (const TxnPtr& t : due) {
    bool commit, done;
    {
      std::lock_guard phase2(t->phase2);
      {
        std::lock_guard lock(t->mutex);
        if (t->finished) continue;
        commit = t->commitDecided;
      }
      done = CompleteBranches(*t, commit, {Outcome::kRetry});
    }
    if (done)
      Finish(t, commit ? TRAN_STATE_COMMIT_COMPLETE : TRAN_STATE_ABORT_COMPLETE);
    else
      left.push_back(t);
  }
  unsigned long usec = 0;
  {
    std::lock_guard lock(r.mutex);
    for (TxnPtr& t : left)
      if (std::find(r.waiting.begin(), r.waiting.end(), t) == r.waiting.end()) r.waiting.push_back(std::move(t));
    if (r.waiting.empty()) {
      r.nextUsec = kFirstRetryUsec;
    } else {
      r.nextUsec = std::min(r.nextUsec * 2, kLastRetryUsec);
      usec = r.nextUsec;
    }
  }
  if (usec) RequestAlarm(usec);
  return 0;
}

extern "C" encina_status_t tran_ForciblyFinish(tran_tid_t tid, unsigned, unsigned) {
  return ForceCall(tid, TRAN_FORCE_FINISH, "tran_ForciblyFinish");
}

extern "C" encina_status_t tran_ForceHeuristicOutcome(tran_tid_t tid, unsigned, unsigned outcome) {
  return ForceCall(tid, outcome, "tran_ForceHeuristicOutcome");
}
