// The XA switch over libpq. Per resource manager: its connection string, a
// pool of idle connections and the table of its branches. Per thread: which
// resource managers it opened, the branch it holds active in each, and its
// recovery scans. No lock is held while a statement runs: a branch being
// worked on is marked busy instead.
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pg_xa.h"

namespace pgxa {
namespace {

constexpr size_t kMaxInfo = 256;
constexpr size_t kMaxScan = 100000;  // xids one recovery scan keeps

enum class State { kActive, kSuspended, kIdle, kRollbackOnly, kPrepared };

struct Branch {
  std::string gid;
  PGconn* conn = nullptr;  // null for a prepared branch whose connection broke
  State state = State::kActive;
  uint64_t owner = 0;      // the thread holding it active
  bool busy = false;       // a statement runs on it
};

struct Rm {
  std::string info;
  std::mutex mutex;  // everything below
  std::vector<PGconn*> idle;
  int openThreads = 0;
  std::unordered_map<std::string, std::unique_ptr<Branch>> branches;
};

struct Slot {
  int rmid;
  bool open = false;
  Branch* current = nullptr;  // held active by this thread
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

struct Registry {
  std::mutex mutex;
  std::unordered_map<int, Rm*> rms;  // never freed: branches may outlive every thread's xa_close
};

Registry& Rms() {
  static Registry* registry = new Registry;
  return *registry;
}

Rm* FindRm(int rmid) {
  Registry& r = Rms();
  std::lock_guard lock(r.mutex);
  auto it = r.rms.find(rmid);
  return it == r.rms.end() ? nullptr : it->second;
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
  {
    std::lock_guard lock(rm.mutex);
    if (!rm.idle.empty()) {
      conn = rm.idle.back();
      rm.idle.pop_back();
    }
  }
  if (conn && PQstatus(conn) == CONNECTION_OK) return conn;
  PQfinish(conn);
  return Connect(rm.info);
}

// Back to the pool when it is usable and outside a transaction; the pool
// keeps at most one idle connection per open thread and one more.
void GiveBack(Rm& rm, PGconn* conn) {
  if (!conn) return;
  if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE) {
    std::lock_guard lock(rm.mutex);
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
  std::string sqlstate;
  std::string tag;
  std::string value;  // the first field of a row result
};

Outcome Read(PGconn* conn, PGresult* r) {
  Outcome o;
  ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  o.ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (r) {
    if (const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE)) o.sqlstate = s;
    o.tag = PQcmdStatus(r);
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0) o.value = PQgetvalue(r, 0, 0);
  }
  o.broken = PQstatus(conn) != CONNECTION_OK;
  return o;
}

Outcome Exec(PGconn* conn, const std::string& sql) {
  PGresult* r = PQexec(conn, sql.c_str());
  Outcome o = Read(conn, r);
  PQclear(r);
  return o;
}

// The results of a query of several statements, in order.
std::vector<Outcome> ExecAll(PGconn* conn, const std::string& sql) {
  std::vector<Outcome> all;
  if (!PQsendQuery(conn, sql.c_str())) {
    Outcome o;
    o.broken = PQstatus(conn) != CONNECTION_OK;
    all.push_back(o);
    return all;
  }
  while (PGresult* r = PQgetResult(conn)) {
    all.push_back(Read(conn, r));
    PQclear(r);
  }
  if (all.empty()) {
    Outcome o;
    o.broken = PQstatus(conn) != CONNECTION_OK;
    all.push_back(o);
  }
  return all;
}

// The XA code for a transaction the server rolled back.
int RollbackCode(const std::string& sqlstate) {
  if (sqlstate.compare(0, 2, "23") == 0) return XA_RBINTEGRITY;
  if (sqlstate == "40P01") return XA_RBDEADLOCK;
  if (sqlstate == "57014" || sqlstate == "25P03") return XA_RBTIMEOUT;
  if (sqlstate.compare(0, 2, "08") == 0) return XA_RBCOMMFAIL;
  if (sqlstate.compare(0, 2, "40") == 0) return XA_RBROLLBACK;
  return XA_RBOTHER;
}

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
int Claim(Rm& rm, const std::string& gid, Branch** out) {
  auto it = rm.branches.find(gid);
  if (it == rm.branches.end()) return XAER_NOTA;
  if (it->second->busy) return XAER_PROTO;
  *out = it->second.get();
  return XA_OK;
}

void Drop(Rm& rm, Branch* b) {
  std::lock_guard lock(rm.mutex);
  rm.branches.erase(b->gid);
}

void Release(Rm& rm, Branch* b) {
  std::lock_guard lock(rm.mutex);
  b->busy = false;
}

// COMMIT PREPARED or ROLLBACK PREPARED, on the branch's connection when it
// has one. `b` may be null (a branch known only to the server).
int FinishPrepared(Rm& rm, Branch* b, const std::string& gid, const char* verb) {
  PGconn* conn = b && b->conn ? b->conn : TakeConn(rm);
  if (b) b->conn = nullptr;
  if (!conn) {
    if (b) Release(rm, b);
    return XAER_RMFAIL;
  }
  Outcome o = Exec(conn, std::string(verb) + " '" + gid + "'");
  if (o.broken) {
    PQfinish(conn);
    if (b) Release(rm, b);
    return XAER_RMFAIL;
  }
  GiveBack(rm, conn);
  if (o.ok || o.sqlstate == "42704") {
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

// ---- the entry points ------------------------------------------------------

int Open(char* info, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  if (!info || std::strlen(info) > kMaxInfo) return XAER_INVAL;
  Rm* rm;
  {
    Registry& r = Rms();
    std::lock_guard lock(r.mutex);
    auto it = r.rms.find(rmid);
    if (it == r.rms.end()) {
      rm = new Rm;
      rm->info = info;
      r.rms.emplace(rmid, rm);
    } else {
      rm = it->second;
      if (rm->info != info) return XAER_INVAL;
    }
  }
  Slot& slot = MakeSlot(rmid);
  if (slot.open) return XA_OK;
  bool connected;
  {
    std::lock_guard lock(rm->mutex);
    connected = !rm->idle.empty();
  }
  PGconn* first = nullptr;
  if (!connected && !(first = Connect(rm->info))) return XAER_RMERR;
  slot.open = true;
  std::lock_guard lock(rm->mutex);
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
  if (Rm* rm = FindRm(rmid)) {
    std::vector<PGconn*> closing;
    {
      std::lock_guard lock(rm->mutex);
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
  std::string gid;
  if (!Gid(xid, &gid)) return XAER_INVAL;
  if (!(flags & (TMJOIN | TMRESUME))) {
    Branch* b;
    {
      std::lock_guard lock(rm->mutex);
      auto [it, added] = rm->branches.emplace(gid, std::make_unique<Branch>());
      if (!added) return XAER_DUPID;
      b = it->second.get();
      b->gid = gid;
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
    std::lock_guard lock(rm->mutex);
    b->conn = conn;
    b->busy = false;
    slot->current = b;
    return XA_OK;
  }
  std::lock_guard lock(rm->mutex);
  Branch* b = nullptr;
  if (int rc = Claim(*rm, gid, &b)) return rc;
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
  if (flags & TMASYNC) return XAER_ASYNC;
  const long action = flags & (TMSUSPEND | TMSUCCESS | TMFAIL);
  if (action != TMSUSPEND && action != TMSUCCESS && action != TMFAIL) return XAER_INVAL;
  Rm* rm = FindRm(rmid);
  std::string gid;
  if (!rm) return XAER_PROTO;
  if (!Gid(xid, &gid)) return XAER_INVAL;
  Slot* slot = FindSlot(rmid);
  std::lock_guard lock(rm->mutex);
  Branch* b = nullptr;
  if (int rc = Claim(*rm, gid, &b)) return rc;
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
  if (flags & TMASYNC) return XAER_ASYNC;
  Rm* rm = FindRm(rmid);
  std::string gid;
  if (!rm) return XAER_PROTO;
  if (!Gid(xid, &gid)) return XAER_INVAL;
  Branch* b = nullptr;
  {
    std::lock_guard lock(rm->mutex);
    if (int rc = Claim(*rm, gid, &b)) return rc;
    if (b->state != State::kIdle && b->state != State::kRollbackOnly) return XAER_PROTO;
    b->busy = true;
  }
  if (b->state == State::kRollbackOnly) return RollbackOpen(*rm, b, XA_RBROLLBACK);
  // One round trip: whether the branch changed anything, and its prepare.
  std::vector<Outcome> r =
      ExecAll(b->conn, "SELECT pg_current_xact_id_if_assigned() IS NULL; PREPARE TRANSACTION '" + gid + "'");
  const Outcome& last = r.back();
  if (last.broken) {
    PQfinish(b->conn);
    b->conn = nullptr;
    Drop(*rm, b);
    return XAER_RMFAIL;  // prepared or not: the caller rolls it back
  }
  if (r.size() != 2 || !r[0].ok || !last.ok || last.tag != "PREPARE TRANSACTION") {
    const std::string& state = !r[0].ok ? r[0].sqlstate : last.sqlstate;
    return RollbackOpen(*rm, b, state.empty() ? XA_RBROLLBACK : RollbackCode(state));
  }
  if (r[0].value == "t") {
    Outcome done = Exec(b->conn, "COMMIT PREPARED '" + gid + "'");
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
  std::lock_guard lock(rm->mutex);
  b->state = State::kPrepared;
  b->busy = false;
  return XA_OK;
}

int Commit(XID* xid, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  Rm* rm = FindRm(rmid);
  std::string gid;
  if (!rm) return XAER_PROTO;
  if (!Gid(xid, &gid)) return XAER_INVAL;
  Branch* b = nullptr;
  {
    std::lock_guard lock(rm->mutex);
    int rc = Claim(*rm, gid, &b);
    if (flags & TMONEPHASE) {
      if (rc) return rc;
      if (b->state != State::kIdle && b->state != State::kRollbackOnly) return XAER_PROTO;
    } else {
      if (rc == XAER_PROTO) return rc;
      if (b && b->state != State::kPrepared) return XAER_PROTO;
    }
    if (b) b->busy = true;
  }
  if (!(flags & TMONEPHASE)) return FinishPrepared(*rm, b, gid, "COMMIT PREPARED");
  if (b->state == State::kRollbackOnly) return RollbackOpen(*rm, b, XA_RBROLLBACK);
  Outcome o = Exec(b->conn, "COMMIT");
  if (o.broken) {
    PQfinish(b->conn);
    b->conn = nullptr;
    Drop(*rm, b);
    return XAER_RMFAIL;  // the commit may or may not have happened
  }
  if (!o.ok) return RollbackOpen(*rm, b, RollbackCode(o.sqlstate));
  return RollbackOpen(*rm, b, o.tag == "COMMIT" ? XA_OK : XA_RBROLLBACK);
}

int Rollback(XID* xid, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  Rm* rm = FindRm(rmid);
  std::string gid;
  if (!rm) return XAER_PROTO;
  if (!Gid(xid, &gid)) return XAER_INVAL;
  Branch* b = nullptr;
  {
    std::lock_guard lock(rm->mutex);
    int rc = Claim(*rm, gid, &b);
    if (rc == XAER_PROTO) return rc;
    if (b && b->state == State::kActive) {
      if (b->owner != Me()) return XAER_PROTO;
      if (Slot* slot = FindSlot(rmid)) slot->current = nullptr;
    }
    if (b) b->busy = true;
  }
  if (b && b->state != State::kPrepared) return RollbackOpen(*rm, b, XA_OK);
  return FinishPrepared(*rm, b, gid, "ROLLBACK PREPARED");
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
