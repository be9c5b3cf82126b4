// libgxctxa: the XA switch `sybase_xa_switch` over libgxct's connections.
// xa_open connects for the calling thread (in the process's global context)
// and registers the connection with cs_objects under its -N name and the
// thread, where the driver finds it; a branch is a "begin tran" kept open
// through xa_prepare until xa_commit or xa_rollback.
#include <ctpublic.h>
#include <pthread.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "gxct_ext.h"
#include "open_string.h"
#include "xa.h"
#include "xa_branches.h"

#define GXCTXA_API __attribute__((visibility("default")))

namespace {

CS_CONTEXT* Global() {
  CS_CONTEXT* ctx = nullptr;
  if (cs_ctx_global(CS_VERSION_110, &ctx) != CS_SUCCEED) return nullptr;
  ct_init(ctx, CS_VERSION_110);
  return ctx;
}

// Runs a statement on the connection and walks its results; false when it
// failed. With `value`, the first column of its last row (an integer).
bool Run(CS_CONNECTION* con, const char* sql, CS_INT* value = nullptr) {
  CS_COMMAND* cmd = nullptr;
  if (ct_cmd_alloc(con, &cmd) != CS_SUCCEED) return false;
  bool ok = ct_command(cmd, CS_LANG_CMD, const_cast<char*>(sql), CS_NULLTERM, CS_UNUSED) == CS_SUCCEED &&
            ct_send(cmd) == CS_SUCCEED;
  CS_INT type;
  CS_RETCODE rc;
  while (ok && (rc = ct_results(cmd, &type)) == CS_SUCCEED) {
    if (type == CS_CMD_FAIL) ok = false;
    if (type != CS_ROW_RESULT) continue;
    CS_DATAFMT f{};
    f.datatype = CS_INT_TYPE;
    f.maxlength = sizeof(CS_INT);
    f.count = 1;
    CS_INT scratch = 0;
    ct_bind(cmd, 1, &f, value ? value : &scratch, nullptr, nullptr);
    while (ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr) == CS_SUCCEED) {
    }
  }
  ct_cmd_drop(cmd);
  return ok;
}

// What a branch does with a libgxct connection.
class Connections : public gxxa::Resource<CS_CONNECTION*> {
 public:
  int Open(const std::string& info, CS_CONNECTION*& con, std::string& db_name) override {
    gxctxa::OpenString open;
    std::string error;
    if (!gxctxa::ParseOpenString(info, open, error)) return XAER_INVAL;
    CS_CONTEXT* ctx = Global();
    if (!ctx || ct_con_alloc(ctx, &con) != CS_SUCCEED) return XAER_RMERR;
    ct_con_props(con, CS_SET, CS_USERNAME, const_cast<char*>(open.user.c_str()), CS_NULLTERM, nullptr);
    ct_con_props(con, CS_SET, CS_PASSWORD, const_cast<char*>(open.password.c_str()), CS_NULLTERM, nullptr);
    ct_diag(con, CS_INIT, CS_UNUSED, CS_UNUSED, nullptr);  // its messages are collected, not printed
    CS_CHAR* server = open.server.empty() ? nullptr : const_cast<char*>(open.server.c_str());
    if (ct_connect(con, server, server ? CS_NULLTERM : CS_UNUSED) != CS_SUCCEED) {
      ct_con_drop(con);
      con = nullptr;
      return XAER_RMERR;
    }
    db_name = open.name;
    std::lock_guard lock(mu_);
    threads_[std::this_thread::get_id()] = pthread_self();
    return XA_OK;
  }
  void Close(CS_CONNECTION*& con) override {
    if (!con) return;
    ct_close(con, CS_FORCE_CLOSE);
    ct_con_drop(con);
    con = nullptr;
  }
  int Begin(CS_CONNECTION*& con) override {
    CS_INT open = 0;
    if (!Run(con, "select @@trancount", &open)) return XAER_RMERR;
    if (open > 0) return XAER_OUTSIDE;  // local work is open on it
    return Run(con, "begin tran") ? XA_OK : XAER_RMERR;
  }
  bool Wrote(CS_CONNECTION*&) override { return true; }  // the server tells no more
  bool Finish(CS_CONNECTION*& con, bool commit) override { return Run(con, commit ? "commit tran" : "rollback tran"); }
  void Current(const std::string& db_name, std::thread::id thread, CS_CONNECTION* const* con) override {
    CS_CONTEXT* ctx = Global();
    uint64_t id;
    {
      std::lock_guard lock(mu_);
      auto it = threads_.find(thread);
      if (!ctx || it == threads_.end()) return;
      id = static_cast<uint64_t>(it->second);
    }
    CS_OBJNAME name{};
    name.object_type = CS_CONNECTNAME;
    std::strncpy(name.last_name, db_name.c_str(), CS_MAX_NAME - 1);
    name.lnlen = CS_NULLTERM;
    name.thread = &id;
    name.threadlen = sizeof id;
    CS_OBJDATA data{};
    data.connection = con ? *con : nullptr;
    cs_objects(ctx, con ? CS_SET : CS_CLEAR, &name, con ? &data : nullptr);
  }

 private:
  std::mutex mu_;
  std::map<std::thread::id, pthread_t> threads_;  // the id cs_objects knows each thread by
};

gxxa::BranchTable<CS_CONNECTION*>& Table() {
  static auto* connections = new Connections;  // both outlive static destructors
  static auto* table = new gxxa::BranchTable<CS_CONNECTION*>(*connections);
  return *table;
}

int Open(char* info, int rmid, long flags) { return Table().open(info, rmid, flags); }
int Close(char* info, int rmid, long flags) { return Table().close(info, rmid, flags); }
int Start(XID* xid, int rmid, long flags) { return Table().start(xid, rmid, flags); }
int End(XID* xid, int rmid, long flags) { return Table().end(xid, rmid, flags); }
int Rollback(XID* xid, int rmid, long flags) { return Table().rollback(xid, rmid, flags); }
int Prepare(XID* xid, int rmid, long flags) { return Table().prepare(xid, rmid, flags); }
int Commit(XID* xid, int rmid, long flags) { return Table().commit(xid, rmid, flags); }
int Recover(XID* xids, long count, int rmid, long flags) { return Table().recover(xids, count, rmid, flags); }
int Forget(XID* xid, int rmid, long flags) { return Table().forget(xid, rmid, flags); }
int Complete(int* handle, int* retval, int rmid, long flags) { return Table().complete(handle, retval, rmid, flags); }

}  // namespace

extern "C" {
GXCTXA_API struct xa_switch_t sybase_xa_switch = {
    "GXCT_XA", TMNOFLAGS, 0, Open, Close, Start, End, Rollback, Prepare, Commit, Recover, Forget, Complete};
}
