// The table of live transactions, the outcomes of finished ones, and the
// transaction calls that do not resolve by themselves (begin, end, abort,
// callbacks, states).
#include "transaction.h"

#include <atomic>
#include <cstring>
#include <unordered_map>

#include "kit.h"
#include "resolution.h"
#include "resource_managers.h"
#include "test_control.h"

namespace txkit {
namespace {

// Keeps the live transactions by tid and the outcomes of finished ones, and carries out the calls
// that begin, end, abort or watch a transaction. NewTransaction enters one in the table, tran_End
// and tran_Abort mark it, and MaybeResolve passes it to Resolve once nothing holds it back. Retire
// then swaps the live entry for a stored outcome. Shard locks guard the table and each
// transaction's mutex guards its fields; the two are not held together here.
constexpr size_t kMaxLive = 1u << 20;
// Outcomes of the last 2^18 transaction ids stay readable after they
// finish: a tid is found by tid mod the size and checked.
constexpr size_t kOutcomes = 1u << 18;
// The table is cut into shards by tid, each with its own lock, so that
// threads running their own transactions seldom meet on one. An outcome's
// slot (tid mod kOutcomes) belongs to the shard of its tid.
constexpr size_t kShards = 64;
// Makes tids that share an outcome slot share a lock too: 5 and 262149 both use slot 5 and shard
// 5.
static_assert(kOutcomes % kShards == 0);

struct FinishedEntry {
  // 0 marks a slot never used, which works because NextTid does not hand out 0.
  tran_tid_t tid = 0;
  uint8_t state = 0;
  uint8_t heuristic = 0;
};

// The alignment keeps the mutexes of neighbouring shards off a common 64-byte cache line.
struct alignas(64) Shard {
  std::mutex mutex;
  std::unordered_map<tran_tid_t, TxnPtr> live;
};

struct Table {
  Shard shards[kShards];
  std::vector<FinishedEntry> finished = std::vector<FinishedEntry>(kOutcomes);
  std::atomic<tran_tid_t> next{1};
  std::atomic<size_t> liveCount{0};
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: threads leave transactions at exit
  return *table;
}

Shard& ShardOf(Table& t, tran_tid_t tid) { return t.shards[tid % kShards]; }

tran_tid_t NextTid(Table& t) {
  for (;;) {
    tran_tid_t tid = t.next.fetch_add(1, std::memory_order_relaxed);
    // The counter reaches 0 after a wrap, and 0 has to stay free as the mark for "no transaction".
    if (tid != 0) return tid;
  }
}

// The status for a call on a tid that is not live.
encina_status_t NotLive(tran_tid_t tid) {
  int state = 0, heuristic = 0;
  // The answer depends on age: once a newer tid has taken the outcome's slot, a finished
  // transaction is reported as unknown.
  if (!FinishedOutcome(tid, &state, &heuristic)) return TRAN_UNKNOWN_TID;
  return TRAN_NOT_ACTIVE;
}

encina_status_t Register(tran_tid_t tid, CallbackKind kind, tran_callback_t fn, void* arg, const char* name) {
  if (encina_status_t s = TakeInjected(name)) return s;
  if (!fn) return TRAN_BAD_ARGUMENT;
  TxnPtr t = FindTransaction(tid);
  if (!t) return NotLive(tid);
  std::lock_guard lock(t->mutex);
  // FireOnce empties a list when it fires it, so a callback added afterwards would never run.
  // Callbacks before prepare are refused as soon as resolution has begun.
  if (t->fired[kind] || t->finished || (kind == kBeforePrepare && t->resolving)) return TRAN_TOO_LATE;
  t->callbacks[kind].push_back({fn, arg});
  return 0;
}

encina_status_t ReadState(tran_tid_t tid, int* state, int* heuristic) {
  if (!state) return TRAN_BAD_ARGUMENT;
  int h = 0;
  if (TxnPtr t = FindTransaction(tid)) {
    std::lock_guard lock(t->mutex);
    *state = t->state;
    h = t->heuristic;
  } else if (!FinishedOutcome(tid, state, &h)) {
    return TRAN_UNKNOWN_TID;
  }
  if (heuristic) *heuristic = h;
  return 0;
}

}  // namespace

// The shared pointer keeps the transaction alive after the lock is released, even if Retire
// removes it meanwhile. Callers therefore check its flags again under its own mutex.
TxnPtr FindTransaction(tran_tid_t tid) {
  Shard& shard = ShardOf(TheTable(), tid);
  std::lock_guard lock(shard.mutex);
  auto it = shard.live.find(tid);
  return it == shard.live.end() ? nullptr : it->second;
}

void Retire(Transaction& t) {
  Table& table = TheTable();
  int state, heuristic;
  {
    std::lock_guard lock(t.mutex);
    state = t.state;
    heuristic = t.heuristic;
  }
  Shard& shard = ShardOf(table, t.tid);
  // The outcome is stored and the live entry removed under one lock, so a lookup that misses the
  // live entry already finds the outcome.
  std::lock_guard lock(shard.mutex);
  FinishedEntry& e = table.finished[t.tid % kOutcomes];
  e.tid = t.tid;
  e.state = static_cast<uint8_t>(state);
  e.heuristic = static_cast<uint8_t>(heuristic);
  // The count drops only if an entry was really removed, so retiring twice does not lower it
  // twice.
  if (shard.live.erase(t.tid)) table.liveCount.fetch_sub(1, std::memory_order_relaxed);
}

bool FinishedOutcome(tran_tid_t tid, int* state, int* heuristic) {
  if (tid == 0) return false;
  Table& table = TheTable();
  std::lock_guard lock(ShardOf(table, tid).mutex);
  const FinishedEntry& e = table.finished[tid % kOutcomes];
  // The slot may hold another tid with the same remainder, so the tid is compared before the
  // outcome is believed.
  if (e.tid != tid) return false;
  *state = e.state;
  *heuristic = e.heuristic;
  return true;
}

bool AddReplayed(const TxnPtr& t) {
  Table& table = TheTable();
  tran_tid_t next = table.next.load();
  // Moves the counter past the replayed tid but never back: replaying 41 on a fresh table makes
  // the next tid 42, and replaying 10 after that changes nothing. A failed exchange reloads next,
  // so the loop also ends when another thread has raised it far enough.
  while (next <= t->tid && !table.next.compare_exchange_weak(next, t->tid + 1)) {
  }
  Shard& shard = ShardOf(table, t->tid);
  std::lock_guard lock(shard.mutex);
  if (!shard.live.emplace(t->tid, t).second) return false;
  table.liveCount.fetch_add(1, std::memory_order_relaxed);
  return true;
}

// Shards are locked one after another, so this is no picture of a single moment: transactions may
// begin or finish during the walk.
std::vector<TxnPtr> LiveTransactions() {
  std::vector<TxnPtr> all;
  for (Shard& shard : TheTable().shards) {
    std::lock_guard lock(shard.mutex);
    for (auto& [tid, t] : shard.live) all.push_back(t);
  }
  return all;
}

void MakeXid(const Transaction& t, unsigned index, XID* out) {
  out->formatID = TMXA_FORMAT_ID;
  out->gtrid_length = kGtridBytes;
  // Four bytes hold the resource manager's number. An imported transaction adds 8 bytes of this
  // kit's id, which sets its branches apart from those another kit makes under the same global id.
  out->bqual_length = t.imported ? 12 : 4;
  std::memcpy(out->data, t.gtrid, kGtridBytes);
  const uint32_t rmid = index + 1;
  // Most significant byte first, whatever the machine: index 4 becomes number 5, stored as 0, 0,
  // 0, 5.
  for (int i = 0; i < 4; ++i) out->data[kGtridBytes + i] = static_cast<char>(rmid >> (24 - 8 * i));
  if (t.imported) std::memcpy(out->data + kGtridBytes + 4, TheKit().applId, 8);
}

void FireOnce(Transaction& t, CallbackKind kind) {
  SmallList<Callback, 2> callbacks;
  {
    std::lock_guard lock(t.mutex);
    if (t.fired[kind]) return;
    // Marked and emptied under the lock, but run after its release, so that a callback may call
    // the kit on the same tid without deadlock and no second caller runs the list again.
    t.fired[kind] = true;
    callbacks = t.callbacks[kind];
    t.callbacks[kind].clear();
  }
  for (size_t i = 0; i < callbacks.size(); ++i) callbacks[i].fn(t.tid, callbacks[i].arg);
}

encina_status_t Doom(const TxnPtr& t) {
  {
    std::lock_guard lock(t->mutex);
    // A prepared subordinate never decides alone: its superior does.
    if (t->commitDecided || t->finished || t->inDoubt) return TRAN_TOO_LATE_TO_ABORT;
    // Repeating an abort is harmless: the first one has set the flag and woken the waiters.
    if (t->abortRequested) return 0;
    t->abortRequested = true;
    t->votes.notify_all();  // a superior waiting for its subordinates' votes gives up
    // Once resolution runs, only the flag is set here; the state is left alone.
    if (t->resolving || t->fired[kBeforeAbort]) return 0;
    t->state = TRAN_STATE_BEFORE_ABORT;
  }
  TXKIT_TRACE(kTraceTran, "tid %u doomed", t->tid);
  // Needs the mutex released above, since FireOnce locks it again.
  FireOnce(*t, kBeforeAbort);
  return 0;
}

// Called whenever something that held resolution back may have gone. It waits for an end or abort
// request, no prolonging and no associated thread; setting resolving under the mutex then lets a
// single caller through to Resolve.
void MaybeResolve(const TxnPtr& t) {
  {
    std::lock_guard lock(t->mutex);
    if (t->resolving || t->finished) return;
    if (!(t->endRequested || t->abortRequested) || t->prolong || t->activeThreads > 0) return;
    t->resolving = true;
  }
  Resolve(t);
}

}  // namespace txkit

using namespace txkit;

namespace txkit {

encina_status_t NewTransaction(const uint8_t* importedGtrid, TxnPtr* out) {
  Kit& kit = TheKit();
  if (!kit.initialized.load(std::memory_order_acquire)) return TRAN_NOT_INITIALIZED;
  if (!kit.ready.load(std::memory_order_acquire)) return TRAN_NOT_READY;
  auto t = std::make_shared<Transaction>();
  t->branches.resize(RmCount());
  if (importedGtrid) {
    t->imported = true;
    std::memcpy(t->gtrid, importedGtrid, kGtridBytes);
  } else {
    std::memcpy(t->gtrid, kit.applId, kApplIdBytes);
  }
  Table& table = TheTable();
  // The place is reserved first and given back on refusal, so two threads racing for the last one
  // cannot both get it. fetch_add returns the old count, hence >=.
  if (table.liveCount.fetch_add(1, std::memory_order_relaxed) >= kMaxLive) {
    table.liveCount.fetch_sub(1, std::memory_order_relaxed);
    return TRAN_TOO_MANY_TRANSACTIONS;
  }
  for (bool added = false; !added;) {
    t->tid = NextTid(table);  // after a wrap, a tid still live is passed over
    // The global id ends in the tid, so it is rewritten on each attempt, and before the
    // transaction becomes visible in the table. Tid 258 is stored as 0, 0, 1, 2.
    if (!importedGtrid)
      for (int i = 0; i < 4; ++i) t->gtrid[kApplIdBytes + i] = static_cast<uint8_t>(t->tid >> (24 - 8 * i));
    Shard& shard = ShardOf(table, t->tid);
    std::lock_guard lock(shard.mutex);
    added = shard.live.emplace(t->tid, t).second;
  }
  *out = std::move(t);
  return 0;
}

}  // namespace txkit

extern "C" encina_status_t tran_Begin(tran_tid_t parent, tran_tid_t* tid) {
  if (encina_status_t s = TakeInjected("tran_Begin")) return s;
  if (!tid) return TRAN_BAD_ARGUMENT;
  Kit& kit = TheKit();
  // Checked ahead of the parent, so a kit that is not ready is reported before an attempt at
  // nesting.
  if (!kit.initialized.load(std::memory_order_acquire)) return TRAN_NOT_INITIALIZED;
  if (!kit.ready.load(std::memory_order_acquire)) return TRAN_NOT_READY;
  if (parent != 0) return TRAN_NESTED_UNSUPPORTED;
  TxnPtr t;
  if (encina_status_t s = NewTransaction(nullptr, &t)) return s;
  *tid = t->tid;
  TXKIT_TRACE(kTraceTran, "tran_Begin: tid %u", t->tid);
  return 0;
}

extern "C" encina_status_t tran_End(tran_tid_t tid) {
  if (encina_status_t s = TakeInjected("tran_End")) return s;
  TxnPtr t = FindTransaction(tid);
  if (!t) {
    int state = 0, heuristic = 0;
    return FinishedOutcome(tid, &state, &heuristic) ? TRAN_ALREADY_ENDED : TRAN_UNKNOWN_TID;
  }
  encina_status_t result = 0;
  {
    std::lock_guard lock(t->mutex);
    if (t->imported) return TRAN_NOT_ORIGINATOR;
    if (t->endRequested) return TRAN_ALREADY_ENDED;
    t->endRequested = true;
    // The end is recorded even for a doomed transaction, and the caller learns of the rollback
    // from the result.
    if (t->abortRequested)
      result = TRAN_ALREADY_ABORTED;
    else if (!t->resolving)
      t->state = TRAN_STATE_INACTIVE;
  }
  TXKIT_TRACE(kTraceTran, "tran_End: tid %u", tid);
  // The result was fixed before this call, so 0 means that the end was accepted, not that the
  // transaction committed.
  MaybeResolve(t);
  return result;
}

extern "C" encina_status_t tran_Abort(tran_tid_t tid) {
  if (encina_status_t s = TakeInjected("tran_Abort")) return s;
  TxnPtr t = FindTransaction(tid);
  if (!t) {
    int state = 0, heuristic = 0;
    if (!FinishedOutcome(tid, &state, &heuristic)) return TRAN_UNKNOWN_TID;
    // Relies on the numeric order of the states: those from TRAN_STATE_BEFORE_ABORT upward count
    // as rolled back.
    return state >= TRAN_STATE_BEFORE_ABORT ? TRAN_ALREADY_ABORTED : TRAN_TOO_LATE_TO_ABORT;
  }
  TXKIT_TRACE(kTraceTran, "tran_Abort: tid %u", tid);
  encina_status_t s = Doom(t);
  // With no thread associated and nothing prolonging, resolution starts on this thread before the
  // call returns.
  MaybeResolve(t);
  return s;
}

extern "C" encina_status_t tran_RequireDistributedOutcome(tran_tid_t tid, int require) {
  if (encina_status_t s = TakeInjected("tran_RequireDistributedOutcome")) return s;
  TxnPtr t = FindTransaction(tid);
  if (!t) return NotLive(tid);
  std::lock_guard lock(t->mutex);
  t->distributed = require != 0;
  return 0;
}

extern "C" encina_status_t tran_RequestPromptFinish(tran_tid_t tid) {
  if (encina_status_t s = TakeInjected("tran_RequestPromptFinish")) return s;
  TxnPtr t = FindTransaction(tid);
  if (!t) return NotLive(tid);
  std::lock_guard lock(t->mutex);
  t->prompt = true;
  return 0;
}

extern "C" encina_status_t tran_ProlongResolution(tran_tid_t tid, int prolong) {
  if (encina_status_t s = TakeInjected("tran_ProlongResolution")) return s;
  TxnPtr t = FindTransaction(tid);
  if (!t) return NotLive(tid);
  {
    std::lock_guard lock(t->mutex);
    t->prolong = prolong != 0;
  }
  // Lifting the hold may remove the last obstacle, whereas setting it cannot. This runs outside
  // the block above because MaybeResolve takes the same mutex.
  if (!prolong) MaybeResolve(t);
  return 0;
}

// The name given to Register is the one under which a test injects a status for this call.
extern "C" encina_status_t tran_CallBeforeAbort(tran_tid_t tid, tran_callback_t fn, void* arg) {
  return Register(tid, kBeforeAbort, fn, arg, "tran_CallBeforeAbort");
}
extern "C" encina_status_t tran_CallTransactionallyBeforePrepare(tran_tid_t tid, tran_callback_t fn, void* arg) {
  return Register(tid, kBeforePrepare, fn, arg, "tran_CallTransactionallyBeforePrepare");
}
extern "C" encina_status_t tran_CallAfterResolution(tran_tid_t tid, tran_callback_t fn, void* arg) {
  return Register(tid, kAfterResolution, fn, arg, "tran_CallAfterResolution");
}
extern "C" encina_status_t tran_CallAfterFinished(tran_tid_t tid, tran_callback_t fn, void* arg) {
  return Register(tid, kAfterFinished, fn, arg, "tran_CallAfterFinished");
}

extern "C" encina_status_t tran_GetLocalState(tran_tid_t tid, int* state, int* heuristic) {
  if (encina_status_t s = TakeInjected("tran_GetLocalState")) return s;
  return ReadState(tid, state, heuristic);
}

// One engine's kit coordinates alone, so the global state is the local one.
extern "C" encina_status_t tran_GetGlobalState(tran_tid_t tid, int* state, int* heuristic) {
  // The separate name lets a test fail this query while tran_GetLocalState still succeeds.
  if (encina_status_t s = TakeInjected("tran_GetGlobalState")) return s;
  return ReadState(tid, state, heuristic);
}
