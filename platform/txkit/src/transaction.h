// A transaction as the kit keeps it, the table of live transactions and the
// outcomes of finished ones.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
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

// An application that received a call in the transaction and replied: a
// subordinate, told to prepare and of the decision (comm.cpp).
struct Participant {
  std::string applId;
  std::string address;
  int vote = -1;  // CommVote once it voted
  bool acked = false;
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

  // Between applications (comm.cpp).
  bool imported = false;      // a subordinate: its superior decides
  std::string superiorApplId;
  std::string superiorAddress;
  bool prepareAsked = false;  // the superior sent PREPARE
  bool inDoubt = false;       // prepared and voted yes: waits for the decision
  bool voting = false;        // PREPARE went to the subordinates; their votes are awaited
  bool decisionSent = false;  // COMMIT went to the subordinates; their ACKs are awaited
  bool localDone = false;     // phase 2 is done here; the ACKs are awaited
  int blindRequests = 0;      // requests sent whose reply has not come
  std::vector<Participant> subordinates;
  std::condition_variable votes;  // a subordinate voted (with `mutex`)
  std::chrono::steady_clock::time_point nextSend{};  // the next resend or QUERY
  unsigned long sendInterval = 0;                    // microseconds


  std::vector<Branch> branches;  // one per resource manager, by index
  SmallList<Callback, 2> callbacks[kCallbackKinds];
  bool fired[kCallbackKinds] = {};
};

using TxnPtr = std::shared_ptr<Transaction>;

// A new live transaction under a new tid: this kit's own, or imported with
// its originator's global id.
encina_status_t NewTransaction(const uint8_t* importedGtrid, TxnPtr* out);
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

// The branch id of the transaction in resource manager `index`: the global
// id and the resource manager's id, and for an imported transaction this
// kit's id as well (the global id is the originator's).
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
