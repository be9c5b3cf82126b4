// Recovery: the recovery service's upcalls, decision records, replay, and
// the scan of the resource managers for branches of earlier starts.
// A decision record: "GXTD", the global id (16 bytes), 1 for commit, 0,
// the number of prepared branches (16 bits, big-endian), and when the
// transaction has subordinates their number (16 bits) and each one's
// application id and address (counted texts). Only commits are kept: a
// branch of this kit that no decision names was never decided, and is
// rolled back (presumed abort).
// A prepared record, kept by a subordinate before it votes yes: "GXTP", the
// global id, its superior's application id and address (counted texts),
// and its own subordinates as above. After a restart the transaction waits
// in doubt, its branches prepared, until its superior tells the decision.
#include "recovery.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "bytes.h"
#include "comm_message.h"
#include "comm_service.h"
#include "kit.h"
#include "resource_managers.h"
#include "storage.h"
#include "test_control.h"
#include "values.h"

namespace txkit {
namespace {

constexpr char kRecordMagic[4] = {'G', 'X', 'T', 'D'};
constexpr char kPreparedMagic[4] = {'G', 'X', 'T', 'P'};
constexpr size_t kMaxSubordinates = 1024;
constexpr size_t kMaxCommText = 256;
constexpr size_t kRecordBytes = 4 + kGtridBytes + 2 + 2;
constexpr tran_recServiceId_t kServiceId = 1;
constexpr size_t kMaxRecovered = 1u << 16;  // prepared branches read from one resource manager
constexpr unsigned long kRescanUsec = 1000000;
constexpr unsigned char kForce[4] = {0, 0, 0, 0};
constexpr unsigned char kLazy[4] = {0, 0x80, 0, 0};

struct Recovery {
  std::mutex mutex;  // the fields below
  bool have = false;
  tran_recWriteUpcall_t write = nullptr;
  tran_recPrepareUpcall_t prepare = nullptr;
  tran_recFinishUpcall_t finish = nullptr;
  std::vector<TxnPtr> replayed;
  bool scanStarted = false;
  uint64_t pendingRms = 0;  // bit per resource manager not yet asked

  std::mutex scanMutex;  // one scan at a time
};

Recovery& R() {
  static Recovery* r = new Recovery;  // never destroyed
  return *r;
}

bool Have(tran_recServiceId_t id) {
  Recovery& r = R();
  std::lock_guard lock(r.mutex);
  return r.have && id == kServiceId;
}

encina_status_t Mark(tran_recServiceId_t id, tran_tid_t tid, bool readOnly) {
  if (!Have(id)) return TRAN_NO_RECOVERY_SERVICE;
  TxnPtr t = FindTransaction(tid);
  if (!t) {
    int state = 0, heuristic = 0;
    return FinishedOutcome(tid, &state, &heuristic) ? TRAN_NOT_ACTIVE : TRAN_UNKNOWN_TID;
  }
  std::lock_guard lock(t->mutex);
  (readOnly ? t->recReadOnly : t->recRegistered) = true;
  return 0;
}

tran_logRecord_t NewRecord(const void* data, unsigned length) {
  return reinterpret_cast<tran_logRecord_t>(CopyValue(data, length, false));
}

// The subordinates that voted yes, as the records hold them.
void PutSubordinates(Writer& w, Transaction& t) {
  std::lock_guard lock(t.mutex);
  uint16_t n = 0;
  for (const Participant& p : t.subordinates) n += p.vote == kVoteYes;
  w.U16(n);
  for (const Participant& p : t.subordinates)
    if (p.vote == kVoteYes) {
      w.Text(p.applId);
      w.Text(p.address);
    }
}

bool GetSubordinates(Reader& r, std::vector<Participant>* out) {
  const size_t n = r.U16();
  if (r.bad || n > kMaxSubordinates) return false;
  for (size_t i = 0; i < n; ++i) {
    Participant p;
    p.applId = r.Text(kMaxCommText);
    p.address = r.Text(kMaxCommText);
    if (r.bad || p.address.empty()) return false;
    p.vote = kVoteYes;
    out->push_back(std::move(p));
  }
  return true;
}

// Hands a record to the write upcall, forced; false when it was not kept.
bool WriteForced(Transaction& t, const std::string& bytes) {
  Recovery& r = R();
  tran_recWriteUpcall_t write;
  {
    std::lock_guard lock(r.mutex);
    if (!r.have) return false;
    write = r.write;
  }
  tran_logRecord_t record = NewRecord(bytes.data(), static_cast<unsigned>(bytes.size()));
  if (!record) return false;
  if (write(kServiceId, t.tid, record, kForce) != 0) {
    TXKIT_TRACE(kTraceTran, "tid %u: the recovery service did not keep the record", t.tid);
    return false;
  }
  std::lock_guard lock(t.mutex);
  t.logged = true;
  return true;
}

// Commits a branch of a replayed decision; false when the resource manager
// cannot take it now.
bool CommitRecovered(Transaction& t, unsigned index, XID* xid) {
  int rc = XaCommit(index, xid, TMNOFLAGS);
  if (rc == XA_OK || rc == XAER_NOTA) return true;
  if (rc == XAER_RMFAIL || rc == XA_RETRY) return false;
  int bits = TRAN_HEURISTIC_HAZARD;
  if (rc >= XA_HEURMIX && rc <= XA_HEURHAZ) {
    XaForget(index, xid);
    bits = rc == XA_HEURCOM ? TRAN_HEURISTIC_COMMIT : rc == XA_HEURRB ? TRAN_HEURISTIC_ROLLBACK | TRAN_HEURISTIC_MIXED
           : rc == XA_HEURMIX ? TRAN_HEURISTIC_MIXED : TRAN_HEURISTIC_HAZARD;
  } else if (rc == XAER_RMERR || (rc >= XA_RBBASE && rc <= XA_RBEND)) {
    bits = TRAN_HEURISTIC_MIXED;  // rolled back after the decision
  }
  std::lock_guard lock(t.mutex);
  t.heuristic |= bits;
  return true;
}

}  // namespace

bool LogDecision(Transaction& t, unsigned prepared) {
  {
    Recovery& r = R();
    std::lock_guard lock(r.mutex);
    if (!r.have) return true;
  }
  bool subordinates;
  {
    std::lock_guard lock(t.mutex);
    subordinates = !t.subordinates.empty();
  }
  Writer w;
  w.out.append(kRecordMagic, 4);
  w.out.append(reinterpret_cast<const char*>(t.gtrid), kGtridBytes);
  w.U8(1);
  w.U8(0);
  w.U16(static_cast<uint16_t>(prepared));
  if (subordinates) PutSubordinates(w, t);
  return WriteForced(t, w.out);
}

bool LogPrepared(Transaction& t) {
  Writer w;
  w.out.append(kPreparedMagic, 4);
  w.out.append(reinterpret_cast<const char*>(t.gtrid), kGtridBytes);
  {
    std::lock_guard lock(t.mutex);
    w.Text(t.superiorApplId);
    w.Text(t.superiorAddress);
  }
  PutSubordinates(w, t);
  return WriteForced(t, w.out);
}

void PrepareUpcall(Transaction& t) {
  {
    std::lock_guard lock(t.mutex);
    if (!t.recRegistered || t.replayed) return;
  }
  Recovery& r = R();
  tran_recPrepareUpcall_t prepare;
  {
    std::lock_guard lock(r.mutex);
    prepare = r.prepare;
  }
  if (!prepare) return;
  if (tran_logRecord_t record = NewRecord("", 0)) prepare(kServiceId, t.tid, record);
}

void FinishUpcall(Transaction& t) {
  bool logged;
  {
    std::lock_guard lock(t.mutex);
    logged = t.logged;
    if (!logged && !t.recRegistered) return;
  }
  Recovery& r = R();
  tran_recFinishUpcall_t finish;
  {
    std::lock_guard lock(r.mutex);
    finish = r.finish;
  }
  if (!finish) return;
  if (logged) CrashPoint("before_finish");
  finish(kServiceId, t.tid, kLazy);
}

bool RecoverBranches() {
  Recovery& r = R();
  std::lock_guard scan(r.scanMutex);
  uint64_t pending;
  {
    std::lock_guard lock(r.mutex);
    if (!r.scanStarted) {
      r.scanStarted = true;
      const unsigned n = RmCount();
      r.pendingRms = n >= 64 ? ~0ull : (1ull << n) - 1;
    }
    pending = r.pendingRms;
    if (!pending && r.replayed.empty()) return true;
  }
  const uint8_t* self = TheKit().applId;
  std::vector<TxnPtr> replayed;
  {
    std::lock_guard lock(r.mutex);
    replayed = r.replayed;
  }
  for (unsigned i = 0; i < RmCount(); ++i) {
    if (!(pending >> i & 1)) continue;
    std::vector<XID> xids;
    if (!XaRecoverAll(i, &xids, kMaxRecovered)) continue;
    bool clean = true;
    for (XID& xid : xids) {
      if (xid.formatID != TMXA_FORMAT_ID || xid.gtrid_length != kGtridBytes) continue;
      // A branch of a transaction this kit imported names this kit after
      // the resource manager's id.
      const bool imported = xid.bqual_length == 12 && std::memcmp(xid.data + kGtridBytes + 4, self, 8) == 0;
      if (xid.bqual_length != 4 && !imported) continue;
      Transaction* decided = nullptr;
      for (const TxnPtr& t : replayed)
        if (t->imported == imported && std::memcmp(t->gtrid, xid.data, kGtridBytes) == 0) decided = t.get();
      if (decided && decided->inDoubt) {
        // Prepared, waiting for the superior: kept as it is.
        std::lock_guard lock(decided->mutex);
        decided->branches[i].started = true;
        decided->branches[i].outcome = Outcome::kPrepared;
      } else if (decided) {
        if (!CommitRecovered(*decided, i, &xid)) clean = false;
      } else if (imported) {
        // Prepared here, but no yes vote was promised for it.
        int rc = XaRollback(i, &xid);
        TXKIT_TRACE(kTraceTran, "rm %u: imported branch without a prepared record rolled back (%d)", i + 1, rc);
        if (rc == XAER_RMFAIL || rc == XA_RETRY) clean = false;
      } else if (std::memcmp(xid.data, self, 8) == 0 && std::memcmp(xid.data + 8, self + 8, 4) != 0) {
        // This kit prepared it in an earlier start and decided nothing.
        int rc = XaRollback(i, &xid);
        TXKIT_TRACE(kTraceTran, "rm %u: branch of an earlier start rolled back (%d)", i + 1, rc);
        if (rc == XAER_RMFAIL || rc == XA_RETRY) clean = false;
      }
    }
    if (clean) {
      std::lock_guard lock(r.mutex);
      r.pendingRms &= ~(1ull << i);
    }
  }
  {
    std::lock_guard lock(r.mutex);
    pending = r.pendingRms;
    if (!pending) r.replayed.clear();
  }
  if (pending) {
    RequestAlarm(kRescanUsec);
    return false;
  }
  // Decisions are carried out (those with subordinates finish at their
  // last ACK); transactions in doubt wait for their superiors.
  for (const TxnPtr& t : replayed)
    if (!t->inDoubt) Finish(t, TRAN_STATE_COMMIT_COMPLETE);
  return true;
}

bool RecoveryPending() {
  Recovery& r = R();
  std::lock_guard lock(r.mutex);
  return r.scanStarted && (r.pendingRms || !r.replayed.empty());
}

}  // namespace txkit

using namespace txkit;

extern "C" const unsigned tran_recOptimizationsSize = 4;
extern "C" const unsigned char tran_recOptimizationsSupported[4] = {0, 0x80, 0, 0};

extern "C" encina_status_t tran_RecInit(tran_recWriteUpcall_t write, tran_recPrepareUpcall_t prepare, void*, void*,
                                        tran_recFinishUpcall_t finish, void*, tran_recServiceId_t* id) {
  if (encina_status_t s = TakeInjected("tran_RecInit")) return s;
  if (!write || !finish || !id) return TRAN_BAD_ARGUMENT;
  Recovery& r = R();
  std::lock_guard lock(r.mutex);
  if (r.have) return TRAN_ALREADY_INITIALIZED;
  r.have = true;
  r.write = write;
  r.prepare = prepare;
  r.finish = finish;
  *id = kServiceId;
  return 0;
}

extern "C" encina_status_t tran_RecDynamicallyRegisters(tran_recServiceId_t id, int, int, int) {
  if (encina_status_t s = TakeInjected("tran_RecDynamicallyRegisters")) return s;
  return Have(id) ? 0 : TRAN_NO_RECOVERY_SERVICE;
}

extern "C" encina_status_t tran_RecRegister(tran_recServiceId_t id, tran_tid_t tid, int, int, int) {
  if (encina_status_t s = TakeInjected("tran_RecRegister")) return s;
  return Mark(id, tid, false);
}

extern "C" encina_status_t tran_RecReadOnly(tran_recServiceId_t id, tran_tid_t tid) {
  if (encina_status_t s = TakeInjected("tran_RecReadOnly")) return s;
  return Mark(id, tid, true);
}

extern "C" encina_status_t tran_RecReplay(tran_recServiceId_t id, tran_tid_t tid, tran_logRecord_t record) {
  if (encina_status_t s = TakeInjected("tran_RecReplay")) return s;
  if (!Have(id)) return TRAN_NO_RECOVERY_SERVICE;
  if (tid == 0 || !record) return TRAN_BAD_ARGUMENT;
  if (TheKit().ready.load(std::memory_order_acquire)) return TRAN_TOO_LATE;
  const Value* v = AsValue(record);
  const uint8_t* p = static_cast<const uint8_t*>(v->data);
  if (!p || v->length < 4 + kGtridBytes) return TRAN_BAD_LOG_RECORD;
  auto t = std::make_shared<Transaction>();
  t->tid = tid;
  std::memcpy(t->gtrid, p + 4, kGtridBytes);
  Reader rd(p + 4 + kGtridBytes, v->length - 4 - kGtridBytes);
  unsigned branches = 0;
  if (std::memcmp(p, kRecordMagic, 4) == 0) {
    if (rd.U8() != 1 || rd.bad) return TRAN_BAD_LOG_RECORD;
    rd.U8();
    branches = rd.U16();
    if (rd.bad || (rd.left && !GetSubordinates(rd, &t->subordinates)) || rd.left) return TRAN_BAD_LOG_RECORD;
    t->state = TRAN_STATE_COMMITTED;
    t->commitDecided = true;
    t->decisionSent = !t->subordinates.empty();
  } else if (std::memcmp(p, kPreparedMagic, 4) == 0) {
    t->superiorApplId = rd.Text(kMaxCommText);
    t->superiorAddress = rd.Text(kMaxCommText);
    if (rd.bad || t->superiorAddress.empty() || !GetSubordinates(rd, &t->subordinates) || rd.left)
      return TRAN_BAD_LOG_RECORD;
    t->state = TRAN_STATE_PREPARED;
    t->imported = t->inDoubt = t->prepareAsked = true;
  } else {
    return TRAN_BAD_LOG_RECORD;
  }
  t->endRequested = t->resolving = true;
  t->logged = t->recRegistered = t->replayed = true;
  t->branches.resize(RmCount());
  for (int k = 0; k < kCallbackKinds; ++k) t->fired[k] = k == kBeforePrepare || k == kAfterResolution;
  if (!AddReplayed(t)) return TRAN_BAD_LOG_RECORD;
  if (t->inDoubt || !t->subordinates.empty()) CommRegister(t);
  Recovery& r = R();
  std::lock_guard lock(r.mutex);
  r.replayed.push_back(t);
  TXKIT_TRACE(kTraceTran, "replayed tid %u: %s, %u branches, %u subordinates", tid,
              t->inDoubt ? "in doubt" : "commit", branches, static_cast<unsigned>(t->subordinates.size()));
  return 0;
}

extern "C" tran_logRecord_t tran_LogRecordCons(void* data, unsigned length, tran_release_t release) {
  if (length && !data) return nullptr;
  return reinterpret_cast<tran_logRecord_t>(NewValue(data, length, release, false));
}
extern "C" void* tran_LogRecordData(tran_logRecord_t record) { return record ? AsValue(record)->data : nullptr; }
extern "C" unsigned tran_LogRecordLength(tran_logRecord_t record) { return record ? AsValue(record)->length : 0; }
extern "C" encina_status_t tran_LogRecordDestroy(tran_logRecord_t record) { return Destroy(AsValue(record)); }
