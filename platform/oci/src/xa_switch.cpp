// The library's X/Open XA switch `xaosw` and sqlld2.
//
// xa_open logs on for the calling thread; that login serves the thread's
// next branch. A branch (one XID of one resource manager id) takes the
// login for itself at xa_start and keeps its SQLite transaction open through
// xa_prepare until xa_commit or xa_rollback (from any thread that opened the
// resource manager); the thread logs on anew for its next branch meanwhile.
// Prepared branches end with the process.
#include "alias_config.h"
#include "call_result.h"
#include "login.h"
#include "ora_codes.h"
#include "registry.h"
#include "test_hooks.h"
#include "xa_open_string.h"

#include "xa.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gxoci {
namespace {

constexpr long kCallFlags = TMASYNC | TMONEPHASE | TMFAIL | TMNOWAIT | TMRESUME | TMSUCCESS | TMSUSPEND |
                            TMSTARTRSCAN | TMENDRSCAN | TMMULTIPLE | TMJOIN | TMMIGRATE;

struct OpenLogin {
  std::shared_ptr<Login> login;
  uint64_t id = 0;
};

struct Branch;

// What xa_open left for one (resource manager id, thread).
struct Slot {
  LogonParts parts;
  std::string db_name;
  OpenLogin idle;                   // the login of the thread's next branch
  std::shared_ptr<Branch> current;  // the branch the thread works in
  size_t scan = 0;                  // the place of an open recovery scan
  bool scanning = false;
};

using SlotKey = std::pair<int, std::thread::id>;

struct Branch {
  enum class State { Active, Suspended, Idle, RollbackOnly, Prepared };
  XID xid{};
  int rmid = 0;
  SlotKey home;  // the slot whose login it took, which takes it back
  OpenLogin login;
  State state = State::Active;
  int associated = 0;  // threads working in it
  uint64_t order = 0;  // for xa_recover: prepared branches in the order they were made
};

struct Switch {
  std::mutex mutex;
  std::map<SlotKey, Slot> slots;
  std::map<std::string, std::shared_ptr<Branch>> branches;  // by rmid and XID
  uint64_t next_order = 1;
};

Switch& state() {
  static Switch* s = new Switch;  // outlives static destructors that may still end branches
  return *s;
}

SlotKey this_slot(int rmid) { return {rmid, std::this_thread::get_id()}; }

bool valid_xid(const XID* xid) {
  return xid && xid->formatID != -1 && xid->gtrid_length >= 1 && xid->gtrid_length <= MAXGTRIDSIZE &&
         xid->bqual_length >= 0 && xid->bqual_length <= MAXBQUALSIZE;
}

std::string branch_key(int rmid, const XID& xid) {
  std::string key = std::to_string(rmid) + ":" + std::to_string(xid.formatID) + ":" +
                    std::to_string(xid.gtrid_length) + ":";
  key.append(xid.data, static_cast<size_t>(xid.gtrid_length + xid.bqual_length));
  return key;
}

int open_login(const LogonParts& parts, OpenLogin& out) {
  if (log_on(parts, out.login, out.id)) return XAER_RMERR;
  std::lock_guard lock(out.login->mutex);
  out.login->owned_by_switch = true;
  out.login->set_autocommit(false);  // work outside a branch is a local transaction
  return XA_OK;
}

void close_login(OpenLogin& open) {
  const std::shared_ptr<Login> login = std::move(open.login);  // lives until after its lock is let go
  if (!login) return;
  login->stop_background();
  {
    std::lock_guard lock(login->mutex);
    log_off(login, open.id);
  }
  open = OpenLogin{};
}

// Ends a branch: its transaction committed or rolled back, its login back to
// the slot it came from (or logged off). Holds the switch's lock.
int finish(Switch& sw, const std::string& key, Branch& b, bool commit) {
  int rc = XA_OK;
  {
    std::lock_guard lock(b.login.login->mutex);
    if (b.login.login->finish_branch(commit) != kOk) rc = commit ? XAER_RMERR : XA_OK;
  }
  if (rc != XA_OK) return rc;  // the branch stays, for another attempt
  auto home = sw.slots.find(b.home);
  if (home != sw.slots.end() && !home->second.idle.login) home->second.idle = b.login;
  else close_login(b.login);
  sw.branches.erase(key);
  return XA_OK;
}

int xa_open_entry(char* info, int rmid, long flags) {
  if (!info) return XAER_INVAL;
  if (flags & TMASYNC) return XAER_ASYNC;
  XaOpenString open;
  std::string error;
  if (!parse_xa_open_string(std::string_view(info, strnlen(info, kMaxOpenString + 1)), open, error))
    return XAER_INVAL;
  Switch& sw = state();
  {
    std::lock_guard lock(sw.mutex);
    if (sw.slots.count(this_slot(rmid))) return XA_OK;  // open already
  }
  Slot slot;
  slot.parts = LogonParts{open.user, open.password, open.alias};
  slot.db_name = open.db_name;
  if (int rc = open_login(slot.parts, slot.idle)) return rc;
  std::lock_guard lock(sw.mutex);
  if (!sw.slots.try_emplace(this_slot(rmid), std::move(slot)).second) close_login(slot.idle);  // opened meanwhile
  return XA_OK;
}

int xa_close_entry(char* info, int rmid, long flags) {
  (void)info;
  if (flags & TMASYNC) return XAER_ASYNC;
  Switch& sw = state();
  std::lock_guard lock(sw.mutex);
  auto it = sw.slots.find(this_slot(rmid));
  if (it == sw.slots.end()) return XA_OK;
  if (it->second.current) return XAER_PROTO;  // the thread still works in a branch
  close_login(it->second.idle);
  sw.slots.erase(it);
  return XA_OK;
}

int xa_start_entry(XID* xid, int rmid, long flags) {
  if (flags & ~kCallFlags) return XAER_INVAL;
  if (flags & TMASYNC) return XAER_ASYNC;
  if (!valid_xid(xid)) return XAER_INVAL;
  const bool join = flags & TMJOIN, resume = flags & TMRESUME;
  if ((join && resume) || (flags & ~(TMJOIN | TMRESUME | TMNOWAIT))) return XAER_INVAL;
  Switch& sw = state();
  std::unique_lock lock(sw.mutex);
  auto slot = sw.slots.find(this_slot(rmid));
  if (slot == sw.slots.end() || slot->second.current) return XAER_PROTO;
  const std::string key = branch_key(rmid, *xid);
  auto found = sw.branches.find(key);
  if (join || resume) {
    if (found == sw.branches.end()) return XAER_NOTA;
    Branch& b = *found->second;
    if (b.state == Branch::State::RollbackOnly) return XA_RBROLLBACK;
    const bool fits = resume ? b.state == Branch::State::Suspended
                             : b.state == Branch::State::Idle || b.state == Branch::State::Active;
    if (!fits) return XAER_PROTO;
    b.state = Branch::State::Active;
    ++b.associated;
    slot->second.current = found->second;
    return XA_OK;
  }
  if (found != sw.branches.end()) return XAER_DUPID;
  if (!slot->second.idle.login) {  // the last one went to a branch still open: log on anew
    const LogonParts parts = slot->second.parts;
    lock.unlock();
    OpenLogin fresh;
    if (int rc = open_login(parts, fresh)) return rc;
    lock.lock();
    slot = sw.slots.find(this_slot(rmid));
    if (slot == sw.slots.end() || slot->second.current || sw.branches.count(key)) {
      close_login(fresh);
      return slot == sw.slots.end() || slot->second.current ? XAER_PROTO : XAER_DUPID;
    }
    if (slot->second.idle.login) close_login(fresh);
    else slot->second.idle = fresh;
  }
  OpenLogin& idle = slot->second.idle;
  {
    std::lock_guard login_lock(idle.login->mutex);
    if (!sqlite3_get_autocommit(idle.login->db())) return XAER_OUTSIDE;  // local work is open on it
    idle.login->set_in_branch(true);
  }
  auto b = std::make_shared<Branch>();
  b->xid = *xid;
  b->rmid = rmid;
  b->home = this_slot(rmid);
  b->login = idle;
  b->associated = 1;
  idle = OpenLogin{};
  slot->second.current = b;
  sw.branches.emplace(key, std::move(b));
  return XA_OK;
}

int xa_end_entry(XID* xid, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  if (!valid_xid(xid)) return XAER_INVAL;
  const long ending = flags & (TMSUCCESS | TMFAIL | TMSUSPEND);
  if ((ending != TMSUCCESS && ending != TMFAIL && ending != TMSUSPEND) ||
      (flags & ~(TMSUCCESS | TMFAIL | TMSUSPEND | TMMIGRATE)))
    return XAER_INVAL;
  Switch& sw = state();
  std::lock_guard lock(sw.mutex);
  auto slot = sw.slots.find(this_slot(rmid));
  if (slot == sw.slots.end()) return XAER_PROTO;
  auto found = sw.branches.find(branch_key(rmid, *xid));
  if (found == sw.branches.end()) return XAER_NOTA;
  if (slot->second.current != found->second) return XAER_PROTO;
  Branch& b = *found->second;
  slot->second.current = nullptr;
  --b.associated;
  if (b.state == Branch::State::RollbackOnly) return XA_RBROLLBACK;
  if (ending == TMFAIL) b.state = Branch::State::RollbackOnly;
  else if (ending == TMSUSPEND) b.state = Branch::State::Suspended;
  else if (b.associated == 0) b.state = Branch::State::Idle;
  return XA_OK;
}

// The branch of (rmid, xid) for the completion calls, from a thread that
// opened the resource manager; an error answer otherwise.
int find_branch(Switch& sw, XID* xid, int rmid, long flags, long allowed, std::string& key,
                std::shared_ptr<Branch>& b) {
  if (flags & TMASYNC) return XAER_ASYNC;
  if (flags & ~allowed) return XAER_INVAL;
  if (!valid_xid(xid)) return XAER_INVAL;
  if (!sw.slots.count(this_slot(rmid))) return XAER_PROTO;
  key = branch_key(rmid, *xid);
  auto found = sw.branches.find(key);
  if (found == sw.branches.end()) return XAER_NOTA;
  b = found->second;
  if (b->associated > 0 || b->state == Branch::State::Active) return XAER_PROTO;
  return XA_OK;
}

int xa_prepare_entry(XID* xid, int rmid, long flags) {
  Switch& sw = state();
  std::lock_guard lock(sw.mutex);
  std::string key;
  std::shared_ptr<Branch> b;
  if (int rc = find_branch(sw, xid, rmid, flags, TMNOFLAGS, key, b)) return rc;
  if (b->state == Branch::State::Prepared || b->state == Branch::State::Suspended) return XAER_PROTO;
  if (b->state == Branch::State::RollbackOnly) {
    finish(sw, key, *b, false);
    return XA_RBROLLBACK;
  }
  bool wrote;
  {
    std::lock_guard login_lock(b->login.login->mutex);
    wrote = b->login.login->transaction_wrote();
  }
  if (!wrote) {  // nothing to commit: the branch ends here
    if (int rc = finish(sw, key, *b, true)) return rc;
    return XA_RDONLY;
  }
  b->state = Branch::State::Prepared;
  b->order = sw.next_order++;
  return XA_OK;
}

int xa_commit_entry(XID* xid, int rmid, long flags) {
  Switch& sw = state();
  std::lock_guard lock(sw.mutex);
  std::string key;
  std::shared_ptr<Branch> b;
  if (int rc = find_branch(sw, xid, rmid, flags, TMONEPHASE | TMNOWAIT, key, b)) return rc;
  if (flags & TMONEPHASE) {
    if (b->state == Branch::State::RollbackOnly) {
      finish(sw, key, *b, false);
      return XA_RBROLLBACK;
    }
    if (b->state != Branch::State::Idle) return XAER_PROTO;
    if (finish(sw, key, *b, true) != XA_OK) {
      finish(sw, key, *b, false);
      return XA_RBROLLBACK;
    }
    return XA_OK;
  }
  if (b->state != Branch::State::Prepared) return XAER_PROTO;
  return finish(sw, key, *b, true);
}

int xa_rollback_entry(XID* xid, int rmid, long flags) {
  Switch& sw = state();
  std::lock_guard lock(sw.mutex);
  std::string key;
  std::shared_ptr<Branch> b;
  if (int rc = find_branch(sw, xid, rmid, flags, TMNOFLAGS, key, b)) return rc;
  return finish(sw, key, *b, false);
}

int xa_recover_entry(XID* xids, long count, int rmid, long flags) {
  if (flags & ~(TMSTARTRSCAN | TMENDRSCAN)) return XAER_INVAL;
  if (count < 0 || (!xids && count > 0)) return XAER_INVAL;
  Switch& sw = state();
  std::lock_guard lock(sw.mutex);
  auto slot = sw.slots.find(this_slot(rmid));
  if (slot == sw.slots.end()) return XAER_PROTO;
  Slot& s = slot->second;
  if (flags & TMSTARTRSCAN) s.scan = 0, s.scanning = true;
  else if (!s.scanning) return XAER_INVAL;
  std::vector<const Branch*> prepared;
  for (const auto& [key, b] : sw.branches)
    if (b->rmid == rmid && b->state == Branch::State::Prepared) prepared.push_back(b.get());
  std::sort(prepared.begin(), prepared.end(), [](const Branch* a, const Branch* b) { return a->order < b->order; });
  long given = 0;
  while (given < count && s.scan < prepared.size()) xids[given++] = prepared[s.scan++]->xid;
  if (flags & TMENDRSCAN) s.scanning = false;
  return static_cast<int>(given);
}

int xa_forget_entry(XID* xid, int rmid, long flags) {
  (void)flags;
  if (!valid_xid(xid)) return XAER_INVAL;
  Switch& sw = state();
  std::lock_guard lock(sw.mutex);
  if (!sw.slots.count(this_slot(rmid))) return XAER_PROTO;
  return XAER_NOTA;  // no branch is ever completed heuristically
}

int xa_complete_entry(int* handle, int* retval, int rmid, long flags) {
  (void)handle, (void)retval, (void)rmid, (void)flags;
  return XAER_PROTO;  // no call runs asynchronously
}

}  // namespace
}  // namespace gxoci

using namespace gxoci;

extern "C" {

struct xa_switch_t xaosw = {"GXOCI_XA",        TMNOFLAGS,         0,
                            xa_open_entry,     xa_close_entry,    xa_start_entry,
                            xa_end_entry,      xa_rollback_entry, xa_prepare_entry,
                            xa_commit_entry,   xa_recover_entry,  xa_forget_entry,
                            xa_complete_entry};

int32_t sqlld2(lda_def* lda, const char* name, int32_t* length) {
  if (!lda) return -kNotLoggedOn;
  enter_call("sqlld2");
  std::memset(lda, 0, sizeof *lda);
  std::string wanted;
  if (name) {
    const size_t n = !length || *length < 0 ? strnlen(name, kMaxOpenString + 1) : static_cast<size_t>(*length);
    wanted.assign(name, strnlen(name, std::min(n, kMaxOpenString)));
  }
  Switch& sw = state();
  std::unique_lock lock(sw.mutex);
  const std::thread::id me = std::this_thread::get_id();
  for (auto it = sw.slots.begin(); it != sw.slots.end(); ++it) {
    if (it->first.second != me || it->second.db_name != wanted) continue;
    Slot& slot = it->second;
    if (!slot.current && !slot.idle.login) {  // its login is in a branch still open: log on anew
      const SlotKey key = it->first;
      const LogonParts parts = slot.parts;
      lock.unlock();
      OpenLogin fresh;
      if (open_login(parts, fresh) != XA_OK) return answer(lda, kNotLoggedOn, kCallSqlld2);
      lock.lock();
      auto again = sw.slots.find(key);
      if (again == sw.slots.end() || again->second.idle.login) close_login(fresh);
      else again->second.idle = fresh;
      if (again == sw.slots.end()) return answer(lda, kNotLoggedOn, kCallSqlld2);
      it = again;
    }
    const OpenLogin& open = it->second.current ? it->second.current->login : it->second.idle;
    lda->magic = kLoginMagic;
    lda->handle = open.id;
    return answer(lda, kOk, kCallSqlld2);
  }
  return answer(lda, kNotLoggedOn, kCallSqlld2);
}

}  // extern "C"
