// The resource manager's side of XA for a switch whose connections each
// carry one transaction: xa_open gives the calling thread a connection
// (under its resource manager id); a branch (one XID of one resource
// manager) takes that connection at xa_start and keeps its transaction
// open through xa_prepare until xa_commit or xa_rollback, from any thread
// that opened the resource manager; the thread gets a new connection for
// its next branch meanwhile. Prepared branches end with the process.
//
// A switch supplies what it does with its connections (Resource) and
// forwards its ten entries to a BranchTable.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "xa.h"

namespace gxxa {

// `Conn` is a copyable handle that converts to false when empty.
template <typename Conn>
class Resource {
 public:
  virtual ~Resource() = default;
  // Reads the open string and connects for the calling thread: XA_OK with
  // the connection and the database name it serves, XAER_INVAL for an open
  // string it cannot read, XAER_RMERR when the connection fails.
  virtual int Open(const std::string& info, Conn& conn, std::string& db_name) = 0;
  virtual void Close(Conn& conn) = 0;
  // A branch begins on the connection: XA_OK, XAER_OUTSIDE while local work
  // is open on it, XAER_RMERR.
  virtual int Begin(Conn& conn) = 0;
  // Whether the branch's transaction changed anything (else prepare ends it
  // with XA_RDONLY).
  virtual bool Wrote(Conn& conn) = 0;
  // Commits or rolls back the branch's transaction; false when the commit
  // failed (the branch stays for another attempt).
  virtual bool Finish(Conn& conn, bool commit) = 0;
  // The connection a thread finds for the database name changed (null:
  // none until it asks again).
  virtual void Current(const std::string& db_name, std::thread::id thread, const Conn* conn) {
    (void)db_name, (void)thread, (void)conn;
  }
};

template <typename Conn>
class BranchTable {
 public:
  explicit BranchTable(Resource<Conn>& resource) : r_(resource) {}
  BranchTable(const BranchTable&) = delete;
  BranchTable& operator=(const BranchTable&) = delete;

  static constexpr size_t kMaxInfo = 4095;

  int open(char* info, int rmid, long flags) {
    if (!info) return XAER_INVAL;
    if (flags & TMASYNC) return XAER_ASYNC;
    const std::string text(info, strnlen(info, kMaxInfo + 1));
    if (text.size() > kMaxInfo) return XAER_INVAL;
    {
      std::lock_guard lock(mu_);
      if (slots_.count(Here(rmid))) return XA_OK;  // open already
    }
    Slot slot;
    slot.info = text;
    if (int rc = r_.Open(text, slot.idle, slot.db_name)) return rc;
    std::lock_guard lock(mu_);
    auto [it, added] = slots_.try_emplace(Here(rmid), std::move(slot));
    if (!added) {
      r_.Close(slot.idle);  // opened meanwhile
      return XA_OK;
    }
    Tell(it->first, it->second);
    return XA_OK;
  }

  int close(char*, int rmid, long flags) {
    if (flags & TMASYNC) return XAER_ASYNC;
    std::lock_guard lock(mu_);
    auto it = slots_.find(Here(rmid));
    if (it == slots_.end()) return XA_OK;
    if (it->second.current) return XAER_PROTO;  // the thread still works in a branch
    if (it->second.idle) r_.Close(it->second.idle);
    r_.Current(it->second.db_name, it->first.second, nullptr);
    slots_.erase(it);
    return XA_OK;
  }

  int start(XID* xid, int rmid, long flags) {
    if (flags & TMASYNC) return XAER_ASYNC;
    if (!Valid(xid) || (flags & ~(TMJOIN | TMRESUME | TMNOWAIT))) return XAER_INVAL;
    const bool join = flags & TMJOIN, resume = flags & TMRESUME;
    if (join && resume) return XAER_INVAL;
    std::unique_lock lock(mu_);
    auto slot = slots_.find(Here(rmid));
    if (slot == slots_.end() || slot->second.current) return XAER_PROTO;
    const std::string key = Key(rmid, *xid);
    auto found = branches_.find(key);
    if (join || resume) {
      if (found == branches_.end()) return XAER_NOTA;
      Branch& b = *found->second;
      if (b.state == State::kRollbackOnly) return XA_RBROLLBACK;
      const bool fits = resume ? b.state == State::kSuspended : b.state == State::kIdle || b.state == State::kActive;
      if (!fits) return XAER_PROTO;
      b.state = State::kActive;
      ++b.associated;
      slot->second.current = found->second;
      Tell(slot->first, slot->second);
      return XA_OK;
    }
    if (found != branches_.end()) return XAER_DUPID;
    if (!Ready(lock, slot)) return XAER_RMERR;
    if (slot == slots_.end() || slot->second.current) return XAER_PROTO;
    if (branches_.count(key)) return XAER_DUPID;
    if (int rc = r_.Begin(slot->second.idle)) return rc;
    auto b = std::make_shared<Branch>();
    b->xid = *xid;
    b->rmid = rmid;
    b->home = slot->first;
    b->conn = slot->second.idle;
    b->associated = 1;
    slot->second.idle = Conn{};
    slot->second.current = b;
    branches_.emplace(key, std::move(b));
    Tell(slot->first, slot->second);
    return XA_OK;
  }

  int end(XID* xid, int rmid, long flags) {
    if (flags & TMASYNC) return XAER_ASYNC;
    if (!Valid(xid)) return XAER_INVAL;
    const long ending = flags & (TMSUCCESS | TMFAIL | TMSUSPEND);
    if ((ending != TMSUCCESS && ending != TMFAIL && ending != TMSUSPEND) ||
        (flags & ~(TMSUCCESS | TMFAIL | TMSUSPEND | TMMIGRATE)))
      return XAER_INVAL;
    std::lock_guard lock(mu_);
    auto slot = slots_.find(Here(rmid));
    if (slot == slots_.end()) return XAER_PROTO;
    auto found = branches_.find(Key(rmid, *xid));
    if (found == branches_.end()) return XAER_NOTA;
    if (slot->second.current != found->second) return XAER_PROTO;
    Branch& b = *found->second;
    slot->second.current = nullptr;
    --b.associated;
    if (b.state == State::kRollbackOnly) return XA_RBROLLBACK;
    if (ending == TMFAIL) b.state = State::kRollbackOnly;
    else if (ending == TMSUSPEND) b.state = State::kSuspended;
    else if (b.associated == 0) b.state = State::kIdle;
    return XA_OK;
  }

  int prepare(XID* xid, int rmid, long flags) {
    std::lock_guard lock(mu_);
    std::string key;
    std::shared_ptr<Branch> b;
    if (int rc = Find(xid, rmid, flags, TMNOFLAGS, key, b)) return rc;
    if (b->state == State::kPrepared || b->state == State::kSuspended) return XAER_PROTO;
    if (b->state == State::kRollbackOnly) {
      Complete(key, *b, false);
      return XA_RBROLLBACK;
    }
    if (!r_.Wrote(b->conn)) return Complete(key, *b, true) == XA_OK ? XA_RDONLY : XAER_RMERR;
    b->state = State::kPrepared;
    b->order = next_order_++;
    return XA_OK;
  }

  int commit(XID* xid, int rmid, long flags) {
    std::lock_guard lock(mu_);
    std::string key;
    std::shared_ptr<Branch> b;
    if (int rc = Find(xid, rmid, flags, TMONEPHASE | TMNOWAIT, key, b)) return rc;
    if (flags & TMONEPHASE) {
      if (b->state == State::kRollbackOnly) {
        Complete(key, *b, false);
        return XA_RBROLLBACK;
      }
      if (b->state != State::kIdle) return XAER_PROTO;
      if (Complete(key, *b, true) != XA_OK) {
        Complete(key, *b, false);
        return XA_RBROLLBACK;
      }
      return XA_OK;
    }
    if (b->state != State::kPrepared) return XAER_PROTO;
    return Complete(key, *b, true);
  }

  int rollback(XID* xid, int rmid, long flags) {
    std::lock_guard lock(mu_);
    std::string key;
    std::shared_ptr<Branch> b;
    if (int rc = Find(xid, rmid, flags, TMNOFLAGS, key, b)) return rc;
    return Complete(key, *b, false);
  }

  int recover(XID* xids, long count, int rmid, long flags) {
    if (flags & ~(TMSTARTRSCAN | TMENDRSCAN)) return XAER_INVAL;
    if (count < 0 || (!xids && count > 0)) return XAER_INVAL;
    std::lock_guard lock(mu_);
    auto slot = slots_.find(Here(rmid));
    if (slot == slots_.end()) return XAER_PROTO;
    Slot& s = slot->second;
    if (flags & TMSTARTRSCAN) s.scan = 0, s.scanning = true;
    else if (!s.scanning) return XAER_INVAL;  // no scan open
    std::vector<const Branch*> prepared;
    for (const auto& [key, b] : branches_)
      if (b->rmid == rmid && b->state == State::kPrepared) prepared.push_back(b.get());
    std::sort(prepared.begin(), prepared.end(), [](const Branch* a, const Branch* b) { return a->order < b->order; });
    long given = 0;
    while (given < count && s.scan < prepared.size()) xids[given++] = prepared[s.scan++]->xid;
    if (flags & TMENDRSCAN) s.scanning = false;
    return static_cast<int>(given);
  }

  int forget(XID* xid, int rmid, long) {
    if (!Valid(xid)) return XAER_INVAL;
    std::lock_guard lock(mu_);
    if (!slots_.count(Here(rmid))) return XAER_PROTO;
    return XAER_NOTA;  // no branch is ever completed heuristically
  }

  int complete(int*, int*, int, long) { return XAER_PROTO; }  // no call runs asynchronously

  // The calling thread's connection for the database name: its branch's
  // when it works in one, else its own (made anew when a branch took it);
  // false when it opened none for that name.
  bool Current(const std::string& db_name, Conn& out) {
    std::unique_lock lock(mu_);
    const std::thread::id me = std::this_thread::get_id();
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
      if (it->first.second != me || it->second.db_name != db_name) continue;
      if (!it->second.current && !Ready(lock, it)) return false;
      if (it == slots_.end()) return false;
      out = it->second.current ? it->second.current->conn : it->second.idle;
      return true;
    }
    return false;
  }

 private:
  enum class State { kActive, kSuspended, kIdle, kRollbackOnly, kPrepared };
  struct Branch;
  using SlotKey = std::pair<int, std::thread::id>;
  struct Slot {
    std::string info, db_name;
    Conn idle{};                      // the connection of the thread's next branch
    std::shared_ptr<Branch> current;  // the branch the thread works in
    size_t scan = 0;                  // the place of an open recovery scan
    bool scanning = false;
  };
  struct Branch {
    XID xid{};
    int rmid = 0;
    SlotKey home;  // the slot whose connection it took, which takes it back
    Conn conn{};
    State state = State::kActive;
    int associated = 0;  // threads working in it
    uint64_t order = 0;  // prepared branches in the order they were made
  };

  static SlotKey Here(int rmid) { return {rmid, std::this_thread::get_id()}; }

  static bool Valid(const XID* xid) {
    return xid && xid->formatID != -1 && xid->gtrid_length >= 1 && xid->gtrid_length <= MAXGTRIDSIZE &&
           xid->bqual_length >= 0 && xid->bqual_length <= MAXBQUALSIZE;
  }

  static std::string Key(int rmid, const XID& xid) {
    std::string key = std::to_string(rmid) + ":" + std::to_string(xid.formatID) + ":" +
                      std::to_string(xid.gtrid_length) + ":";
    key.append(xid.data, static_cast<size_t>(xid.gtrid_length + xid.bqual_length));
    return key;
  }

  // The thread's connection as the resource keeps it known.
  void Tell(const SlotKey& key, const Slot& slot) {
    const Conn* c = slot.current ? &slot.current->conn : slot.idle ? &slot.idle : nullptr;
    r_.Current(slot.db_name, key.second, c);
  }

  // Gives the slot an idle connection when a branch took the last one,
  // connecting without the lock; `slot` is found again (end() when it went).
  bool Ready(std::unique_lock<std::mutex>& lock, typename std::map<SlotKey, Slot>::iterator& slot) {
    if (slot->second.idle) return true;
    const SlotKey key = slot->first;
    const std::string info = slot->second.info;
    lock.unlock();
    Conn fresh{};
    std::string db_name;
    const int rc = r_.Open(info, fresh, db_name);
    lock.lock();
    slot = slots_.find(key);
    if (rc != XA_OK) return false;
    if (slot == slots_.end() || slot->second.idle) {
      r_.Close(fresh);
      return slot != slots_.end();
    }
    slot->second.idle = fresh;
    Tell(slot->first, slot->second);
    return true;
  }

  // The branch of (rmid, xid) for the completion calls, from a thread that
  // opened the resource manager; an error answer otherwise.
  int Find(XID* xid, int rmid, long flags, long allowed, std::string& key, std::shared_ptr<Branch>& b) {
    if (flags & TMASYNC) return XAER_ASYNC;
    if ((flags & ~allowed) || !Valid(xid)) return XAER_INVAL;
    if (!slots_.count(Here(rmid))) return XAER_PROTO;
    key = Key(rmid, *xid);
    auto found = branches_.find(key);
    if (found == branches_.end()) return XAER_NOTA;
    b = found->second;
    if (b->associated > 0 || b->state == State::kActive) return XAER_PROTO;
    return XA_OK;
  }

  // Ends a branch: its transaction committed or rolled back, its connection
  // back to the slot it came from (or closed).
  int Complete(const std::string& key, Branch& b, bool commit) {
    if (!r_.Finish(b.conn, commit) && commit) return XAER_RMERR;  // the branch stays
    auto home = slots_.find(b.home);
    if (home != slots_.end() && !home->second.idle) {
      home->second.idle = b.conn;
      Tell(home->first, home->second);
    } else {
      r_.Close(b.conn);
    }
    branches_.erase(key);
    return XA_OK;
  }

  Resource<Conn>& r_;
  std::mutex mu_;
  std::map<SlotKey, Slot> slots_;
  std::map<std::string, std::shared_ptr<Branch>> branches_;  // by rmid and XID
  uint64_t next_order_ = 1;
};

}  // namespace gxxa
