#include "odbc2_pg_switch.h"

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "driver_kit/conn_health.h"
#include "odbc2_module.h"
#include "pg_xa.h"

namespace {

struct Manager {
  GXODBC2Module* module = nullptr;
  long index = 0;
  std::string dsn, user, password;
  SQLHDBC control = SQL_NULL_HDBC;  // auto-commit: for COMMIT and ROLLBACK PREPARED
  size_t scan = 0;                  // the recovery scan's position
};

struct State {
  std::mutex mutex;
  GXODBC2Module* module = nullptr;
  std::map<int, Manager> managers;
  std::map<std::pair<std::thread::id, int>, XID> current;  // the thread's branch per manager
};

State& S() {
  static State* s = new State;  // used until the process ends
  return *s;
}

std::string Gid(const XID& xid) {
  char gid[PGXA_GID_MAX + 1];
  return pgxa_format_gid(&xid, gid, sizeof gid) < 0 ? std::string() : std::string(gid);
}

// Runs `sql` on `hdbc`; with `rows`, the first column of every row. A
// failure leaves its SQLSTATE in `state` (empty when the driver gave none).
bool Run(const odbc2_vector_t* v, SQLHDBC hdbc, const std::string& sql, std::vector<std::string>* rows = nullptr,
         std::string* state = nullptr) {
  SQLHSTMT h = SQL_NULL_HSTMT;
  bool ok = hdbc != SQL_NULL_HDBC && GXOdbcOk(v->SQLAllocStmt(hdbc, &h));
  ok = ok && GXOdbcOk(v->SQLExecDirect(h, (SQLCHAR*)sql.c_str(), SQL_NTS));
  while (ok && rows && GXOdbcOk(v->SQLFetch(h))) {
    char text[PGXA_GID_MAX + 2] = "";
    SQLLEN length = 0;
    if (GXOdbcOk(v->SQLGetData(h, 1, SQL_C_CHAR, text, sizeof text, &length)) && length != SQL_NULL_DATA)
      rows->emplace_back(text);
  }
  if (!ok && state) {
    SQLCHAR code[6] = "";
    SQLINTEGER native = 0;
    SQLCHAR message[256] = "";
    SQLSMALLINT length = 0;
    state->clear();
    if (hdbc != SQL_NULL_HDBC &&
        GXOdbcOk(v->SQLError(SQL_NULL_HENV, h != SQL_NULL_HSTMT ? SQL_NULL_HDBC : hdbc, h, code, &native, message,
                             sizeof message, &length)))
      state->assign(reinterpret_cast<const char*>(code), strnlen(reinterpret_cast<const char*>(code), 5));
  }
  if (h != SQL_NULL_HSTMT) v->SQLFreeStmt(h, SQL_DROP);
  return ok;
}

Manager* Find(int rmid) {
  auto it = S().managers.find(rmid);
  return it == S().managers.end() ? nullptr : &it->second;
}

void CloseControl(Manager& m) {
  if (const odbc2_vector_t* v = m.module ? m.module->Vector(m.index) : nullptr) {
    v->SQLDisconnect(m.control);
    v->SQLFreeConnect(m.control);
  }
  m.control = SQL_NULL_HDBC;
}

// Opens the manager's control connection; false when the server cannot be
// reached (or is not PostgreSQL).
bool OpenControl(Manager& m) {
  const odbc2_vector_t* v = m.module ? m.module->Vector(m.index) : nullptr;
  if (!v || m.module->OpenRawConnection(m.dsn, m.user, m.password, m.index, &m.control) != GX_OK) {
    m.control = SQL_NULL_HDBC;
    return false;
  }
  char name[64] = "";
  SQLSMALLINT length = 0;
  if (!GXOdbcOk(v->SQLGetInfo(m.control, SQL_DBMS_NAME, name, sizeof name, &length)) ||
      std::strstr(name, "PostgreSQL") == nullptr) {
    CloseControl(m);
    return false;
  }
  return true;
}

// A failure that says the server or the connection to it is gone: a
// connection-class SQLSTATE, none read (a broken socket may leave no
// diagnostic), or the driver's word that the connection is dead.
bool ConnectionFailure(const odbc2_vector_t* v, SQLHDBC hdbc, const std::string& state) {
  if (state.empty() || GXIsConnectionLost(state.c_str())) return true;
  SQLUINTEGER dead = SQL_CD_FALSE;
  return v->SQLGetConnectAttr &&
         GXOdbcOk(v->SQLGetConnectAttr(hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr)) &&
         dead == SQL_CD_TRUE;
}

// Runs `sql` on the control connection, opened again when an earlier call
// found it gone. A control connection opened before that the server has
// ended since (a restart) is opened again at once and the statement sent
// once more. XA_OK, XAER_RMFAIL while the server cannot be reached (the
// control connection is closed, for the next call to open again), or
// XAER_RMERR with the SQLSTATE in `state`.
int RunControl(Manager& m, const std::string& sql, std::vector<std::string>* rows, std::string* state) {
  const odbc2_vector_t* v = m.module ? m.module->Vector(m.index) : nullptr;
  if (!v) return XAER_RMERR;
  bool fresh = false;
  if (m.control == SQL_NULL_HDBC) {
    if (!OpenControl(m)) return XAER_RMFAIL;
    fresh = true;
  }
  for (;;) {
    if (rows) rows->clear();
    if (Run(v, m.control, sql, rows, state)) return XA_OK;
    if (!ConnectionFailure(v, m.control, *state)) return XAER_RMERR;
    CloseControl(m);
    if (fresh || !OpenControl(m)) return XAER_RMFAIL;
    fresh = true;
  }
}

int Open(char* info, int rmid, long flags) {
  if (!info) return XAER_INVAL;
  if (flags & TMASYNC) return XAER_ASYNC;
  Manager m;
  if (!GXODBC2PgParseOpen(std::string(info, strnlen(info, 4096)), &m.dsn, &m.user, &m.password)) return XAER_INVAL;
  std::lock_guard hold(S().mutex);
  if (Find(rmid)) return XA_OK;
  m.module = S().module;
  if (!m.module) return XAER_RMERR;
  m.index = m.module->GetInternalDriverId(GX_JDBC_DRIVER_ODBC);
  // A branch of another DBMS cannot be prepared here.
  if (!OpenControl(m)) return XAER_RMERR;
  S().managers.emplace(rmid, std::move(m));
  return XA_OK;
}

int Close(char*, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  std::lock_guard hold(S().mutex);
  Manager* m = Find(rmid);
  if (!m) return XA_OK;
  CloseControl(*m);
  S().managers.erase(rmid);
  return XA_OK;
}

int Start(XID* xid, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  if (!xid || Gid(*xid).empty()) return XAER_INVAL;
  std::lock_guard hold(S().mutex);
  if (!Find(rmid)) return XAER_PROTO;
  auto key = std::make_pair(std::this_thread::get_id(), rmid);
  if (S().current.count(key)) return XAER_PROTO;
  S().current[key] = *xid;
  return XA_OK;
}

int End(XID* xid, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  if (!xid) return XAER_INVAL;
  std::lock_guard hold(S().mutex);
  S().current.erase(std::make_pair(std::this_thread::get_id(), rmid));
  return XA_OK;
}

// The prepared branch's end on the control connection.
int Finish(XID* xid, int rmid, bool commit) {
  const std::string gid = xid ? Gid(*xid) : std::string();
  if (gid.empty()) return XAER_INVAL;
  std::lock_guard hold(S().mutex);
  Manager* m = Find(rmid);
  if (!m) return XAER_PROTO;
  // Only hex digits, ':' and "gx" reach the statement.
  const std::string sql = std::string(commit ? "COMMIT PREPARED '" : "ROLLBACK PREPARED '") + gid + "'";
  std::string state;
  const int rc = RunControl(*m, sql, nullptr, &state);
  // Only the server's "no such prepared transaction" says the branch is
  // gone; a server that cannot be reached keeps it for a later try.
  if (rc == XAER_RMERR && state == "42704") return XAER_NOTA;
  return rc;
}

int Prepare(XID* xid, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  const std::string gid = xid ? Gid(*xid) : std::string();
  if (gid.empty()) return XAER_INVAL;
  GXODBC2Module* module;
  {
    std::lock_guard hold(S().mutex);
    Manager* m = Find(rmid);
    if (!m) return XAER_PROTO;
    module = m->module;
  }
  return module->PrepareGlobalBranch(rmid, *xid, "PREPARE TRANSACTION '" + gid + "'");
}

int Commit(XID* xid, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  if (!xid) return XAER_INVAL;
  if (flags & TMONEPHASE) {
    GXODBC2Module* module;
    {
      std::lock_guard hold(S().mutex);
      Manager* m = Find(rmid);
      if (!m) return XAER_PROTO;
      module = m->module;
    }
    return module->EndGlobalBranch(rmid, *xid, true);
  }
  return Finish(xid, rmid, true);
}

int Rollback(XID* xid, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  if (!xid) return XAER_INVAL;
  GXODBC2Module* module;
  {
    std::lock_guard hold(S().mutex);
    Manager* m = Find(rmid);
    if (!m) return XAER_PROTO;
    module = m->module;
  }
  // A branch not prepared yet ends on its own connection; one prepared (or
  // one of an earlier process) on the control connection.
  const int rc = module->EndGlobalBranch(rmid, *xid, false);
  return rc == XAER_NOTA ? Finish(xid, rmid, false) : rc;
}

int Recover(XID* xids, long count, int rmid, long flags) {
  if (flags & TMASYNC) return XAER_ASYNC;
  if (count < 0 || (count > 0 && !xids)) return XAER_INVAL;
  std::lock_guard hold(S().mutex);
  Manager* m = Find(rmid);
  if (!m) return XAER_PROTO;
  std::vector<std::string> gids;
  std::string state;
  if (const int rc = RunControl(
          *m, "SELECT gid FROM pg_prepared_xacts WHERE database = current_database() AND gid LIKE 'gx:%' ORDER BY prepared",
          &gids, &state);
      rc != XA_OK)
    return rc;
  if (flags & TMSTARTRSCAN) m->scan = 0;
  long given = 0;
  for (; m->scan < gids.size() && given < count; ++m->scan)
    if (pgxa_parse_gid(gids[m->scan].c_str(), &xids[given])) ++given;
  if (flags & TMENDRSCAN) m->scan = 0;
  return static_cast<int>(given);
}

int Forget(XID*, int, long) { return XA_OK; }
int Complete(int*, int*, int, long) { return XAER_PROTO; }

}  // namespace

xa_switch_t gxodbc2_pg_switch = {"ODBC PostgreSQL", TMNOMIGRATE, 0, Open, Close, Start, End,
                                            Rollback, Prepare, Commit, Recover, Forget, Complete};

void GXODBC2PgSwitchAttach(GXODBC2Module* module) {
  std::lock_guard hold(S().mutex);
  S().module = module;
}

void GXODBC2PgSwitchDetach(GXODBC2Module* module) {
  std::lock_guard hold(S().mutex);
  for (auto it = S().managers.begin(); it != S().managers.end();) {
    if (it->second.module != module) {
      ++it;
      continue;
    }
    CloseControl(it->second);
    it = S().managers.erase(it);
  }
  if (S().module == module) S().module = nullptr;
}

bool GXODBC2PgCurrentBranch(const std::string& dsn, GXODBC2PgBranch* out) {
  std::lock_guard hold(S().mutex);
  for (const auto& [key, xid] : S().current) {
    if (key.first != std::this_thread::get_id()) continue;
    const Manager* m = Find(key.second);
    if (!m || m->dsn != dsn) continue;
    out->rmid = key.second;
    out->xid = xid;
    out->dsn = m->dsn;
    out->user = m->user;
    out->password = m->password;
    return true;
  }
  return false;
}
