// The library's X/Open XA switch `xaosw` and sqlld2: the transaction kit's
// branch table over the library's logins (xa_open logs on for the calling
// thread; a branch keeps its login's SQLite transaction open through
// xa_prepare).
#include "alias_config.h"
#include "call_result.h"
#include "login.h"
#include "ora_codes.h"
#include "registry.h"
#include "test_hooks.h"
#include "xa_open_string.h"

#include "xa.h"
#include "xa_branches.h"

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

struct OpenLogin {
  std::shared_ptr<Login> login;
  uint64_t id = 0;
  explicit operator bool() const { return login != nullptr; }
};

// What a branch does with a login of the library.
class Logins : public gxxa::Resource<OpenLogin> {
 public:
  int Open(const std::string& info, OpenLogin& out, std::string& db_name) override {
    XaOpenString open;
    std::string error;
    if (!parse_xa_open_string(info, open, error)) return XAER_INVAL;
    db_name = open.db_name;
    if (log_on(LogonParts{open.user, open.password, open.alias}, out.login, out.id)) return XAER_RMERR;
    std::lock_guard lock(out.login->mutex);
    out.login->owned_by_switch = true;
    out.login->set_autocommit(false);  // work outside a branch is a local transaction
    return XA_OK;
  }
  void Close(OpenLogin& open) override {
    const std::shared_ptr<Login> login = std::move(open.login);  // lives until after its lock is let go
    if (!login) return;
    login->stop_background();
    {
      std::lock_guard lock(login->mutex);
      log_off(login, open.id);
    }
    open = OpenLogin{};
  }
  int Begin(OpenLogin& open) override {
    std::lock_guard lock(open.login->mutex);
    if (!sqlite3_get_autocommit(open.login->db())) return XAER_OUTSIDE;  // local work is open on it
    open.login->set_in_branch(true);
    return XA_OK;
  }
  bool Wrote(OpenLogin& open) override {
    std::lock_guard lock(open.login->mutex);
    return open.login->transaction_wrote();
  }
  bool Finish(OpenLogin& open, bool commit) override {
    std::lock_guard lock(open.login->mutex);
    return open.login->finish_branch(commit) == kOk;
  }
};

gxxa::BranchTable<OpenLogin>& table() {
  static Logins* logins = new Logins;  // both outlive static destructors that may still end branches
  static auto* t = new gxxa::BranchTable<OpenLogin>(*logins);
  return *t;
}

int xa_open_entry(char* info, int rmid, long flags) { return table().open(info, rmid, flags); }
int xa_close_entry(char* info, int rmid, long flags) { return table().close(info, rmid, flags); }
int xa_start_entry(XID* xid, int rmid, long flags) { return table().start(xid, rmid, flags); }
int xa_end_entry(XID* xid, int rmid, long flags) { return table().end(xid, rmid, flags); }
int xa_rollback_entry(XID* xid, int rmid, long flags) { return table().rollback(xid, rmid, flags); }
int xa_prepare_entry(XID* xid, int rmid, long flags) { return table().prepare(xid, rmid, flags); }
int xa_commit_entry(XID* xid, int rmid, long flags) { return table().commit(xid, rmid, flags); }
int xa_recover_entry(XID* xids, long count, int rmid, long flags) { return table().recover(xids, count, rmid, flags); }
int xa_forget_entry(XID* xid, int rmid, long flags) { return table().forget(xid, rmid, flags); }
int xa_complete_entry(int* handle, int* retval, int rmid, long flags) {
  return table().complete(handle, retval, rmid, flags);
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
  OpenLogin open;
  if (!table().Current(wanted, open)) return answer(lda, kNotLoggedOn, kCallSqlld2);
  lda->magic = kLoginMagic;
  lda->handle = open.id;
  return answer(lda, kOk, kCallSqlld2);
}

}  // extern "C"
