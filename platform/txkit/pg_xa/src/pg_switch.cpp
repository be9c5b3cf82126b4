// The XA switch over libpq. Per resource manager: its connection string, a
// pool of idle connections and the table of its branches. Per thread: which
// resource managers it opened, the branch it holds active in each, and its
// recovery scans. No lock is held while a statement runs: a branch being
// worked on is marked busy instead.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pg_xa.h"

namespace pgxa {
namespace {

constexpr size_t kMaxInfo = 256;
constexpr size_t kMaxScan = 100000;  // xids one recovery scan keeps

enum class State { kActive, kSuspended, kIdle, kRollbackOnly, kPrepared };

// A branch id as the table's key: the XID's bytes, compared and hashed
// without making its gid text.
struct XidKey {
  size_t hash = 0;  // of the bytes, made once by MakeKey
  uint8_t size = 0;
  uint8_t bytes[6 + XIDDATASIZE];  // format id (4), the two lengths (1 each), the data
  bool operator==(const XidKey& o) const { return size == o.size && std::memcmp(bytes, o.bytes, size) == 0; }
};

struct XidKeyHash {
  size_t operator()(const XidKey& k) const { return k.hash; }
};

// False for an XID that no gid can hold (the lengths pgxa_format_gid takes).
bool MakeKey(const XID* xid, XidKey* key) {
  if (!xid || xid->formatID == -1 || xid->gtrid_length < 1 || xid->gtrid_length > MAXGTRIDSIZE ||
      xid->bqual_length < 0 || xid->bqual_length > MAXBQUALSIZE ||
      13 + 2 * (xid->gtrid_length + xid->bqual_length) > PGXA_GID_MAX)
    return false;
  const uint32_t format = static_cast<uint32_t>(xid->formatID);
  for (int i = 0; i < 4; ++i) key->bytes[i] = static_cast<uint8_t>(format >> (24 - 8 * i));
  key->bytes[4] = static_cast<uint8_t>(xid->gtrid_length);
  key->bytes[5] = static_cast<uint8_t>(xid->bqual_length);
  const size_t n = static_cast<size_t>(xid->gtrid_length + xid->bqual_length);
  std::memcpy(key->bytes + 6, xid->data, n);
  key->size = static_cast<uint8_t>(6 + n);
  key->hash = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(key->bytes), key->size));
  return true;
}

struct Branch {
  XidKey key;
  std::string gid;  // made once, for the statements that name it
  PGconn* conn = nullptr;  // null for a prepared branch whose connection broke
  State state = State::kActive;
  uint64_t owner = 0;      // the thread holding it active
  bool busy = false;       // a statement runs on it
};

// Branches are kept in shards by gid, each with its own lock, so that
// threads working on their own branches seldom meet on one.
struct alignas(64) BranchShard {
  std::mutex mutex;
  std::unordered_map<XidKey, std::unique_ptr<Branch>, XidKeyHash> branches;
};
constexpr size_t kBranchShards = 16;

struct Rm {
  int rmid = 0;
  std::string info;
  std::mutex poolMutex;  // the pool and the count of threads that opened it
  std::vector<PGconn*> idle;
  int openThreads = 0;
  BranchShard shards[kBranchShards];
};

BranchShard& ShardOf(Rm& rm, const XidKey& key) { return rm.shards[(key.hash >> 7) % kBranchShards]; }

struct Slot {
  int rmid;
  bool open = false;
  Branch* current = nullptr;  // held active by this thread
  // The idle connection this thread used last: its next branch takes it
  // again, so each thread keeps talking to the same server process, as a
  // client with connections of its own does.
  PGconn* home = nullptr;
  bool scanning = false;
  std::vector<XID> scan;
  size_t scanPos = 0;
};

// Reached through a plain pointer so that it stays usable while other
// thread-local objects are destroyed (the kit closes resource managers from
// its own thread-exit code); freed when the thread closes its last one.
struct ThreadSlots {
  uint64_t serial;
  std::vector<Slot> slots;
};
thread_local ThreadSlots* t_slots = nullptr;
std::atomic<uint64_t> g_nextSerial{1};

// Resource managers are never freed: branches may outlive every thread's
// xa_close. Ids below kDirect are found without a lock (every call looks
// its resource manager up).
constexpr int kDirect = 256;

struct Registry {
  std::atomic<Rm*> direct[kDirect] = {};
  std::mutex mutex;
  std::unordered_map<int, Rm*> others;
};

Registry& Rms() {
  static Registry* registry = new Registry;
  return *registry;
}

Rm* FindRm(int rmid) {
  Registry& r = Rms();
  if (rmid >= 0 && rmid < kDirect) return r.direct[rmid].load(std::memory_order_acquire);
  std::lock_guard lock(r.mutex);
  auto it = r.others.find(rmid);
  return it == r.others.end() ? nullptr : it->second;
}

// The resource manager of that id, made with `info` when new; null when it
// exists with another connection string.
Rm* FindOrMakeRm(int rmid, const char* info) {
  Registry& r = Rms();
  std::lock_guard lock(r.mutex);
  Rm* rm = rmid >= 0 && rmid < kDirect ? r.direct[rmid].load() : nullptr;
  if (!rm && !(rmid >= 0 && rmid < kDirect)) {
    auto it = r.others.find(rmid);
    if (it != r.others.end()) rm = it->second;
  }
  if (rm) return rm->info == info ? rm : nullptr;
  rm = new Rm;
  rm->rmid = rmid;
  rm->info = info;
  if (rmid >= 0 && rmid < kDirect)
    r.direct[rmid].store(rm, std::memory_order_release);
  else
    r.others.emplace(rmid, rm);
  return rm;
}

Slot* FindSlot(int rmid) {
  if (!t_slots) return nullptr;
  for (Slot& s : t_slots->slots)
    if (s.rmid == rmid) return &s;
  return nullptr;
}

Slot& MakeSlot(int rmid) {
  if (!t_slots) t_slots = new ThreadSlots{g_nextSerial.fetch_add(1), {}};
  if (Slot* s = FindSlot(rmid)) return *s;
  Slot& slot = t_slots->slots.emplace_back();
  slot.rmid = rmid;
  return slot;
}

uint64_t Me() { return t_slots ? t_slots->serial : 0; }

void IgnoreNotice(void*, const char*) {}

PGconn* Connect(const std::string& info) {
  PGconn* conn = PQconnectdb(info.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    PQfinish(conn);
    return nullptr;
  }
  PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
  return conn;
}

PGconn* TakeConn(Rm& rm) {
  PGconn* conn = nullptr;
  if (Slot* slot = FindSlot(rm.rmid); slot && slot->home) {
    conn = slot->home;
    slot->home = nullptr;
  } else {
    std::lock_guard lock(rm.poolMutex);
    if (!rm.idle.empty()) {
      conn = rm.idle.back();
      rm.idle.pop_back();
    }
  }
  if (conn && PQstatus(conn) == CONNECTION_OK) return conn;
  PQfinish(conn);
  return Connect(rm.info);
}

// Kept by the thread or back to the pool when it is usable and outside a
// transaction; the pool keeps at most one idle connection per open thread
// and one more.
void GiveBack(Rm& rm, PGconn* conn) {
  if (!conn) return;
  if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE) {
    if (Slot* slot = FindSlot(rm.rmid); slot && slot->open && !slot->home) {
      slot->home = conn;
      return;
    }
    std::lock_guard lock(rm.poolMutex);
    if (rm.idle.size() <= static_cast<size_t>(rm.openThreads)) {
      rm.idle.push_back(conn);
      return;
    }
  }
  PQfinish(conn);
}

struct Outcome {
  bool ok = false;
  bool broken = false;  // the connection is gone: the server's state is unknown
  bool isTrue = false;  // a row result whose first field is "t"
  char sqlstate[6] = "";
  char tag[24] = "";    // the command's tag, cut
  bool Is(const char* state) const { return std::strcmp(sqlstate, state) == 0; }
  bool Class(const char* two) const { return sqlstate[0] == two[0] && sqlstate[1] == two[1]; }
};

// A bounded copy, always terminated.
void Copy(char* out, size_t size, const char* text) {
  size_t n = 0;
  while (n + 1 < size && text[n]) {
    out[n] = text[n];
    ++n;
  }
  out[n] = 0;
}

Outcome Read(PGconn* conn, PGresult* r) {
  Outcome o;
  ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  o.ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (r) {
    if (const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE)) Copy(o.sqlstate, sizeof o.sqlstate, s);
    Copy(o.tag, sizeof o.tag, PQcmdStatus(r));
    o.isTrue = status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0 && PQgetvalue(r, 0, 0)[0] == 't';
  }
  o.broken = PQstatus(conn) != CONNECTION_OK;
  return o;
}

Outcome Exec(PGconn* conn, const char* sql) {
  PGresult* r = PQexec(conn, sql);
  Outcome o = Read(conn, r);
  PQclear(r);
  return o;
}

// The results of a query of two statements; `count` how many came (a third
// or later is read and dropped). With none, the second tells why.
struct TwoOutcomes {
  Outcome at[2];
  int count = 0;
};

TwoOutcomes ExecTwo(PGconn* conn, const char* sql) {
  TwoOutcomes all;
  if (PQsendQuery(conn, sql)) {
    while (PGresult* r = PQgetResult(conn)) {
      if (all.count < 2) all.at[all.count] = Read(conn, r);
      ++all.count;
      PQclear(r);
    }
  }
  if (all.count == 0) all.at[1].broken = PQstatus(conn) != CONNECTION_OK;
  return all;
}

// The XA code for a transaction the server rolled back.
int RollbackCode(const Outcome& o) {
  if (!o.sqlstate[0]) return XA_RBROLLBACK;
  if (o.Class("23")) return XA_RBINTEGRITY;
  if (o.Is("40P01")) return XA_RBDEADLOCK;
  if (o.Is("57014") || o.Is("25P03")) return XA_RBTIMEOUT;
  if (o.Class("08")) return XA_RBCOMMFAIL;
  if (o.Class("40")) return XA_RBROLLBACK;
  return XA_RBOTHER;
}

// A statement naming a gid: "<verb> '<gid>'" (a gid holds only hexadecimal
// digits, "gx" and ':', so it is quoted as it stands).
struct Statement {
  char text[128 + PGXA_GID_MAX];
  Statement(const char* verb, const char* gid) {
    size_t n = std::strlen(verb);
    std::memcpy(text, verb, n);
    text[n++] = ' ';
    text[n++] = '\'';
    for (const char* g = gid; *g && n + 3 < sizeof text; ++g) text[n++] = *g;
    text[n++] = '\'';
    text[n] = 0;
  }
};

// Leaves the connection outside any transaction.
void EndBlock(PGconn* conn) {
  if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE) Exec(conn, "ROLLBACK");
}

bool Gid(const XID* xid, std::string* gid) {
  char text[PGXA_GID_MAX + 1];
  if (pgxa_format_gid(xid, text, sizeof text) < 0) return false;
  gid->assign(text);
  return true;
}

// The branch, marked busy, under the resource manager's lock; XAER_NOTA or
// XAER_PROTO when it is missing or in use.
int Claim(Rm& rm, const XidKey& key, Branch** out) {
  BranchShard& shard = ShardOf(rm, key);
  auto it = shard.branches.find(key);
  if (it == shard.branches.end()) return XAER_NOTA;
  if (it->second->busy) return XAER_PROTO;
  *out = it->second.get();
  return XA_OK;
}

void Drop(Rm& rm, Branch* b) {
  BranchShard& shard = ShardOf(rm, b->key);
  std::lock_guard lock(shard.mutex);
  shard.branches.erase(b->key);
}

void Release(Rm& rm, Branch* b) {
  std::lock_guard lock(ShardOf(rm, b->key).mutex);
  b->busy = false;
}

// COMMIT PREPARED or ROLLBACK PREPARED, on the branch's connection when it
// has one. `b` may be null (a branch known only to the server).
int FinishPrepared(Rm& rm, Branch* b, const XID* xid, const char* verb) {
  char text[PGXA_GID_MAX + 1] = "";
  if (!b) pgxa_format_gid(xid, text, sizeof text);
  const Statement statement(verb, b ? b->gid.c_str() : text);
  PGconn* conn = b && b->conn ? b->conn : TakeConn(rm);
  if (b) b->conn = nullptr;
  if (!conn) {
    if (b) Release(rm, b);
    return XAER_RMFAIL;
  }
  Outcome o = Exec(conn, statement.text);
  if (o.broken) {
    PQfinish(conn);
    if (b) Release(rm, b);
    return XAER_RMFAIL;
  }
  GiveBack(rm, conn);
  if (o.ok || o.Is("42704")) {
    if (b) Drop(rm, b);
    return o.ok ? XA_OK : XAER_NOTA;
  }
  if (b) Release(rm, b);
  return XAER_RMFAIL;  // still prepared: the caller tries again
}

// Rolls back a branch that is not prepared; its connection goes back.
int RollbackOpen(Rm& rm, Branch* b, int answer) {
  EndBlock(b->conn);
  GiveBack(rm, b->conn);
  b->conn = nullptr;
  Drop(rm, b);
  return answer;
}

// A branch's connection broke: the server has dropped its transaction.
int Lose(Rm& rm, Branch* b, int answer) {
  PQfinish(b->conn);
  b->conn = nullptr;
  Drop(rm, b);
  return answer;
}

// What a call on a branch works on.
struct Target {
  Rm* rm = nullptr;
  XidKey key;
  BranchShard* shard = nullptr;
};

// The call's resource manager and branch key; an XA code when it cannot go on.
int Find(const XID* xid, int rmid, long flags, Target* t) {
  if (flags & TMASYNC) return XAER_ASYNC;
  t->rm = FindRm(rmid);
  if (!t->rm) return XAER_PROTO;
  if (!MakeKey(xid, &t->key)) return XAER_INVAL;
  t->shard = &ShardOf(*t->rm, t->key);
  return XA_OK;
}

// Finds the branch of a call and marks it busy for it. `check`, under the
// shard's lock, is given the lookup's answer and the branch (null when
// missing) and answers XA_OK for the call to go on.
template <typename Check>
int ClaimFor(XID* xid, int rmid, long flags, Rm** rm, Branch** b, Check check) {
  Target t;
  if (int rc = Find(xid, rmid, flags, &t)) return rc;
  *rm = t.rm;
  *b = nullptr;
  std::lock_guard lock(t.shard->mutex);
  const int found = Claim(*t.rm, t.key, b);
  if (int rc = check(found, *b)) return rc;
  if (*b) (*b)->busy = true;
  return XA_OK;
}

// ---- the entry points ------------------------------------------------------

int Open(char* info, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  if (!info || std::strlen(info) > kMaxInfo) return XAER_INVAL;
  Rm* rm = FindOrMakeRm(rmid, info);
  if (!rm) return XAER_INVAL;
  Slot& slot = MakeSlot(rmid);
  if (slot.open) return XA_OK;
  bool connected;
  {
    std::lock_guard lock(rm->poolMutex);
    connected = !rm->idle.empty();
  }
  PGconn* first = nullptr;
  if (!connected && !(first = Connect(rm->info))) return XAER_RMERR;
  slot.open = true;
  std::lock_guard lock(rm->poolMutex);
  ++rm->openThreads;
  if (first) rm->idle.push_back(first);
  return XA_OK;
}

int Close(char*, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  Slot* slot = FindSlot(rmid);
  if (!slot || !slot->open) return XA_OK;
  if (slot->current) return XAER_PROTO;
  slot->open = false;
  PGconn* home = slot->home;
  slot->home = nullptr;
  if (Rm* rm = FindRm(rmid)) {
    std::vector<PGconn*> closing;
    {
      std::lock_guard lock(rm->poolMutex);
      if (home) rm->idle.push_back(home);  // another thread's now
      if (--rm->openThreads == 0) closing.swap(rm->idle);
    }
    for (PGconn* c : closing) PQfinish(c);
  }
  bool any = false;
  for (const Slot& s : t_slots->slots) any = any || s.open;
  if (!any) {
    delete t_slots;
    t_slots = nullptr;
  }
  return XA_OK;
}

int Start(XID* xid, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  if ((flags & ~(TMJOIN | TMRESUME | TMNOWAIT)) || ((flags & TMJOIN) && (flags & TMRESUME))) return XAER_INVAL;
  Slot* slot = FindSlot(rmid);
  Rm* rm = FindRm(rmid);
  if (!slot || !slot->open || !rm) return XAER_PROTO;
  if (slot->current) return XAER_PROTO;
  XidKey key;
  if (!MakeKey(xid, &key)) return XAER_INVAL;
  BranchShard& shard = ShardOf(*rm, key);
  if (!(flags & (TMJOIN | TMRESUME))) {
    std::string gid;
    Gid(xid, &gid);
    Branch* b;
    {
      std::lock_guard lock(shard.mutex);
      auto [it, added] = shard.branches.emplace(key, std::make_unique<Branch>());
      if (!added) return XAER_DUPID;
      b = it->second.get();
      b->key = key;
      b->gid = std::move(gid);
      b->owner = Me();
      b->busy = true;
    }
    PGconn* conn = TakeConn(*rm);
    Outcome o;
    if (conn) o = Exec(conn, "BEGIN");
    if (conn && o.broken) {
      // A pooled connection the server dropped meanwhile: one more try on a new one.
      PQfinish(conn);
      conn = Connect(rm->info);
      if (conn) o = Exec(conn, "BEGIN");
    }
    if (!conn || !o.ok) {
      if (conn) PQfinish(conn);
      Drop(*rm, b);
      return XAER_RMFAIL;
    }
    std::lock_guard lock(shard.mutex);
    b->conn = conn;
    b->busy = false;
    slot->current = b;
    return XA_OK;
  }
  std::lock_guard lock(shard.mutex);
  Branch* b = nullptr;
  if (int rc = Claim(*rm, key, &b)) return rc;
  switch (b->state) {
    case State::kSuspended: break;
    case State::kIdle:
      if (flags & TMRESUME) return XAER_PROTO;
      break;
    case State::kRollbackOnly: return XA_RBROLLBACK;
    default: return XAER_PROTO;  // active on another thread, or prepared
  }
  b->state = State::kActive;
  b->owner = Me();
  slot->current = b;
  return XA_OK;
}

int End(XID* xid, int rmid, long flags) {
  const long action = flags & (TMSUSPEND | TMSUCCESS | TMFAIL);
  if (!(flags & TMASYNC) && action != TMSUSPEND && action != TMSUCCESS && action != TMFAIL) return XAER_INVAL;
  Target target;
  if (int rc = Find(xid, rmid, flags, &target)) return rc;
  Rm* rm = target.rm;
  const XidKey& key = target.key;
  BranchShard& shard = *target.shard;
  Slot* slot = FindSlot(rmid);
  std::lock_guard lock(shard.mutex);
  Branch* b = nullptr;
  if (int rc = Claim(*rm, key, &b)) return rc;
  const bool mine = b->state == State::kActive && b->owner == Me();
  if (b->state == State::kActive && !mine) return XAER_PROTO;
  if (mine && slot) slot->current = nullptr;
  if (action == TMSUSPEND) {
    if (!mine) return XAER_PROTO;
    b->state = State::kSuspended;
    return XA_OK;
  }
  if (b->state == State::kPrepared) return XAER_PROTO;
  if (action == TMFAIL) {
    b->state = State::kRollbackOnly;
    return XA_RBROLLBACK;
  }
  if (b->state == State::kRollbackOnly) return XA_RBROLLBACK;
  // A statement that failed left the server's transaction able only to
  // roll back; a broken connection took the transaction with it.
  if (PQstatus(b->conn) != CONNECTION_OK) {
    b->state = State::kRollbackOnly;
    return XA_RBCOMMFAIL;
  }
  if (PQtransactionStatus(b->conn) != PQTRANS_INTRANS) {
    b->state = State::kRollbackOnly;
    return XA_RBROLLBACK;
  }
  b->state = State::kIdle;
  return XA_OK;
}

int Prepare(XID* xid, int rmid, long flags) {
  Rm* rm;
  Branch* b;
  int rc = ClaimFor(xid, rmid, flags, &rm, &b, [](int found, Branch* b) {
    if (found) return found;
    return b->state == State::kIdle || b->state == State::kRollbackOnly ? XA_OK : XAER_PROTO;
  });
  if (rc) return rc;
  if (b->state == State::kRollbackOnly) return RollbackOpen(*rm, b, XA_RBROLLBACK);
  // One round trip: whether the branch changed anything, and its prepare.
  const TwoOutcomes r =
      ExecTwo(b->conn, Statement("SELECT pg_current_xact_id_if_assigned() IS NULL; PREPARE TRANSACTION", b->gid.c_str()).text);
  const Outcome& last = r.at[1];
  if (last.broken) return Lose(*rm, b, XAER_RMFAIL);  // prepared or not: the caller rolls it back
  if (r.count != 2 || !r.at[0].ok || !last.ok || std::strcmp(last.tag, "PREPARE TRANSACTION") != 0)
    return RollbackOpen(*rm, b, RollbackCode(!r.at[0].ok ? r.at[0] : last));
  if (r.at[0].isTrue) {
    Outcome done = Exec(b->conn, Statement("COMMIT PREPARED", b->gid.c_str()).text);
    if (done.ok) {
      GiveBack(*rm, b->conn);
      b->conn = nullptr;
      Drop(*rm, b);
      return XA_RDONLY;
    }
    if (done.broken) {
      PQfinish(b->conn);
      b->conn = nullptr;
    }
  }
  std::lock_guard lock(ShardOf(*rm, b->key).mutex);
  b->state = State::kPrepared;
  b->busy = false;
  return XA_OK;
}

int Commit(XID* xid, int rmid, long flags) {
  Rm* rm;
  Branch* b;
  int rc = ClaimFor(xid, rmid, flags, &rm, &b, [flags](int found, Branch* b) {
    if (flags & TMONEPHASE) {
      if (found) return found;
      return b->state == State::kIdle || b->state == State::kRollbackOnly ? XA_OK : XAER_PROTO;
    }
    if (found == XAER_PROTO) return found;
    return b && b->state != State::kPrepared ? XAER_PROTO : XA_OK;  // unknown: maybe prepared by another process
  });
  if (rc) return rc;
  if (!(flags & TMONEPHASE)) return FinishPrepared(*rm, b, xid, "COMMIT PREPARED");
  if (b->state == State::kRollbackOnly) return RollbackOpen(*rm, b, XA_RBROLLBACK);
  Outcome o = Exec(b->conn, "COMMIT");
  if (o.broken) return Lose(*rm, b, XAER_RMFAIL);  // the commit may or may not have happened
  if (!o.ok) return RollbackOpen(*rm, b, RollbackCode(o));
  return RollbackOpen(*rm, b, std::strcmp(o.tag, "COMMIT") == 0 ? XA_OK : XA_RBROLLBACK);
}

int Rollback(XID* xid, int rmid, long flags) {
  Rm* rm;
  Branch* b;
  int rc = ClaimFor(xid, rmid, flags, &rm, &b, [rmid](int found, Branch* b) {
    if (found == XAER_PROTO) return found;
    if (b && b->state == State::kActive) {
      if (b->owner != Me()) return XAER_PROTO;
      if (Slot* slot = FindSlot(rmid)) slot->current = nullptr;
    }
    return XA_OK;
  });
  if (rc) return rc;
  if (b && b->state != State::kPrepared) return RollbackOpen(*rm, b, XA_OK);
  return FinishPrepared(*rm, b, xid, "ROLLBACK PREPARED");
}

int Recover(XID* xids, long count, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  if (count < 0 || (count > 0 && !xids)) return XAER_INVAL;
  Slot* slot = FindSlot(rmid);
  Rm* rm = FindRm(rmid);
  if (!slot || !slot->open || !rm) return XAER_PROTO;
  if (flags & TMSTARTRSCAN) {
    PGconn* conn = TakeConn(*rm);
    if (!conn) return XAER_RMFAIL;
    PGresult* r = PQexec(conn,
                         "SELECT gid FROM pg_prepared_xacts WHERE database = current_database() "
                         "AND gid LIKE 'gx:%'");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      PQclear(r);
      GiveBack(*rm, conn);
      return XAER_RMERR;
    }
    slot->scan.clear();
    for (int i = 0; i < PQntuples(r) && slot->scan.size() < kMaxScan; ++i) {
      XID x;
      if (pgxa_parse_gid(PQgetvalue(r, i, 0), &x)) slot->scan.push_back(x);
    }
    PQclear(r);
    GiveBack(*rm, conn);
    slot->scanPos = 0;
    slot->scanning = true;
  } else if (!slot->scanning) {
    return XAER_PROTO;
  }
  long n = 0;
  while (n < count && slot->scanPos < slot->scan.size()) xids[n++] = slot->scan[slot->scanPos++];
  if (flags & TMENDRSCAN) {
    slot->scanning = false;
    slot->scan.clear();
  }
  return static_cast<int>(n);
}

// The server never completes a branch on its own, so there is nothing to forget.
int Forget(XID*, int, long flags) { return (flags & TMASYNC) ? XAER_ASYNC : XAER_NOTA; }

int Complete(int*, int*, int, long) { return XAER_PROTO; }

}  // namespace
}  // namespace pgxa

extern "C" {

struct xa_switch_t pgxa_switch = {
    "PostgreSQL", TMNOFLAGS, 0,           pgxa::Open,    pgxa::Close,   pgxa::Start,  pgxa::End,
    pgxa::Rollback, pgxa::Prepare, pgxa::Commit, pgxa::Recover, pgxa::Forget, pgxa::Complete,
};

PGconn* pgxa_connection(int rmid) {
  pgxa::Slot* slot = pgxa::FindSlot(rmid);
  if (!slot || !slot->current) return nullptr;
  return slot->current->conn;
}

}  // extern "C"
