// Global connections: one per branch of a global transaction in a
// resource manager of the driver's PostgreSQL switch (odbc2_pg_switch.h),
// kept in the module's global-connection table from the first request of
// the branch until the switch ends the branch.
#include <chrono>
#include <cstring>

#include "gx/value.h"
#include "odbc2_connection.h"
#include "odbc2_error.h"
#include "odbc2_pg_switch.h"

namespace {

// Both lengths must match before the bytes are compared, because data holds the two parts back to
// back: lengths 2+1 and 1+2 could cover the same three bytes and still be different branches.
bool SameXid(const XID& a, const XID& b) {
  return a.formatID == b.formatID && a.gtrid_length == b.gtrid_length && a.bqual_length == b.bqual_length &&
         std::memcmp(a.data, b.data, static_cast<size_t>(a.gtrid_length + a.bqual_length)) == 0;
}

}  // namespace

// Callers hold m_globalMutex, and the pointer is good only while they do. An entry with a null
// conn is a free slot.
GXODBC2Module::GlobalEntry* GXODBC2Module::FindGlobal(int rmid, const XID& xid) {
  for (GlobalEntry& entry : m_global)
    if (entry.conn && entry.rmid == rmid && SameXid(entry.xid, xid)) return &entry;
  return nullptr;
}

// Called with m_globalMutex held. The table's reference moves to the caller, which can then run
// its slow ODBC calls after unlocking; the wake-up lets requests waiting in CreateGblConn try
// again for the freed room.
GXPtr<GXODBC2Connection> GXODBC2Module::TakeGlobal(GlobalEntry* entry) {
  GXPtr<GXODBC2Connection> conn = std::move(entry->conn);
  *entry = GlobalEntry{};
  --m_globalCount;
  m_globalFreed.notify_all();
  return conn;
}

void GXODBC2Module::ParkGlobal(int rmid, GXPtr<GXODBC2Connection> conn) {
  // Declared before the lock so that it is destroyed after it: a surplus connection is released
  // with the mutex already free.
  GXPtr<GXODBC2Connection> dropped;
  std::lock_guard hold(m_globalMutex);
  std::vector<GXPtr<GXODBC2Connection>>& idle = m_idleGlobal[rmid];
  if (idle.size() < CacheMaxGlobConn()) idle.push_back(std::move(conn));
  else dropped = std::move(conn);  // let go outside the lock
}

size_t GXODBC2Module::GlobalConnections() {
  // The count includes requests still connecting, so it can exceed the number of filled entries.
  std::lock_guard hold(m_globalMutex);
  return m_globalCount;
}

HRESULT GXODBC2Module::OpenRawConnection(const std::string& dsn, const std::string& user, const std::string& password,
                                         long index, SQLHDBC* out) {
  *out = SQL_NULL_HDBC;
  const odbc2_vector_t* v = Vector(index);
  if (!v || ValidateODBCEnvironment(index) != GX_OK) return GXE_NOTAVAILABLE;
  SQLHDBC hdbc = SQL_NULL_HDBC;
  if (!GXOdbcOk(v->SQLAllocConnect(Environment(index), &hdbc))) return GXE_CF_FAIL;
  if (!GXOdbcOk(v->SQLConnect(hdbc, (SQLCHAR*)dsn.c_str(), SQL_NTS, (SQLCHAR*)user.c_str(), SQL_NTS,
                              (SQLCHAR*)password.c_str(), SQL_NTS))) {
    // The diagnostic belongs to the connection handle, so it is read before the handle is freed.
    DSODBCLogError(this, hdbc, SQL_NULL_HSTMT, index, "SQLConnect", nullptr);
    v->SQLFreeConnect(hdbc);
    return GXE_CF_FAIL;
  }
  *out = hdbc;
  return GX_OK;
}

HRESULT GXODBC2Module::CreateGblConn(unsigned long, unsigned long driverId, IGXValList* properties, const char*,
                                     IGXDBConnection** out) {
  if (!out || !properties) return GXE_CF_POINTER;
  *out = nullptr;
  const long index = LoadedIndexOf(driverId);
  if (index < 0) return GXE_NOTAVAILABLE;
  int32_t tid = 0;
  GXGetValListInt(properties, "Tid", &tid);
  const char* dsn = nullptr;
  if (GXGetValListString(properties, "DSN", &dsn) != GX_OK || !dsn) {
    LogNonDBError(nullptr, GXM_ODBC2_BADPROPERTIES, GX_ODBC2_WARNING, GX_MSGARG_END);
    return GXE_POINTER;
  }
  GXODBC2PgBranch branch;
  if (!GXODBC2PgCurrentBranch(dsn, &branch)) {
    LogNonDBError(nullptr, GXM_ODBC2_NOBRANCH, GX_ODBC2_WARNING, GX_MSGARG_STRING, dsn, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // Never more than the table has slots, so whoever reserves room finds a free entry later: a
  // setting of 50 with 20 slots gives 20.
  const size_t limit = std::min<size_t>(CacheMaxGlobConn(), m_global.size());
  // Fixed once, before the loop, so repeated wake-ups do not lengthen the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Config(index).ConnGiveUpTime);
  {
    std::unique_lock hold(m_globalMutex);
    while (true) {
      // Looked up before the limit is tested, so a branch that already has a connection gets it
      // even when the table is full. It is repeated after each wait, as the table may have changed
      // meanwhile. The caller receives a reference of its own beside the table's.
      if (GlobalEntry* entry = FindGlobal(branch.rmid, branch.xid)) {
        entry->tid = static_cast<unsigned long>(tid);
        *out = GXPtr<GXODBC2Connection>(entry->conn).detach();
        return GX_OK;
      }
      if (m_globalCount < limit) break;
      // The count is tested again on a timeout, so room freed just at the deadline is still used.
      if (m_globalFreed.wait_until(hold, deadline) == std::cv_status::timeout && m_globalCount >= limit) {
        ConnectError(dsn, "", branch.user, branch.password, "[global connection]", index);
        return GXE_JDBC_NOCACHEDCONN;
      }
    }
    ++m_globalCount;  // the room is this request's while it connects
  }
  GXPtr<GXODBC2Connection> conn;
  {
    std::lock_guard hold(m_globalMutex);
    auto idle = m_idleGlobal.find(branch.rmid);
    // Connections are reused only within one resource manager, the last parked first. They had
    // autocommit turned off when they were opened below.
    if (idle != m_idleGlobal.end() && !idle->second.empty()) {
      conn = std::move(idle->second.back());
      idle->second.pop_back();
    }
  }
  HRESULT hr = GX_OK;
  if (!conn) {
    // With index 3 and DSN "sales" the first member becomes "3|sales/".
    GXODBC2Login login{std::to_string(index) + "|" + branch.dsn + "/", branch.user, branch.password};
    GXODBC2Connection* made = nullptr;
    hr = OpenConnection(branch.dsn, login, 2, index, &made);
    conn = GXPtr<GXODBC2Connection>::Adopt(made);
    // With autocommit off, the branch's statements stay in one transaction until the switch ends
    // it.
    if (hr == GX_OK && conn->SetAutoCommit(0) != GX_OK) hr = GXE_CF_FAIL;
  }
  std::lock_guard hold(m_globalMutex);
  if (hr != GX_OK) {
    // Gives back the room reserved above; without this each failed connect would lower the usable
    // limit for good. conn outlives the lock, so it is released after unlocking.
    --m_globalCount;
    m_globalFreed.notify_all();
    return hr;
  }
  conn->MarkXa();
  for (GlobalEntry& entry : m_global) {
    if (entry.conn) continue;
    entry.conn = conn;
    entry.tid = static_cast<unsigned long>(tid);
    entry.rmid = branch.rmid;
    entry.xid = branch.xid;
    break;
  }
  *out = conn.detach();
  return GX_OK;
}

// Takes the branch out of the table before running sql, so a later EndGlobalBranch for the same
// xid gets XAER_NOTA unless the branch was entered again. The connection is parked only if sql
// succeeded; otherwise it is rolled back and let go.
int GXODBC2Module::PrepareGlobalBranch(int rmid, const XID& xid, const std::string& sql) {
  GXPtr<GXODBC2Connection> conn;
  {
    std::lock_guard hold(m_globalMutex);
    GlobalEntry* entry = FindGlobal(rmid, xid);
    if (!entry) return XA_RDONLY;  // the branch did nothing here
    conn = TakeGlobal(entry);
  }
  const odbc2_vector_t* v = conn->Odbc();
  SQLHSTMT h = SQL_NULL_HSTMT;
  bool prepared = GXOdbcOk(v->SQLAllocStmt(conn->Handle(), &h));
  if (prepared) {
    prepared = GXOdbcOk(v->SQLExecDirect(h, (SQLCHAR*)sql.c_str(), SQL_NTS));
    // Logged before SQL_DROP, which would take the statement's diagnostic with it.
    if (!prepared) conn->LogError(h, "PrepareTransaction", conn->Error());
    v->SQLFreeStmt(h, SQL_DROP);
  }
  if (!prepared) {
    v->SQLTransact(conn->Environment(), conn->Handle(), SQL_ROLLBACK);
    return XA_RBROLLBACK;
  }
  ParkGlobal(rmid, std::move(conn));  // its session is outside any transaction now
  return XA_OK;
}

int GXODBC2Module::EndGlobalBranch(int rmid, const XID& xid, bool commit) {
  GXPtr<GXODBC2Connection> conn;
  {
    std::lock_guard hold(m_globalMutex);
    GlobalEntry* entry = FindGlobal(rmid, xid);
    if (!entry) return XAER_NOTA;
    conn = TakeGlobal(entry);
  }
  const HRESULT hr = commit ? conn->Commit() : conn->Rollback();
  // A connection whose commit or rollback failed is not parked, so no later branch inherits its
  // state.
  if (hr != GX_OK) return commit ? XA_RBROLLBACK : XAER_RMERR;
  ParkGlobal(rmid, std::move(conn));
  return XA_OK;
}
