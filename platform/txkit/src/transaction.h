// A transaction as the kit keeps it, the table of live transactions and the
// outcomes of finished ones.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "small_list.h"
#include "txkit/tran.h"
#include "xa.h"

namespace txkit {

constexpr unsigned kGtridBytes = 16;  // application id (12) and tid (4, big-endian)

// One thread's association with a branch.
struct Assoc {
  uint64_t thread;  // ThreadState::serial
  bool active;      // false: suspended
};

enum class Outcome : uint8_t {
  kOpen,        // started (or not); no vote yet
  kReadOnly,    // voted read-only: done
  kPrepared,    // voted yes
  kRolledBack,  // rolled back, by the kit or by the resource manager
  kCommitted,
  kGone,        // the resource manager no longer knows the branch
  kRetry,       // its phase-2 call waits for tran_Alarm
};

struct Branch {
  bool started = false;  // xa_start(TMNOFLAGS) succeeded, or ax_reg registered it
  SmallList<Assoc, 2> assocs;
  Outcome outcome = Outcome::kOpen;
  bool failed = false;   // an XA call failed: the resource manager may still hold it
  bool retried = false;  // a phase-2 call has been tried before
};

enum CallbackKind { kBeforeAbort, kBeforePrepare, kAfterResolution, kAfterFinished, kCallbackKinds };

struct Callback {
  tran_callback_t fn;
  void* arg;
};

struct Transaction {
  tran_tid_t tid = 0;
  uint8_t gtrid[kGtridBytes] = {};

  std::mutex phase2;  // one thread at a time runs phase-2 calls or forces them
  std::mutex mutex;   // everything below
  int state = TRAN_STATE_ACTIVE;
  int heuristic = 0;
  bool endRequested = false;
  bool abortRequested = false;
  bool prolong = false;
  bool resolving = false;    // a thread runs (or ran) the resolution
  bool commitDecided = false;
  bool finished = false;
  bool distributed = false;
  bool prompt = false;
  bool logged = false;         // its decision went to the recovery service
  bool recRegistered = false;  // the recovery service takes part (tran_RecRegister)
  bool recReadOnly = false;    // ... and declared itself read-only
  bool replayed = false;       // made from a decision of an earlier start
  int activeThreads = 0;     // threads associated with it now
  std::vector<Branch> branches;  // one per resource manager, by index
  SmallList<Callback, 2> callbacks[kCallbackKinds];
  bool fired[kCallbackKinds] = {};
};

using TxnPtr = std::shared_ptr<Transaction>;

// Adds a transaction replayed from an earlier start under its own tid; no
// new transaction gets that tid. False when the tid is live already.
bool AddReplayed(const TxnPtr& t);
// Finishes a transaction: its outcome is kept, the recovery service's
// finish upcall and the AfterFinished callbacks run.
void Finish(const TxnPtr& t, int finalState);

// The live transaction of that id; null when none.
TxnPtr FindTransaction(tran_tid_t tid);
// Moves a finished transaction from the table to the outcomes.
void Retire(Transaction& t);
// The outcome of a finished transaction; false when it is not known.
bool FinishedOutcome(tran_tid_t tid, int* state, int* heuristic);
// Every live transaction.
std::vector<TxnPtr> LiveTransactions();

// The branch id of the transaction in resource manager `index`.
void MakeXid(const Transaction& t, unsigned index, XID* out);

// Calls the callbacks of that kind once, without a lock.
void FireOnce(Transaction& t, CallbackKind kind);
// Dooms an undecided transaction (tran_Abort and failed branches): BeforeAbort
// runs now unless a resolution is running, which runs it itself.
// TRAN_TOO_LATE_TO_ABORT once the commit is decided.
encina_status_t Doom(const TxnPtr& t);
// Runs the resolution on this thread when the transaction has been ended or
// aborted, is not prolonged and no thread is associated with it.
void MaybeResolve(const TxnPtr& t);

}  // namespace txkit
