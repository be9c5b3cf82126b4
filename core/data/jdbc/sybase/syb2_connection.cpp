#include "syb2_connection.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <utility>

#include "driver_kit/param_markers.h"
#include "gx/sqlparser.h"
#include "syb2_callable.h"
#include "syb2_db_metadata.h"
#include "syb2_error.h"
#include "syb2_prepared.h"
#include "syb2_statement.h"
#include "syb_call_text.h"
#include "syb_shared.h"

GXSYB2Connection::GXSYB2Connection(GXSYB2Module* module, CS_CONNECTION* handle, std::string user, bool xa)
    : m_module(GXPtr<GXSYB2Module>::Share(module)),
      m_handle(handle),
      m_user(std::move(user)),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_xa(xa),
      m_created(std::time(nullptr)) {
  m_module->Stats().connectionsMade++;
  m_module->Stats().connectionsOpen++;
}

GXSYB2Connection::~GXSYB2Connection() {
  m_module->Stats().connectionsOpen--;
  // The XA library owns a global connection.
  if (m_ownCommand) ct_cmd_drop(m_ownCommand);
  if (m_handle && !m_xa) {
    ct_close(m_handle, CS_FORCE_CLOSE);
    ct_con_drop(m_handle);
  }
}

HRESULT GXSYB2Connection::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXDBConnection)
    found = static_cast<IGXDBConnection*>(this);
  else if (iid == IID_IGXError || iid == IID_IGXDBError)
    found = m_error.get();
  if (!found) return GXE_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

unsigned long GXSYB2Connection::Release() {
  // "rollback tran" with auto-commit on again.
  m_use.EndLeftWork(m_autoCommit, [this] { return SetAutoCommit(1); });
  unsigned long count = 0;
  const unsigned long before = m_use.GetRef();
  switch (m_use.Release(&count)) {
    case GXCacheUseCount::Released::Destroy: delete this; return before ? 1 : 0;
    case GXCacheUseCount::Released::Returned: return 1;  // `this` may be gone
    default: return count;
  }
}

void GXSYB2Connection::CdaFailed(CS_CONNECTION* handle, const char* context) {
  m_lastMessage = DSSYBLogError(m_module.get(), handle, context, m_error.get());
}

HRESULT GXSYB2Connection::Run(const char* sql, const char* label) {
  m_lastMessage = 0;
  // The command of the connection's own statements is kept from one to the
  // next (a cached connection sends "rollback tran" at every hand-out).
  std::optional<gxsyb::GXCda> cda;
  if (CS_COMMAND* kept = std::exchange(m_ownCommand, nullptr))
    cda.emplace(m_handle, kept, this);
  else
    cda.emplace(m_handle, this);
  if (!cda->Valid()) return GXE_NOTAVAILABLE;
  if (cda->executeDirect(sql) == GX_OK) {
    m_ownCommand = cda->TakeCommand();
    return GX_OK;
  }
  // The failure's number, not that of the wrapper's clean-up after it.
  const long number = m_lastMessage;
  cda.reset();
  m_lastMessage = number;
  DSSYBLogError(m_module.get(), nullptr, label, m_error.get());
  return GXE_NOTAVAILABLE;
}

HRESULT GXSYB2Connection::ChangeDb(const std::string& database) {
  // Only a name, never more SQL: the database comes from the caller's
  // properties.
  auto identifier = [](const std::string& name) {
    if (name.empty() || name.size() > 30 || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '#' && c != '@') return false;
    return true;
  };
  if (!identifier(database)) {
    m_module->LogNonDBError(m_error.get(), GXM_SYB2_BADDATABASE, GX_SYB2_ERROR, GX_MSGARG_STRING,
                            database.substr(0, 64).c_str(), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  return Run(("USE " + database).c_str(), "SybaseConn::ChangeDb");
}

// --- Statements (the driver's statement objects come later) ---------------------

HRESULT GXSYB2Connection::CreateStatement(int type, int concurrency, IGXDBStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  *out = new (std::nothrow) GXSYB2Statement(this, type, concurrency);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXSYB2Connection::PrepareStatement(const char* sql, int type, int concurrency,
                                           IGXDBPreparedStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  GXSYB2Prepared prepared;
  if (DAEPrepareQuery(sql, &prepared) != GX_OK) return GXE_NOTAVAILABLE;
  *out = new (std::nothrow) GXSYB2PreparedStatement(this, std::move(prepared), type, concurrency);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXSYB2Connection::PrepareCall(const char* sql, int type, int, IGXDBCallableStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  GXSYB2Call call;
  if (DAEPrepareCall(sql, &call) != GX_OK) return GXE_NOTAVAILABLE;
  *out = new (std::nothrow) GXSYB2CallableStatement(this, std::move(call), type);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXSYB2Connection::GetMetaData(IGXDBDatabaseMetaData** out) {
  if (!out) return GXE_POINTER;
  *out = new (std::nothrow) GXSYB2DatabaseMetaData(this);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

std::string GXSYB2Connection::NextStatementId() {
  const auto days = static_cast<unsigned long>((std::time(nullptr) - m_created) / 86400);
  return GXSYBGenPrepId(days, m_module->Stats().connectionsMade.load(), m_statements++);
}

bool GXSYB2Connection::TakeText(const char* sql, const char* label, std::string* out) {
  const size_t length = strnlen(sql, GX_SYB2_SQL_MAX + 1);
  if (length > GX_SYB2_SQL_MAX) {
    DSSYBLogError(m_module.get(), nullptr, label, m_error.get());
    return false;
  }
  out->assign(sql, length);
  return true;
}

HRESULT GXSYB2Connection::DAEPrepareQuery(const char* sql, GXSYB2Prepared* out) {
  if (!sql || !out) return GXE_POINTER;
  if (!TakeText(sql, "GXSYB2Connection::DAEPrepareQuery text too long", &out->sql)) return GXE_NOTAVAILABLE;
  IGXValList* markers = nullptr;
  if (ResolveODBCParams(&out->sql, &markers) != GX_OK) {
    DSSYBLogError(m_module.get(), nullptr, "GXSYB2Connection::DAEPrepareQuery ResolveSYBParams", m_error.get());
    return GXE_NOTAVAILABLE;
  }
  out->markers = GXPtr<IGXValList>::Adopt(markers);
  if (ct_cancel(m_handle, nullptr, CS_CANCEL_ALL) != CS_SUCCEED) {
    DSSYBLogError(m_module.get(), m_handle, "DAEPrepareQuery ", m_error.get());
    return GXE_NOTAVAILABLE;
  }
  out->cda = GXPtr<gxsyb::GXCda>::Adopt(new (std::nothrow) gxsyb::GXCda(m_handle, this));
  if (!out->cda || !out->cda->Valid()) return GXE_NOTAVAILABLE;
  out->id = NextStatementId();
  m_module->TraceSql("Connection PrepareQuery", out->sql.c_str());
  if (out->cda->prepare(out->sql.c_str(), out->id.c_str()) != GX_OK) {
    DSSYBLogError(m_module.get(), nullptr, "GXSYB2Connection::DAEPrepareQuery ", m_error.get());
    out->cda.reset();
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

HRESULT GXSYB2Connection::DAEPrepareCall(const char* sql, GXSYB2Call* out) {
  if (!sql || !out) return GXE_POINTER;
  m_module->TraceSql("Connection PrepareCall", sql);
  if (!TakeText(sql, "GXSYB2Connection::DAEPrepareCall text too long", &out->procedure)) return GXE_NOTAVAILABLE;
  IGXValList* markers = nullptr;
  IGXValList* literals = nullptr;
  const HRESULT hr =
      ResolveSYBCallableStatement(&out->procedure, &markers, &literals, false, out->positions, &out->returnKey);
  out->markers = GXPtr<IGXValList>::Adopt(markers);
  out->literals = GXPtr<IGXValList>::Adopt(literals);
  if (hr != GX_OK || out->procedure.empty()) {
    DSSYBLogError(m_module.get(), nullptr, "GXSYB2Connection::DAEPrepareCall ResolveSYBCallableStatement",
                  m_error.get());
    return GXE_NOTAVAILABLE;
  }
  out->cda = GXPtr<gxsyb::GXCda>::Adopt(new (std::nothrow) gxsyb::GXCda(m_handle, this));
  return out->cda && out->cda->Valid() ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXSYB2Connection::NativeSQL(const char* sql, char* buffer, unsigned long size) {
  if (!sql || !buffer || !size) return GXE_POINTER;
  GXPtr<IGXSQLParser> parser = m_module->SQLParser();
  if (!m_module->Config().EnableSQLParser || !parser) return GX_OK;
  // The parser writes only `buffer`.
  return parser->TavoSQLToNativeSQL(const_cast<char*>("Sybase"), const_cast<char*>("11.9.2"), const_cast<char*>(sql),
                                    buffer, size);
}

// --- Transactions ---------------------------------------------------------------------

HRESULT GXSYB2Connection::Transact(const char* sql, const char* label) {
  ct_cancel(m_handle, nullptr, CS_CANCEL_ALL);
  return Run(sql, label);
}

HRESULT GXSYB2Connection::SetAutoCommit(char on) {
  if (on != 0 && on != 1) return GX_OK;
  const HRESULT hr = Transact(on ? "rollback tran" : "begin tran",
                              on ? "GXSYB2Connection::SetAutoCommit TRUE" : "GXSYB2Connection::SetAutoCommit FALSE");
  if (hr == GX_OK) {
    m_autoCommit = on != 0;
    return GX_OK;
  }
  return m_lastMessage == GX_SYB2_CONNECTION_DEAD ? GXE_JDBC_CONNLOST : GXE_NOTAVAILABLE;
}

HRESULT GXSYB2Connection::GetAutoCommit(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_autoCommit ? 1 : 0;
  return GX_OK;
}

HRESULT GXSYB2Connection::Commit() {
  if (Transact("commit tran", "GXSYB2Connection::Commit") != GX_OK) return GXE_NOTAVAILABLE;
  // Only a connection in manual mode goes on in a transaction: an
  // auto-commit one would hold a transaction nobody knows of.
  if (!m_autoCommit) SetAutoCommit(0);
  return GX_OK;
}

HRESULT GXSYB2Connection::Rollback() {
  if (Transact("rollback tran", "GXSYB2Connection::Rollback") != GX_OK) return GXE_NOTAVAILABLE;
  if (!m_autoCommit) SetAutoCommit(0);
  return GX_OK;
}

HRESULT GXSYB2Connection::SetTransactionIsolation(unsigned long level) {
  const char* sql = nullptr;
  switch (level) {
    case GX_JDBC_TRANSACTION_READ_UNCOMMITTED: sql = "SET TRANSACTION ISOLATION LEVEL 0"; break;
    case GX_JDBC_TRANSACTION_READ_COMMITTED: sql = "SET TRANSACTION ISOLATION LEVEL 1"; break;
    case GX_JDBC_TRANSACTION_SERIALIZABLE: sql = "SET TRANSACTION ISOLATION LEVEL 3"; break;
    case GX_JDBC_TRANSACTION_NONE:
    case GX_JDBC_TRANSACTION_REPEATABLE_READ:
      m_module->LogNonDBError(m_error.get(), GXM_SYB2_NOISOLATION, GX_SYB2_WARNING, GX_MSGARG_STRING,
                              level == GX_JDBC_TRANSACTION_NONE ? "TRANSACTION_NONE" : "REPEATABLE_READ",
                              GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    default: return GXE_NOTAVAILABLE;
  }
  if (Run(sql, "GXSYB2Connection::SetTransactionIsolation") != GX_OK) return GXE_NOTAVAILABLE;
  m_isolation = level;
  return GX_OK;
}

HRESULT GXSYB2Connection::GetTransactionIsolation(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_isolation;
  return GX_OK;
}

// --- Flags ----------------------------------------------------------------------------

HRESULT GXSYB2Connection::Close() {
  m_closed = true;
  return GX_OK;
}

HRESULT GXSYB2Connection::IsClosed(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_closed ? 1 : 0;
  return GX_OK;
}

HRESULT GXSYB2Connection::SetReadOnly(char on) {
  m_readOnly = on != 0;
  return GX_OK;
}

HRESULT GXSYB2Connection::IsReadOnly(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_readOnly ? 1 : 0;
  return GX_OK;
}

HRESULT GXSYB2Connection::SetCatalog(const char*) { return GX_OK; }

HRESULT GXSYB2Connection::GetCatalog(char* buffer, unsigned long size) {
  if (!buffer || !size) return GXE_POINTER;
  buffer[0] = '\0';
  return GX_OK;
}

HRESULT GXSYB2Connection::IsXaConnection(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_xa ? 1 : 0;
  return GX_OK;
}
