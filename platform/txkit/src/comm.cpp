// Transactions between applications (txkit/comm.h): requests and replies that
// import a caller's transaction and make the callee a participant, and the
// two-phase commit between kits in messages through the send upcall.
//
// A superior sends PREPARE to its subordinates before its own branches vote
// and waits for their votes; its decision record names the subordinates
// that voted yes; COMMIT goes to them and the transaction finishes at the
// last ACK; ABORT is not acknowledged (a subordinate that misses it and is
// prepared asks, and hears ABORT when nothing is known: presumed abort).
// PREPARE, COMMIT and QUERY are sent again from tran_Alarm, after 1 s and
// then twice as long each time up to 30 s. Only the superior of an imported
// transaction may prepare or decide it; only its subordinates vote on it.
// Work that runs resource managers (prepare, commit, rollback) runs on the
// kit's worker threads, never on the thread that delivered the message.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <thread>
#include <unordered_map>

#include "bytes.h"
#include "comm_message.h"
#include "comm_service.h"
#include "kit.h"
#include "recovery.h"
#include "resolution.h"
#include "test_control.h"
#include "txkit/comm.h"
#include "values.h"

namespace txkit {
namespace {

using Clock = std::chrono::steady_clock;

// Calls carry a transaction to other applications, and tran_CommReceived hands each commit
// protocol message to its On... handler. Handlers change the flags, votes and acknowledgements in
// the Transaction under its mutex, then send or queue work after releasing it. The Comm...
// functions are the other half, called while a transaction prepares, decides and finishes;
// CommAlarm reads the same flags to see which message is still owed. Comm::mutex may be held while
// taking a transaction's mutex, as CommReady does, so it must not be taken in the opposite order.
constexpr tran_commService_t kServiceId = 1;
// With doubling and the cap below, the waits are 1, 2, 4, 8, 16 and then 30 seconds, since 32
// would exceed the limit.
constexpr unsigned long kFirstResendUsec = 1000000;
constexpr unsigned long kLastResendUsec = 30000000;
// Limit for one whole CommAwaitVotes call, not for each vote.
constexpr auto kVoteWait = std::chrono::seconds(60);
constexpr unsigned kMaxFamilyBytes = 256;
constexpr unsigned kMaxAddressBytes = 256;
constexpr unsigned kMaxWorkers = 32;

struct Comm {
  std::mutex mutex;  // the fields below
  bool have = false;
  bool alwaysReply = false;
  std::string family;
  // An entry holds a TxnPtr and so keeps its transaction reachable until CommFinished erases it.
  std::unordered_map<std::string, TxnPtr> byGtrid;  // imported ones and superiors with subordinates
  // Atomic, so that Send can read it without the mutex.
  std::atomic<tran_commSendUpcall_t> send{nullptr};
};

Comm& C() {
  static Comm* c = new Comm;  // never destroyed: workers may run at exit
  return *c;
}

struct Workers {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  // Threads inside the wait, including those already notified that have not yet taken their job.
  unsigned idle = 0;
  unsigned threads = 0;
};

Workers& W() {
  static Workers* w = new Workers;  // never destroyed: its threads wait forever
  return *w;
}

// The job runs without the mutex, so it may queue further jobs. It must not throw, since an
// exception leaving a thread's function ends the process.
void WorkerLoop() {
  Workers& w = W();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(w.mutex);
      ++w.idle;
      w.wake.wait(lock, [&] { return !w.jobs.empty(); });
      --w.idle;
      job = std::move(w.jobs.front());
      w.jobs.pop_front();
    }
    job();
  }
}

// Runs the job on a worker; on this thread when none can be made.
void RunOnWorker(std::function<void()> job) {
  // The job is queued as a copy, so the original is still there to run on this thread at the end.
  Workers& w = W();
  {
    std::lock_guard lock(w.mutex);
    w.jobs.push_back(job);
    // Comparing with the queue length, not just with zero, counts jobs that idle threads were
    // woken for but have not taken. With one idle thread and one job waiting, a second job gives 2
    // > 1 and a new thread is made.
    if (w.jobs.size() <= w.idle) {
      w.wake.notify_one();
      return;
    }
    if (w.threads < kMaxWorkers) {
      try {
        // The new thread blocks on the mutex held here, then finds the job in the queue. When
        // creation throws, the code goes on and looks for another way to run it.
        std::thread(WorkerLoop).detach();
        ++w.threads;
        return;
      } catch (...) {
      }
    }
    if (w.threads > 0) return;  // a busy worker takes it
    // The mutex was held since the push, so the last job is this one; left in the queue it could
    // run a second time.
    w.jobs.pop_back();
  }
  job();
}

// A global id is binary and may contain zero bytes, hence the explicit length.
std::string Key(const uint8_t* gtrid) { return std::string(reinterpret_cast<const char*>(gtrid), kGtridBytes); }

// Copies the bytes, so the result outlives the handle; a null handle or null data gives an empty
// string.
std::string Bytes(const void* handle) {
  const Value* v = static_cast<const Value*>(handle);
  if (!v || !v->data) return {};
  return std::string(static_cast<const char*>(v->data), v->length);
}

// A null pointer and a null handle both end up null, which Bytes turns into an empty string.
template <typename Handle>
const void* Deref(Handle* p) {
  return p ? static_cast<const void*>(*p) : nullptr;
}

// The size is compared first, so memcmp never reads past a shorter id.
bool IsLocalApplId(const std::string& applId) {
  return applId.size() == kApplIdBytes && std::memcmp(applId.data(), TheKit().applId, kApplIdBytes) == 0;
}

bool HaveService(tran_commService_t service) {
  Comm& c = C();
  std::lock_guard lock(c.mutex);
  return c.have && service == kServiceId;
}

// Hands one message to the send upcall; false when it did not go out.
bool Send(const std::string& applId, const std::string& address, CommKind kind, uint8_t value, const uint8_t* gtrid) {
  // The upcall is application code, so callers release the transaction's mutex first and pass
  // copies of the addresses.
  tran_commSendUpcall_t send = C().send.load(std::memory_order_acquire);
  if (!send || address.empty()) return false;
  std::string message = FormatCommMessage(kind, value, gtrid);
  // These three values borrow the bytes of the strings and live on this stack frame, so the
  // handles made from them are good only during the upcall.
  Value a{const_cast<char*>(applId.data()), static_cast<unsigned>(applId.size()), nullptr, false};
  Value d{const_cast<char*>(address.data()), static_cast<unsigned>(address.size()), nullptr, false};
  Value m{message.data(), static_cast<unsigned>(message.size()), nullptr, false};
  tran_applId_t applIds[1] = {applId.empty() ? TRAN_APPL_ID_NULL : reinterpret_cast<tran_applId_t>(&a)};
  tran_address_t addresses[1] = {reinterpret_cast<tran_address_t>(&d)};
  tran_message_t messages[1] = {reinterpret_cast<tran_message_t>(&m)};
  const encina_status_t rc = send(nullptr, 1, applIds, addresses, messages);
  TXKIT_TRACE(kTraceComm, "sent %s(%u) to %.*s: %u", CommKindName(kind), value, static_cast<int>(address.size()),
              address.c_str(), rc);
  return rc == 0;
}

// A copy of a participant's names, taken under the transaction's mutex so that sending can happen
// after it is released.
struct Target {
  std::string applId, address;
};

// Results are ignored: a PREPARE, COMMIT or QUERY that did not go out is sent again by CommAlarm.
void SendAll(const std::vector<Target>& targets, CommKind kind, uint8_t value, const uint8_t* gtrid) {
  for (const Target& t : targets) Send(t.applId, t.address, kind, value, gtrid);
}

// This kit's own transaction of that global id, or an imported one or a
// replayed one registered by it.
TxnPtr FindLocal(const uint8_t* gtrid) {
  // A global id begins with the application id, followed by the tid as a big-endian 32-bit number.
  // The tid finds the candidate, and comparing the whole id rejects one that shares only that
  // number.
  if (std::memcmp(gtrid, TheKit().applId, kApplIdBytes) == 0) {
    TxnPtr t = FindTransaction(Get32(gtrid + kApplIdBytes));
    if (t && !t->imported && std::memcmp(t->gtrid, gtrid, kGtridBytes) == 0) return t;
  }
  Comm& c = C();
  std::lock_guard lock(c.mutex);
  auto it = c.byGtrid.find(Key(gtrid));
  return it == c.byGtrid.end() ? nullptr : it->second;
}

TxnPtr FindImported(const uint8_t* gtrid) {
  TxnPtr t = FindLocal(gtrid);
  return t && t->imported ? t : nullptr;
}

// Takes Comm::mutex, so the caller must not hold the transaction's mutex.
void Register(const TxnPtr& t) {
  Comm& c = C();
  std::lock_guard lock(c.mutex);
  c.byGtrid[Key(t->gtrid)] = t;
}

// A subordinate is identified by its address, not its application id. The caller holds the mutex,
// and the pointer is good until the list grows.
Participant* FindSub(Transaction& t, const std::string& address) {
  for (Participant& p : t.subordinates)
    if (p.address == address) return &p;
  return nullptr;
}

// Starts (or keeps) the resend clock of a transaction; the alarm follows.
void ArmResend(Transaction& t) {
  // The caller holds the mutex. An interval of 0 means a new phase, so callers clear it first to
  // begin at one second again; a RequestAlarm must follow, because this only sets the time.
  if (t.sendInterval == 0) t.sendInterval = kFirstResendUsec;
  t.nextSend = Clock::now() + std::chrono::microseconds(t.sendInterval);
}

// The sender must be the superior of an imported transaction.
bool FromSuperior(Transaction& t, const std::string& address) {
  // Locks the transaction itself, so the caller must not hold its mutex.
  std::lock_guard lock(t.mutex);
  if (t.superiorAddress == address) return true;
  TXKIT_TRACE(kTraceComm, "tid %u: message from %.*s, not its superior: ignored", t.tid,
              static_cast<int>(address.size()), address.c_str());
  return false;
}

void OnPrepare(const uint8_t* gtrid, const Target& from) {
  TxnPtr t = FindLocal(gtrid);
  if (t && !t->imported) {  // this kit's own transaction came back to it: nothing to prepare here
    Send(from.applId, from.address, CommKind::kVote, kVoteReadOnly, gtrid);
    return;
  }
  if (!t) {  // unknown: rolled back, or never imported
    Send(from.applId, from.address, CommKind::kVote, kVoteNo, gtrid);
    return;
  }
  if (!FromSuperior(*t, from.address)) return;
  // Stays -1 when no earlier answer can be given again. A repeated PREPARE may mean that the vote
  // was lost, so a transaction in doubt answers yes once more without being prepared twice.
  int again = -1;
  {
    std::lock_guard lock(t->mutex);
    if (t->inDoubt)
      again = kVoteYes;
    else if (t->finished)
      again = t->state == TRAN_STATE_COMMIT_COMPLETE ? kVoteReadOnly : kVoteNo;
    else if (t->abortRequested)
      again = kVoteNo;
    else if (t->prepareAsked)
      return;  // preparing: its vote follows
    else {
      // Setting prepareAsked under the lock makes further PREPAREs return silently until the
      // outcome of this one is known, so only one job is queued.
      t->prepareAsked = t->endRequested = true;
      if (!t->resolving) t->state = TRAN_STATE_INACTIVE;
    }
  }
  if (again >= 0) {
    Send(from.applId, from.address, CommKind::kVote, static_cast<uint8_t>(again), gtrid);
    return;
  }
  // Resolves once the threads still working in it have left.
  RunOnWorker([t] { MaybeResolve(t); });
}

void OnDecision(const uint8_t* gtrid, const Target& from, bool commit) {
  TxnPtr t = FindImported(gtrid);
  if (!t) {  // finished (its ACK was lost) or never prepared here
    // The superior keeps sending COMMIT until it is acknowledged, so an unknown transaction must
    // answer too. An ABORT needs no answer.
    if (commit) Send(from.applId, from.address, CommKind::kAck, 0, gtrid);
    return;
  }
  if (!FromSuperior(*t, from.address)) return;
  bool doubt;
  {
    std::lock_guard lock(t->mutex);
    // In doubt means that this side voted yes and may no longer decide alone. The decision flag is
    // set under the same lock that tests it, so a second copy of the message does not start the
    // work twice.
    doubt = t->inDoubt;
    if (doubt) {
      if (t->commitDecided || t->abortRequested) return;  // carried out already
      // Branches of an earlier start are not all known yet: the superior
      // sends again.
      if (RecoveryPending()) return;
      (commit ? t->commitDecided : t->abortRequested) = true;
    }
  }
  if (doubt) {
    TXKIT_TRACE(kTraceComm, "tid %u: superior decided %s", t->tid, commit ? "commit" : "abort");
    RunOnWorker([t, commit] { commit ? Commit(t) : Rollback(t); });
    return;
  }
  // No ACK goes out here, since it would tell the superior that the work was committed.
  if (commit) {
    TXKIT_TRACE(kTraceComm, "tid %u: COMMIT before it was prepared: ignored", t->tid);
    return;
  }
  // Not in doubt yet, so an ABORT can simply doom the transaction, as a local failure does.
  Doom(t);
  RunOnWorker([t] { MaybeResolve(t); });
}

void OnVote(const uint8_t* gtrid, const Target& from, uint8_t vote) {
  TxnPtr t = FindLocal(gtrid);
  if (!t) {
    if (vote == kVoteYes) Send(from.applId, from.address, CommKind::kAbort, 0, gtrid);  // presumed abort
    return;
  }
  bool lateYes = false;
  {
    std::lock_guard lock(t->mutex);
    Participant* p = FindSub(*t, from.address);
    if (!p) return;
    // The first vote stands; -1 means none yet, and a repeated vote changes nothing.
    if (p->vote < 0) p->vote = vote;
    t->votes.notify_all();
    // A yes that arrives after voting closed on an aborting transaction comes from a subordinate
    // now in doubt. It is told at once and need not wait for its own QUERY.
    lateYes = vote == kVoteYes && !t->voting && t->abortRequested;
  }
  if (lateYes) Send(from.applId, from.address, CommKind::kAbort, 0, gtrid);
}

void OnAck(const uint8_t* gtrid, const Target& from) {
  TxnPtr t = FindLocal(gtrid);
  if (!t) return;
  bool finish = true;
  {
    std::lock_guard lock(t->mutex);
    Participant* p = FindSub(*t, from.address);
    if (!p) return;
    p->acked = true;
    // Only subordinates that voted yes received COMMIT, so read-only ones are not waited for.
    for (const Participant& q : t->subordinates)
      if (q.vote == kVoteYes && !q.acked) finish = false;
    // An ACK may come while the local branches are still committing. localDone is then false, and
    // CommAwaitingAcks, which looks at the same flags later, lets its caller finish.
    finish = finish && t->localDone;
  }
  if (finish) Finish(t, TRAN_STATE_COMMIT_COMPLETE);
}

void OnQuery(const uint8_t* gtrid, const Target& from) {
  TxnPtr t = FindLocal(gtrid);
  // Stays -1 while undecided, and then nothing is sent. For a transaction of this kit a commit is
  // told only once it is logged, because a restart without the record would answer abort to the
  // next QUERY.
  int answer = -1;
  if (!t) {
    answer = 0;  // nothing kept: presumed abort
  } else {
    std::lock_guard lock(t->mutex);
    if (!FindSub(*t, from.address))
      answer = 0;  // never part of what this transaction decides
    else if (t->commitDecided && (t->logged || t->imported))
      answer = 1;
    else if (t->abortRequested)
      answer = 0;
    // undecided: the subordinate asks again
  }
  if (answer >= 0) Send(from.applId, from.address, answer ? CommKind::kCommit : CommKind::kAbort, 0, gtrid);
}

encina_status_t NotLiveStatus(tran_tid_t tid) {
  int state = 0, heuristic = 0;
  if (!FinishedOutcome(tid, &state, &heuristic)) return TRAN_UNKNOWN_TID;
  // Relies on the abort states being numbered in one unbroken range.
  return state >= TRAN_STATE_BEFORE_ABORT && state <= TRAN_STATE_ABORT_COMPLETE ? TRAN_ROLLED_BACK : TRAN_NOT_ACTIVE;
}

// The formatted string is local, so the handle needs a copy of its own. A failed copy leaves
// `*out` null.
encina_status_t NewMessage(CommKind kind, uint8_t value, const uint8_t* gtrid, tran_message_t* out) {
  std::string m = FormatCommMessage(kind, value, gtrid);
  *out = reinterpret_cast<tran_message_t>(CopyValue(m.data(), static_cast<unsigned>(m.size()), false));
  return *out ? 0 : TRAN_BAD_ARGUMENT;
}

// The message of a call or reply, parsed; false when it is none of `kind`.
bool ReadMessage(tran_message_t* message, CommKind kind, CommMessage* out) {
  // `out` may already be filled when the kind does not match, so use it only after true.
  const Value* v = message ? AsValue(*message) : nullptr;
  return v && ParseCommMessage(v->data, v->length, out) && out->kind == kind;
}

}  // namespace

void CommSendPrepare(const TxnPtr& t) {
  std::vector<Target> targets;
  {
    std::lock_guard lock(t->mutex);
    // Set before anything is sent, so a fast vote is not taken for a late one and CommAlarm knows
    // to repeat PREPARE.
    t->voting = true;
    for (const Participant& p : t->subordinates)
      if (p.vote < 0) targets.push_back({p.applId, p.address});
    t->sendInterval = 0;
    ArmResend(*t);
  }
  TXKIT_TRACE(kTraceComm, "tid %u: PREPARE to %u subordinates", t->tid, static_cast<unsigned>(targets.size()));
  SendAll(targets, CommKind::kPrepare, 0, t->gtrid);
  RequestAlarm(kFirstResendUsec);
}

// True means that every subordinate voted and none said no. Votes of yes and read-only give true
// with `*yes` 1; with no subordinates it is true at once. An abort request, a no or the time limit
// gives false. The caller must not hold the mutex.
bool CommAwaitVotes(const TxnPtr& t, unsigned* yes) {
  std::unique_lock lock(t->mutex);
  // Fixed before the loop, so votes and spurious wakeups do not extend the wait.
  const auto deadline = Clock::now() + kVoteWait;
  bool ok = false;
  for (;;) {
    if (t->abortRequested) break;
    bool all = true, no = false;
    for (const Participant& p : t->subordinates) {
      if (p.vote < 0) all = false;
      if (p.vote == kVoteNo) no = true;
    }
    // A single no settles the result without waiting for the remaining votes.
    if (no) break;
    if (all) {
      ok = true;
      break;
    }
    if (t->votes.wait_until(lock, deadline) == std::cv_status::timeout && Clock::now() >= deadline) {
      TXKIT_TRACE(kTraceComm, "tid %u: subordinates did not vote in time", t->tid);
      break;
    }
  }
  // Stops the repeated PREPAREs and makes OnVote treat a yes on an aborting transaction as late.
  t->voting = false;
  *yes = 0;
  for (const Participant& p : t->subordinates) *yes += p.vote == kVoteYes;
  return ok;
}

void CommVote(Transaction& t, uint8_t vote) {
  Target superior;
  {
    std::lock_guard lock(t.mutex);
    superior = {t.superiorApplId, t.superiorAddress};
  }
  Send(superior.applId, superior.address, CommKind::kVote, vote, t.gtrid);
}

// Sends nothing itself: it starts the clock after which CommAlarm asks the superior with a QUERY
// if no decision has come.
void CommAwaitDecision(const TxnPtr& t) {
  {
    std::lock_guard lock(t->mutex);
    t->sendInterval = 0;
    ArmResend(*t);
  }
  RequestAlarm(kFirstResendUsec);
}

void CommSendDecision(const TxnPtr& t, bool commit) {
  std::vector<Target> targets;
  bool voteNo = false;
  {
    std::lock_guard lock(t->mutex);
    t->voting = false;
    // The superior asked for a vote and has not had a yes, so this abort still owes it a no.
    if (!commit && t->imported && t->prepareAsked && !t->inDoubt) voteNo = true;
    for (const Participant& p : t->subordinates) {
      // With votes yes, read-only and none, COMMIT goes to the first only, while ABORT goes to the
      // first and third. Those that voted no or read-only need no decision.
      if (commit ? p.vote == kVoteYes && !p.acked : p.vote != kVoteNo && p.vote != kVoteReadOnly)
        targets.push_back({p.applId, p.address});
    }
    if (commit && !targets.empty()) {
      // Lets CommAlarm repeat the COMMIT. An ABORT starts no clock, as no acknowledgement would
      // ever stop it.
      t->decisionSent = true;
      t->sendInterval = 0;
      ArmResend(*t);
    }
  }
  // Must come before the return below, because a subordinate without subordinates of its own has
  // no targets but still owes its vote.
  if (voteNo) CommVote(*t, kVoteNo);
  if (targets.empty()) return;
  TXKIT_TRACE(kTraceComm, "tid %u: %s to %u subordinates", t->tid, commit ? "COMMIT" : "ABORT",
              static_cast<unsigned>(targets.size()));
  SendAll(targets, commit ? CommKind::kCommit : CommKind::kAbort, 0, t->gtrid);
  if (commit) RequestAlarm(kFirstResendUsec);
}

// True hands the finish over to OnAck: localDone is set under the lock that found a missing ACK,
// so the last one to arrive sees it. On false nothing is awaited and the caller finishes.
bool CommAwaitingAcks(Transaction& t) {
  std::lock_guard lock(t.mutex);
  for (const Participant& p : t.subordinates)
    if (p.vote == kVoteYes && !p.acked) {
      t.localDone = true;
      return true;
    }
  return false;
}

void CommFinished(Transaction& t, bool committed) {
  bool ack;
  {
    std::lock_guard lock(t.mutex);
    // Only a commit that the superior decided is acknowledged; it does not wait for an answer to
    // ABORT.
    ack = t.imported && t.inDoubt && committed;
  }
  {
    Comm& c = C();
    std::lock_guard lock(c.mutex);
    auto it = c.byGtrid.find(Key(t.gtrid));
    // The pointer is compared so that an entry of another transaction under the same id stays.
    if (it != c.byGtrid.end() && it->second.get() == &t) c.byGtrid.erase(it);
  }
  if (!ack) return;
  Target superior;
  {
    std::lock_guard lock(t.mutex);
    superior = {t.superiorApplId, t.superiorAddress};
  }
  // Sent after the entry is erased. If this ACK is lost, the repeated COMMIT finds no transaction
  // and OnDecision acknowledges it again.
  Send(superior.applId, superior.address, CommKind::kAck, 0, t.gtrid);
}

void CommRegister(const TxnPtr& t) { Register(t); }

void CommReady() {
  bool any;
  {
    Comm& c = C();
    std::lock_guard lock(c.mutex);
    any = !c.byGtrid.empty();
    for (auto& [key, t] : c.byGtrid) {
      std::lock_guard tl(t->mutex);
      // Makes each registered transaction due now, so that the first alarm does not wait out an
      // old interval.
      t->nextSend = Clock::now();
    }
  }
  if (any) RequestAlarm(1000);
}

void CommAlarm() {
  // The list is copied so that no lock is held while sending, and the pointers keep the
  // transactions alive meanwhile.
  std::vector<TxnPtr> all;
  {
    Comm& c = C();
    std::lock_guard lock(c.mutex);
    for (auto& [key, t] : c.byGtrid) all.push_back(t);
  }
  const auto now = Clock::now();
  // The maximum means that nothing is owed, in which case no further alarm is requested.
  auto next = Clock::time_point::max();
  for (const TxnPtr& t : all) {
    std::vector<Target> targets;
    CommKind kind = CommKind::kQuery;
    {
      std::lock_guard lock(t->mutex);
      if (t->finished) continue;
      if (t->voting) {
        kind = CommKind::kPrepare;
        for (const Participant& p : t->subordinates)
          if (p.vote < 0) targets.push_back({p.applId, p.address});
      } else if (t->decisionSent && t->commitDecided) {
        kind = CommKind::kCommit;
        for (const Participant& p : t->subordinates)
          if (p.vote == kVoteYes && !p.acked) targets.push_back({p.applId, p.address});
      } else if (t->imported && t->inDoubt && !t->commitDecided && !t->abortRequested) {
        kind = CommKind::kQuery;
        targets.push_back({t->superiorApplId, t->superiorAddress});
      }
      if (targets.empty()) continue;
      if (now < t->nextSend) {
        // Not due yet, but this alarm is used up, so the next one must cover this transaction too.
        next = std::min(next, t->nextSend);
        continue;
      }
      // Doubles the last wait: 1000000 becomes 2000000, and 16000000 becomes 30000000 instead of
      // 32000000.
      t->sendInterval = t->sendInterval ? std::min(t->sendInterval * 2, kLastResendUsec) : kFirstResendUsec;
      t->nextSend = now + std::chrono::microseconds(t->sendInterval);
      next = std::min(next, t->nextSend);
    }
    TXKIT_TRACE(kTraceComm, "tid %u: %s again", t->tid, CommKindName(kind));
    SendAll(targets, kind, 0, t->gtrid);
  }
  if (next != Clock::time_point::max()) {
    // The clock is read again because sending took time; a moment already past gives 0, not a
    // negative number that would turn into a huge unsigned wait.
    auto usec = std::chrono::duration_cast<std::chrono::microseconds>(next - Clock::now()).count();
    RequestAlarm(static_cast<unsigned long>(std::max<int64_t>(usec, 0)));
  }
}

}  // namespace txkit

using namespace txkit;

extern "C" encina_status_t tran_AddressFamilyCreate(const void* data, unsigned length, tran_addressFamily_t* out) {
  if (encina_status_t s = TakeInjected("tran_AddressFamilyCreate")) return s;
  // The length includes the closing zero byte, so 2 is the shortest family: one character and the
  // terminator.
  if (!out || !data || length < 2 || length > kMaxFamilyBytes) return TRAN_BAD_ARGUMENT;
  if (static_cast<const char*>(data)[length - 1] != '\0') return TRAN_BAD_ARGUMENT;
  *out = reinterpret_cast<tran_addressFamily_t>(CopyValue(data, length, false));
  return *out ? 0 : TRAN_BAD_ARGUMENT;
}

extern "C" encina_status_t tran_AddressFamilyDestroy(tran_addressFamily_t family) {
  return Destroy(AsValue(family));
}

extern "C" encina_status_t tran_CommInit(tran_addressFamily_t* family, tran_commSendUpcall_t send,
                                         tran_commService_t* service) {
  if (encina_status_t s = TakeInjected("tran_CommInit")) return s;
  if (!family || !*family || !send || !service) return TRAN_BAD_ARGUMENT;
  Comm& c = C();
  std::lock_guard lock(c.mutex);
  const std::string bytes = Bytes(*family);
  // The family is fixed by the first successful call.
  if (c.have && bytes != c.family) return TRAN_ALREADY_INITIALIZED;
  // Once more with the same family: the new upcall replaces the old one.
  c.have = true;
  c.family = bytes;
  // Release pairs with the acquire in Send, so what was written before this call is visible to a
  // thread that uses the new upcall.
  c.send.store(send, std::memory_order_release);
  *service = kServiceId;
  return 0;
}

extern "C" encina_status_t tran_CommServiceAlwaysSendsReply(tran_commService_t service) {
  if (encina_status_t s = TakeInjected("tran_CommServiceAlwaysSendsReply")) return s;
  Comm& c = C();
  std::lock_guard lock(c.mutex);
  if (!c.have || service != kServiceId) return TRAN_NO_COMM_SERVICE;
  c.alwaysReply = true;
  return 0;
}

extern "C" encina_status_t tran_CommSendingBlindRequest(tran_tid_t tid, tran_message_t* message) {
  if (encina_status_t s = TakeInjected("tran_CommSendingBlindRequest")) return s;
  if (!message) return TRAN_BAD_ARGUMENT;
  *message = TRAN_MESSAGE_NULL;
  if (!HaveService(kServiceId)) return TRAN_NO_COMM_SERVICE;
  TxnPtr t = FindTransaction(tid);
  if (!t) return NotLiveStatus(tid);
  {
    std::lock_guard lock(t->mutex);
    if (t->abortRequested) return TRAN_ROLLED_BACK;
    if (t->resolving || t->finished) return TRAN_NOT_ACTIVE;
    // Counts requests still waiting for a reply; tran_CommReceivedReply lowers it. It rises before
    // the message is made and is taken back if that fails.
    ++t->blindRequests;
  }
  if (encina_status_t s = NewMessage(CommKind::kRequest, 0, t->gtrid, message)) {
    std::lock_guard lock(t->mutex);
    --t->blindRequests;
    return s;
  }
  TXKIT_TRACE(kTraceComm, "tid %u: request sent", tid);
  return 0;
}

extern "C" encina_status_t tran_CommIdentifyBlindRequest(tran_commService_t service, tran_applId_t*,
                                                         tran_address_t* address, tran_address_t*, tran_tid_t tid) {
  if (encina_status_t s = TakeInjected("tran_CommIdentifyBlindRequest")) return s;
  if (!HaveService(service)) return TRAN_NO_COMM_SERVICE;
  if (!address || !*address) return TRAN_BAD_ARGUMENT;
  TxnPtr t = FindTransaction(tid);
  if (!t) return NotLiveStatus(tid);
  std::lock_guard lock(t->mutex);
  // Only asks whether a request is outstanding; the count stays as it is.
  return t->blindRequests > 0 ? 0 : TRAN_BAD_ARGUMENT;
}

extern "C" encina_status_t tran_CommReceivedReply(tran_commService_t service, tran_applId_t* applId,
                                                  tran_address_t* address, tran_address_t*, tran_message_t* message,
                                                  tran_tid_t* tid) {
  if (encina_status_t s = TakeInjected("tran_CommReceivedReply")) return s;
  if (!HaveService(service)) return TRAN_NO_COMM_SERVICE;
  const std::string from = Bytes(Deref(address));
  if (from.empty() || from.size() > kMaxAddressBytes) return TRAN_BAD_ARGUMENT;
  CommMessage m;
  if (!ReadMessage(message, CommKind::kReply, &m)) return TRAN_BAD_MESSAGE;
  TxnPtr t = FindLocal(m.gtrid);
  if (!t) return TRAN_UNKNOWN_TID;
  const std::string fromId = Bytes(Deref(applId));
  bool added = false;
  {
    std::lock_guard lock(t->mutex);
    if (t->blindRequests <= 0) return TRAN_BAD_ARGUMENT;  // no request waits for it
    if (t->resolving || t->finished) return TRAN_NOT_ACTIVE;
    --t->blindRequests;
    // This application, the originator (a call that came back to it) and
    // the superior take part already.
    const bool originator = fromId.size() >= 8 && std::memcmp(fromId.data(), m.gtrid, 8) == 0;
    const bool superior = t->imported && from == t->superiorAddress;
    // Listing one of these as a subordinate would make the transaction wait for the vote of a
    // participant that is reached another way.
    if (!IsLocalApplId(fromId) && !originator && !superior) {
      if (Participant* p = FindSub(*t, from)) {
        p->applId = fromId;
      } else {
        Participant sub;
        sub.applId = fromId;
        sub.address = from;
        t->subordinates.push_back(std::move(sub));
        added = true;
      }
    }
  }
  // An imported transaction is in the map since its request arrived; one of this kit enters it
  // with its first subordinate. This waits until the mutex is released, as Register takes
  // Comm::mutex.
  if (added && !t->imported) Register(t);
  if (tid) *tid = t->tid;
  // The value 1 is what tran_CommSendingReply writes after a rollback. The callee was added above
  // all the same, and `*tid` is set even though the call returns an error.
  if (m.value == 1) {
    TXKIT_TRACE(kTraceComm, "tid %u: the callee rolled back", t->tid);
    Doom(t);
    return TRAN_ROLLED_BACK;
  }
  return 0;
}

extern "C" encina_status_t tran_CommReceivedRequest(tran_commService_t service, tran_applId_t* applId,
                                                    tran_address_t* address, tran_address_t*, tran_message_t* message,
                                                    tran_tid_t* tid) {
  if (encina_status_t s = TakeInjected("tran_CommReceivedRequest")) return s;
  if (!HaveService(service)) return TRAN_NO_COMM_SERVICE;
  if (!tid) return TRAN_BAD_ARGUMENT;
  const std::string from = Bytes(Deref(address));
  if (from.empty() || from.size() > kMaxAddressBytes) return TRAN_BAD_ARGUMENT;
  CommMessage m;
  if (!ReadMessage(message, CommKind::kRequest, &m)) return TRAN_BAD_MESSAGE;
  TxnPtr t = FindLocal(m.gtrid);
  // An id that starts with this kit's own application id must not be imported as if it were
  // foreign.
  if (!t && std::memcmp(m.gtrid, TheKit().applId, kApplIdBytes) == 0) return TRAN_UNKNOWN_TID;  // ours, gone
  if (!t) {
    Comm& c = C();
    std::lock_guard lock(c.mutex);  // one import per global id
    // Looked up again under the lock, since another request of the same transaction may have
    // imported it after FindLocal returned.
    auto it = c.byGtrid.find(Key(m.gtrid));
    if (it != c.byGtrid.end()) {
      t = it->second;
    } else {
      if (encina_status_t s = NewTransaction(m.gtrid, &t)) return s;
      // The first caller becomes the superior. A later request from another address finds the
      // existing transaction and leaves this unchanged.
      t->superiorApplId = Bytes(Deref(applId));
      t->superiorAddress = from;
      c.byGtrid[Key(m.gtrid)] = t;
      TXKIT_TRACE(kTraceComm, "tid %u imported from %.*s", t->tid, static_cast<int>(from.size()), from.c_str());
    }
  }
  std::lock_guard lock(t->mutex);
  if (t->abortRequested) return TRAN_ROLLED_BACK;
  if (t->resolving || t->finished) return TRAN_NOT_ACTIVE;
  *tid = t->tid;
  return 0;
}

extern "C" encina_status_t tran_CommSendingReply(tran_commService_t service, tran_applId_t*, tran_address_t*,
                                                 tran_address_t*, tran_tid_t tid, tran_message_t* message) {
  if (encina_status_t s = TakeInjected("tran_CommSendingReply")) return s;
  if (!message) return TRAN_BAD_ARGUMENT;
  *message = TRAN_MESSAGE_NULL;
  if (!HaveService(service)) return TRAN_NO_COMM_SERVICE;
  TxnPtr t = FindTransaction(tid);
  if (!t) return NotLiveStatus(tid);
  bool rolledBack;
  {
    std::lock_guard lock(t->mutex);
    // A rollback still produces a reply, with value 1, so the caller has a message to send along
    // with TRAN_ROLLED_BACK.
    rolledBack = t->abortRequested;
  }
  if (encina_status_t s = NewMessage(CommKind::kReply, rolledBack ? 1 : 0, t->gtrid, message)) return s;
  return rolledBack ? TRAN_ROLLED_BACK : 0;
}

extern "C" encina_status_t tran_CommReceived(tran_commService_t service, tran_applId_t* applId,
                                             tran_address_t* address, tran_address_t*, tran_message_t* message,
                                             void*) {
  if (encina_status_t s = TakeInjected("tran_CommReceived")) return s;
  if (!HaveService(service)) return TRAN_NO_COMM_SERVICE;
  // Before the restart is done a decision may not be known yet.
  if (!TheKit().ready.load(std::memory_order_acquire)) return TRAN_NOT_READY;
  Target from{Bytes(Deref(applId)), Bytes(Deref(address))};
  if (from.address.empty() || from.address.size() > kMaxAddressBytes) return TRAN_BAD_ARGUMENT;
  const Value* v = message ? AsValue(*message) : nullptr;
  CommMessage m;
  if (!v || !ParseCommMessage(v->data, v->length, &m)) return TRAN_BAD_MESSAGE;
  TXKIT_TRACE(kTraceComm, "received %s(%u) from %.*s", CommKindName(m.kind), m.value,
              static_cast<int>(from.address.size()), from.address.c_str());
  // A handler that ignores its message, such as a vote from an unknown address, still leads to 0:
  // the status covers only delivery and format.
  switch (m.kind) {
    case CommKind::kPrepare: OnPrepare(m.gtrid, from); return 0;
    case CommKind::kCommit: OnDecision(m.gtrid, from, true); return 0;
    case CommKind::kAbort: OnDecision(m.gtrid, from, false); return 0;
    case CommKind::kVote: OnVote(m.gtrid, from, m.value); return 0;
    case CommKind::kAck: OnAck(m.gtrid, from); return 0;
    case CommKind::kQuery: OnQuery(m.gtrid, from); return 0;
    case CommKind::kRequest:
    case CommKind::kReply: break;  // they travel with calls
  }
  return TRAN_BAD_MESSAGE;
}
