/*
 * Works one Oracle logon through the OCI 7 calls and makes the statement and metadata objects that
 * use it. SQL to be prepared goes through DAEPrepare, which rewrites the text, opens and parses a
 * cursor and hands it on in a counted GXCda that holds the connection. The mode setters run a
 * fixed statement on a short-lived cursor through RunOwn instead. Failed OCI calls on the
 * connection are logged together with its one error object, which QueryInterface also gives out.
 * Close only marks the connection; the logoff comes with the destructor, once Release finds that
 * nobody needs the object.
 */
#include "orcl2_connection.h"
#include "orcl2_callable.h"
#include "orcl2_db_metadata.h"
#include "orcl2_prepared.h"
#include "orcl2_statement.h"

#include <algorithm>
#include <cstring>

#include "orcl2_error.h"
#include "orcl2_escape.h"
#include "orcl_sql_text.h"

namespace {

constexpr HRESULT GXE_ORCL2_TOOSMALL = 0x80240006;  // the translation does not fit the caller's buffer

// The server is gone: the connection cannot be used again.
bool ServerGone(int code) { return code == 1092 || code == 3113; }

}  // namespace

// --- GXCda ------------------------------------------------------------------------

GXCda::GXCda(std::unique_ptr<cda_def> cursor, GXORCL2Connection* conn)
    : m_cursor(std::move(cursor)), m_conn(GXPtr<GXORCL2Connection>::Share(conn)) {}

// The body runs before the members are destroyed, so m_conn still holds the logon while the cursor
// is closed on it. m_closed keeps a cursor that Close has already ended from being closed twice.
GXCda::~GXCda() {
  if (m_cursor && !m_closed) {
    oclose(m_cursor.get());
    m_closed = true;
  }
}

HRESULT GXCda::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IGXObject) return GXE_CF_NOINTERFACE;
  AddRef();
  *out = static_cast<IGXObject*>(this);
  return GX_OK;
}

// Ends the server's cursor while others may still hold references to this object; the cda_def
// itself stays allocated until the last of them is gone. A second call does nothing.
void GXCda::Close() {
  if (m_cursor && !m_closed) {
    oclose(m_cursor.get());
    m_closed = true;
  }
}

unsigned long GXCda::Release() {
  // The count is kept in a local because m_ref no longer exists after the delete.
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// --- GXORCL2Connection ----------------------------------------------------------------

GXORCL2Connection::GXORCL2Connection(GXORCL2Module* module, std::unique_ptr<lda_def> lda,
                                     std::unique_ptr<hda_def> hda, GXORCL2Login login, bool xa)
    : m_module(GXPtr<GXORCL2Module>::Share(module)),
      m_lda(std::move(lda)),
      m_hda(std::move(hda)),
      m_login(std::move(login)),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_xa(xa) {
  // connectionsMade only grows, while connectionsOpen is taken back by the destructor; the two
  // updates of connectionsOpen must stay paired or the figure drifts.
  m_module->Stats().connectionsMade++;
  m_module->Stats().connectionsOpen++;
}

GXORCL2Connection::~GXORCL2Connection() {
  // ologof runs in the body because the logon areas, the module and the error object that LogError
  // needs are members and go afterwards.
  m_module->Stats().connectionsOpen--;
  // The XA switch owns a global connection's login.
  if (m_lda && !m_xa && ologof(m_lda.get()) != 0) LogError(nullptr, "JDBCConnection ologof()");
}

HRESULT GXORCL2Connection::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // The error interfaces lead to a separate object, so the reference is counted on m_error and not
  // on the connection. m_error is null when its allocation failed in the constructor; those
  // interfaces are then refused.
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXDBConnection) found = this;
  else if (iid == IID_IGXError || iid == IID_IGXDBError) found = m_error.get();
  if (!found) return GXE_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

unsigned long GXORCL2Connection::Release() {
  // Comes before the count drops: the rollback needs the logon, and after m_use.Release the
  // connection may be deleted or back in the cache.
  m_use.EndLeftWork(m_autoCommit, [this] { return Rollback(); });
  unsigned long count = 0;
  // Read beforehand, since m_use is gone after the delete in the Destroy case.
  const unsigned long before = m_use.GetRef();
  switch (m_use.Release(&count)) {
    case GXCacheUseCount::Released::Destroy: delete this; return before ? 1 : 0;
    case GXCacheUseCount::Released::Returned: return 1;  // `this` may be gone
    default: return count;
  }
}

void GXORCL2Connection::LogError(cda_def* cursor, const char* label) const {
  // The cursor is null when the failed call worked on the logon itself, such as a commit or the
  // logoff.
  DSORCL2LogError(m_module.get(), m_lda.get(), m_hda.get(), cursor, label, m_error.get());
}

// --- Statements -----------------------------------------------------------------------

HRESULT GXORCL2Connection::CreateStatement(int type, int concurrency, IGXDBStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  *out = new (std::nothrow) GXORCL2Statement(this, type, concurrency);
  return *out ? GX_OK : GXE_NOTAVAILABLE;
}

// Fills `cda`, `text` and `params` for a prepared statement or, with `call`, a callable one.
// `text` is rewritten in place step by step, so what the caller gets back is the text that was
// parsed, not the one passed in.
HRESULT GXORCL2Connection::DAEPrepare(const char* sql, bool call, GXPtr<GXCda>* cda, std::string* text,
                                      GXPtr<IGXValList>* params) {
  const char* what = call ? "PrepareCall" : "PrepareQuery";
  auto label = [&](const char* step) { return std::string(what) + " " + step; };
  if (!sql) return GXE_POINTER;
  // Looking one byte past the limit is enough to tell a text of exactly GX_ORCL2_SQL_MAX bytes,
  // which passes, from a longer one, without reading the longer one to its end.
  const size_t length = strnlen(sql, GX_ORCL2_SQL_MAX + 1);
  if (length > GX_ORCL2_SQL_MAX) {
    m_module->LogNonDBError(m_error.get(), GXM_ORCL2_TEXTTOOLONG, GX_ORCL2_WARNING, GX_MSGARG_NUMBER,
                            static_cast<long>(GX_ORCL2_SQL_MAX), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  text->assign(sql, length);
  IGXValList* list = nullptr;
  if (orcl2::ResolveORCLParams(text, &list) != GX_OK) {
    DSORCL2LogError(m_module.get(), nullptr, nullptr, nullptr, label("ResolveORCLParams").c_str(), m_error.get());
    return GXE_NOTAVAILABLE;
  }
  *params = GXPtr<IGXValList>::Adopt(list);
  if (call && ODBCToORCLQuery(text) != GX_OK) {
    DSORCL2LogError(m_module.get(), nullptr, nullptr, nullptr, "PrepareCall ODBCToORCLQuery", m_error.get());
    return GXE_NOTAVAILABLE;
  }
  auto cursor = std::unique_ptr<cda_def>(new (std::nothrow) cda_def{});
  if (!cursor) {
    DSORCL2LogError(m_module.get(), nullptr, nullptr, nullptr, "PrepareQuery alloc cda", m_error.get());
    return GXE_NOTAVAILABLE;
  }
  if (oopen(cursor.get(), m_lda.get(), nullptr, -1, -1, nullptr, -1) != 0) {
    LogError(cursor.get(), label("oopen()").c_str());
    return GXE_NOTAVAILABLE;
  }
  m_module->TraceSql(call ? "GXORCL2Connection::DAEPrepareCall" : "GXORCL2Connection::DAEPrepareQuery",
                     text->c_str());
  // The 0 asks for the parse at once instead of deferring it to the execute, so a syntax error
  // fails the prepare.
  if (oparse(cursor.get(), text->c_str(), -1, 0, 1) != 0) {
    LogError(cursor.get(), label("oparse()").c_str());
    // No GXCda owns the cursor yet, and the unique_ptr would free only its memory, so it is closed
    // by hand. The parse error is logged first because oclose writes its own result into the same
    // cda_def.
    if (oclose(cursor.get()) != 0) LogError(cursor.get(), label("oclose()").c_str());
    return GXE_NOTAVAILABLE;
  }
  *cda = GXPtr<GXCda>::Adopt(new (std::nothrow) GXCda(std::move(cursor), this));
  if (!*cda) return GXE_OUTOFMEMORY;
  return GX_OK;
}

HRESULT GXORCL2Connection::PrepareStatement(const char* sql, int type, int concurrency, IGXDBPreparedStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  GXPtr<GXCda> cda;
  std::string text;
  GXPtr<IGXValList> params;
  // Whatever DAEPrepare returns, the caller sees GXE_NOTAVAILABLE, even for a null `sql`.
  if (HRESULT hr = DAEPrepare(sql, false, &cda, &text, &params); hr != GX_OK) return GXE_NOTAVAILABLE;
  *out = new (std::nothrow) GXORCL2PreparedStatement(this, cda.get(), text, params.get(), type, concurrency);
  return *out ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXORCL2Connection::PrepareCall(const char* sql, int type, int concurrency, IGXDBCallableStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  GXPtr<GXCda> cda;
  std::string text;
  GXPtr<IGXValList> params;
  // The same path as PrepareStatement; `true` adds the ODBCToORCLQuery step and changes the labels
  // in the log.
  if (HRESULT hr = DAEPrepare(sql, true, &cda, &text, &params); hr != GX_OK) return GXE_NOTAVAILABLE;
  *out = new (std::nothrow) GXORCL2CallableStatement(this, cda.get(), text, params.get(), type, concurrency);
  return *out ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXORCL2Connection::NativeSQL(const char* sql, char* buffer, unsigned long size) {
  if (!sql || !buffer || !size) return GXE_POINTER;
  std::string native;
  if (HRESULT hr = orcl2::EscapeSql(sql, &native); hr != GX_OK) return hr;
  // Equal sizes are refused as well, to leave room for the terminating null: a translation of 10
  // characters needs a buffer of 11. The buffer is untouched on failure.
  if (native.size() >= size) return GXE_ORCL2_TOOSMALL;
  std::memcpy(buffer, native.c_str(), native.size() + 1);
  return GX_OK;
}

HRESULT GXORCL2Connection::GetMetaData(IGXDBDatabaseMetaData** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  *out = new (std::nothrow) GXORCL2DatabaseMetaData(this);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

// --- Modes --------------------------------------------------------------------------

HRESULT GXORCL2Connection::SetAutoCommit(char on) {
  const bool want = on != 0;
  // A mode already in force costs no call to the server. m_autoCommit changes only after ocon or
  // ocof succeeded, so a failed switch leaves the old value and can be tried again.
  if (want == m_autoCommit) return GX_OK;
  if ((want ? ocon(m_lda.get()) : ocof(m_lda.get())) != 0) {
    LogError(nullptr, want ? "SetAutoCommit AutoCommit On" : "JDBCConnection SetAutoCommit ocof()");
    // GXE_JDBC_CONNLOST is what makes CreateConn give the connection up and turn to the fail-over
    // data source; any other error ends its request.
    return ServerGone(m_lda->rc) ? GXE_JDBC_CONNLOST : GXE_NOTAVAILABLE;
  }
  m_autoCommit = want;
  return GX_OK;
}

HRESULT GXORCL2Connection::GetAutoCommit(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_autoCommit ? 1 : 0;
  return GX_OK;
}

HRESULT GXORCL2Connection::Commit() {
  if (ocom(m_lda.get()) == 0) return GX_OK;
  LogError(nullptr, "JDBCConnection Commit ocom()");
  return GXE_NOTAVAILABLE;
}

HRESULT GXORCL2Connection::Rollback() {
  if (orol(m_lda.get()) == 0) return GX_OK;
  LogError(nullptr, "JDBCConnection Rollback orol()");
  return GXE_NOTAVAILABLE;
}

HRESULT GXORCL2Connection::Close() {
  // No OCI call is made: the flag stops new statements and metadata objects, while the logon stays
  // for the cursors still open on it. Closing twice is no error.
  m_closed = true;
  return GX_OK;
}

HRESULT GXORCL2Connection::IsClosed(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_closed ? 1 : 0;
  return GX_OK;
}

HRESULT GXORCL2Connection::RunOwn(const char* sql, const char* prefix, const char* trace) {
  auto label = [&](const char* call) { return std::string(prefix) + " " + call; };
  cda_def cursor{};
  if (oopen(&cursor, m_lda.get(), nullptr, -1, -1, nullptr, -1) != 0) {
    LogError(&cursor, label("oopen()").c_str());
    return GXE_NOTAVAILABLE;
  }
  m_module->TraceSql(trace, sql);
  // oexec runs only when oparse returned 0, and `failed` names the first step that did not
  // succeed.
  const char* failed = oparse(&cursor, sql, -1, 0, 2) != 0 ? "oparse()" : oexec(&cursor) != 0 ? "oexec()" : nullptr;
  if (failed) LogError(&cursor, label(failed).c_str());
  // Reached after a failure too, so the cursor does not stay open on the server. A close that
  // fails makes the whole call fail, even though the statement itself may have run.
  if (oclose(&cursor) != 0) {
    LogError(&cursor, label("oclose()").c_str());
    return GXE_NOTAVAILABLE;
  }
  return failed ? GXE_NOTAVAILABLE : GX_OK;
}

HRESULT GXORCL2Connection::SetReadOnly(char on) {
  m_readOnly = on != 0;
  // Switching off sends nothing: SET TRANSACTION READ ONLY holds for one transaction and ends with
  // its commit or rollback. Oracle accepts it only as the first statement of a transaction.
  if (!m_readOnly) return GX_OK;
  return RunOwn("SET TRANSACTION READ ONLY", "JDBCConnection SetReadOnly", "GXORCL2Connection::SetReadOnly");
}

HRESULT GXORCL2Connection::IsReadOnly(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_readOnly ? 1 : 0;
  return GX_OK;
}

// Accepted without effect, in line with GetCatalogs, which lists none, and GetCatalog, which
// answers an empty name.
HRESULT GXORCL2Connection::SetCatalog(const char*) { return GX_OK; }

HRESULT GXORCL2Connection::GetCatalog(char* buffer, unsigned long size) {
  if (!buffer || !size) return GXE_POINTER;
  std::memset(buffer, 0, size);
  return GX_OK;
}

HRESULT GXORCL2Connection::SetTransactionIsolation(unsigned long level) {
  // The three levels Oracle does not offer are refused with a warning that names them; a value
  // that is no known level fails further down without a record.
  const char* refused = level == GX_JDBC_TRANSACTION_NONE                ? "TRANSACTION_NONE"
                        : level == GX_JDBC_TRANSACTION_READ_UNCOMMITTED  ? "TRANSACTION_READ_UNCOMMITTED"
                        : level == GX_JDBC_TRANSACTION_REPEATABLE_READ   ? "TRANSACTION_REPEATABLE_READ"
                                                                         : nullptr;
  if (refused) {
    m_module->LogNonDBError(m_error.get(), GXM_ORCL2_NOISOLATION, GX_ORCL2_WARNING, GX_MSGARG_STRING, refused,
                            GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  const char* sql = level == GX_JDBC_TRANSACTION_READ_COMMITTED ? "SET TRANSACTION ISOLATION LEVEL READ COMMITTED"
                    : level == GX_JDBC_TRANSACTION_SERIALIZABLE ? "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"
                                                                : nullptr;
  if (!sql) return GXE_NOTAVAILABLE;
  if (HRESULT hr = RunOwn(sql, "DSORCL2Connection SetTransactionIsolation",
                          "GXORCL2Connection::SetTransactionIsolation");
      hr != GX_OK)
    return hr;
  // Set only after the server took the statement, so GetTransactionIsolation never reports a level
  // that was refused.
  m_isolation = level;
  return GX_OK;
}

HRESULT GXORCL2Connection::GetTransactionIsolation(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_isolation;
  return GX_OK;
}

HRESULT GXORCL2Connection::IsXaConnection(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_xa ? 1 : 0;
  return GX_OK;
}

// --- Cursor names -----------------------------------------------------------------

cda_def* GXORCL2Connection::FindCursorName(const std::string& name) const {
  // Names are compared exactly, case included. Null means the name is not registered; the cursor
  // returned still belongs to its owner.
  for (const CursorName& n : m_cursorNames)
    if (n.name == name) return n.cursor;
  return nullptr;
}

void GXORCL2Connection::ModifyCursorName(const std::string& name, cda_def* cursor) {
  // Points a registered name at another cursor and never adds one: an unknown name is passed over
  // in silence. It changes the first match, the same entry FindCursorName returns.
  for (CursorName& n : m_cursorNames)
    if (n.name == name) {
      n.cursor = cursor;
      return;
    }
}
