// The front end's connection wrapper.
#include "jdbc_connection.h"

#include <new>

#include "data2_module.h"
#include "gx/value.h"
#include "jdbc_statement.h"
#include "metadata.h"

GXJDBCConnection::GXJDBCConnection(GXData2Module* frontEnd, IGXData2Module* driver, IGXDBConnection* physical,
                                   unsigned long driverId, IGXValList* properties, unsigned long flags,
                                   const char* connectionString)
    : m_frontEnd(GXPtr<GXData2Module>::Share(frontEnd)),
      m_driver(GXPtr<IGXData2Module>::Share(driver)),
      m_properties(GXPtr<IGXValList>::Share(properties)),
      m_driverId(driverId),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_global(flags == GX_JDBC_GLOBAL_CONN),
      m_physical(GXPtr<IGXDBConnection>::Share(physical)) {
  if (m_frontEnd) {
    m_frontEnd->QueryInterface(IID_IGXEventLog, m_log.put_void());
    m_frontEnd->QueryInterface(IID_IGXMsgDB, m_msgdb.put_void());
  }
  const char* xa = nullptr;
  if (properties && GXGetValListString(properties, "XADISABLED", &xa) == GX_OK && xa && *xa) m_xaDisabled = true;
  if (m_global && connectionString) {
    m_connectionString = connectionString;
    m_hasConnectionString = true;
  }
}

GXJDBCConnection::~GXJDBCConnection() = default;

HRESULT GXJDBCConnection::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXDBConnection, this},
                       {&IID_IGXError, m_error.get()},
                       {&IID_IGXDBError, m_error.get()}});
}

void GXJDBCConnection::Log(unsigned long id, unsigned long kind) {
  GXLogNonDBError(m_log.get(), m_msgdb.get(), m_error.get(), id, kind, GX_MSGARG_END);
}

void GXJDBCConnection::LogNumber(unsigned long id, unsigned long kind, unsigned long number) {
  GXLogNonDBError(m_log.get(), m_msgdb.get(), m_error.get(), id, kind, GX_MSGARG_NUMBER, number, GX_MSGARG_END);
}

bool GXJDBCConnection::StoreTid() {
  GXPtr<IGXTxnMgr> manager = m_frontEnd ? m_frontEnd->TxnMgr() : GXPtr<IGXTxnMgr>();
  if (!manager) return true;
  unsigned long tid = 0;
  if (manager->GetTid(&tid) != GX_OK || tid == 0) {
    GXLogNonDBError(m_log.get(), m_msgdb.get(), m_error.get(), GXM_DA2_NOTRANSACTION, 2, GX_MSGARG_STRING, "",
                    GX_MSGARG_END);
    return false;
  }
  GXSetValListInt(m_properties.get(), "Tid", static_cast<int32_t>(tid));
  return true;
}

HRESULT GXJDBCConnection::FindPhysConn(IGXDBConnection** out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  if (m_global) {
    if (!StoreTid()) return GXE_NOTAVAILABLE;
    IGXDBConnection* conn = nullptr;
    const HRESULT hr = m_driver->CreateGblConn(GX_JDBC_GLOBAL_CONN, m_driverId, m_properties.get(),
                                               m_hasConnectionString ? m_connectionString.c_str() : nullptr, &conn);
    if (hr == GX_OK && conn) {
      *out = conn;
      return GX_OK;
    }
    if (conn) conn->Release();
    GXSaveJDBCError(m_driver.get(), m_error.get());
    return hr == GX_OK ? GXE_NOTAVAILABLE : hr;
  }
  if (!m_physical) {
    IGXDBConnection* conn = nullptr;
    const HRESULT hr = m_driver->CreateConn(0, m_driverId, m_properties.get(), &conn);
    if (hr != GX_OK || !conn) {
      if (conn) conn->Release();
      GXSaveJDBCError(m_driver.get(), m_error.get());
      return hr == GX_OK ? GXE_NOTAVAILABLE : hr;
    }
    m_physical = GXPtr<IGXDBConnection>::Adopt(conn);
  }
  m_isolation = 0;
  unsigned long level = 0;
  if (m_physical->GetTransactionIsolation(&level) == GX_OK) m_isolation = level;
  else Log(GXM_DA2_ISOLATIONUNKNOWN, 1);
  m_physical->AddRef();
  *out = m_physical.get();
  return GX_OK;
}

HRESULT GXJDBCConnection::CheckRSType(int type, int concurrency, char allowForwardUpdatable) {
  if ((type == GX_JDBC_TYPE_FORWARD_ONLY || type == GX_JDBC_TYPE_SCROLL_INSENSITIVE) &&
      concurrency == GX_JDBC_CONCUR_READ_ONLY)
    return GX_OK;
  if (type == GX_JDBC_TYPE_FORWARD_ONLY && concurrency == GX_JDBC_CONCUR_UPDATABLE && allowForwardUpdatable == 1)
    return GX_OK;
  GXLogNonDBError(m_log.get(), m_msgdb.get(), m_error.get(), GXM_DA2_RSTYPE, 2, GX_MSGARG_STRING,
                  GXJDBCResultSetTypeName(type), GX_MSGARG_STRING, GXJDBCConcurrencyName(concurrency), GX_MSGARG_END);
  return GXE_NOTAVAILABLE;
}

// The physical connection of one operation, given back at its end.
#define GX_PHYS_CONN(name)                                       \
  GXPtr<IGXDBConnection> name;                                   \
  if (FindPhysConn(name.put()) != GX_OK || !name) return GXE_JDBC_NOPHYSCONN

HRESULT GXJDBCConnection::CreateStatement(int type, int concurrency, IGXDBStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  if (HRESULT hr = CheckRSType(type, concurrency, 1); hr != GX_OK) return hr;
  GX_PHYS_CONN(conn);
  GXPtr<IGXDBStatement> statement;
  if (conn->CreateStatement(type, concurrency, statement.put()) != GX_OK) {
    GXSaveJDBCError(conn.get(), m_error.get());
    return GXE_NOTAVAILABLE;
  }
  if (!statement) return GX_OK;
  *out = new (std::nothrow) GXJDBCStatement(m_frontEnd.get(), statement.get());
  return *out ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXJDBCConnection::PrepareStatement(const char* sql, int type, int concurrency, IGXDBPreparedStatement** out) {
  if (!out || !sql) return GXE_POINTER;
  *out = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  if (HRESULT hr = CheckRSType(type, concurrency, 1); hr != GX_OK) return hr;
  GX_PHYS_CONN(conn);
  GXPtr<IGXDBPreparedStatement> statement;
  if (HRESULT hr = conn->PrepareStatement(sql, type, concurrency, statement.put()); hr != GX_OK) return hr;
  if (!statement) return GX_OK;
  *out = new (std::nothrow) GXJDBCPreparedStatement(m_frontEnd.get(), this, sql, statement.get());
  return *out ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXJDBCConnection::PrepareCall(const char* sql, int type, int concurrency, IGXDBCallableStatement** out) {
  if (!out || !sql) return GXE_POINTER;
  *out = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  if (HRESULT hr = CheckRSType(type, concurrency, 0); hr != GX_OK) return hr;
  GX_PHYS_CONN(conn);
  GXPtr<IGXDBCallableStatement> statement;
  if (HRESULT hr = conn->PrepareCall(sql, type, concurrency, statement.put()); hr != GX_OK) return hr;
  if (!statement) return GX_OK;
  *out = new (std::nothrow) GXJDBCCallableStatement(m_frontEnd.get(), this, sql, statement.get());
  return *out ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXJDBCConnection::NativeSQL(const char* sql, char* buffer, unsigned long size) {
  if (!sql) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  GX_PHYS_CONN(conn);
  return conn->NativeSQL(sql, buffer, size);
}

HRESULT GXJDBCConnection::SetAutoCommit(char on) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  if (m_global) return GX_OK;
  if (on == 0 && m_autoCommit != 0) {
    GX_PHYS_CONN(conn);
    const HRESULT hr = conn->SetAutoCommit(0);
    m_autoCommit = 0;
    return hr;
  }
  if (on != 0 && m_autoCommit == 0) {
    // What was not committed is rolled back, not committed.
    EndWork(false);
    if (!m_physical) return GXE_JDBC_NOPHYSCONN;
    const HRESULT hr = m_physical->SetAutoCommit(1);
    m_physical.reset();
    m_autoCommit = 1;
    return hr;
  }
  return GX_OK;
}

HRESULT GXJDBCConnection::GetAutoCommit(char* out) {
  if (!out) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  *out = m_autoCommit;
  return GX_OK;
}

HRESULT GXJDBCConnection::EndWork(bool commit) {
  if (m_global || !m_physical) return GXE_JDBC_NOPHYSCONN;
  return commit ? m_physical->Commit() : m_physical->Rollback();
}

HRESULT GXJDBCConnection::Commit() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  return EndWork(true);
}

HRESULT GXJDBCConnection::Rollback() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  return EndWork(false);
}

HRESULT GXJDBCConnection::Close() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GX_OK;
  if (!m_xaDisabled) m_closed = true;
  if (m_global || m_xaDisabled || !m_physical) return GXE_JDBC_NOPHYSCONN;
  if (m_autoCommit == 0) EndWork(false);
  const HRESULT hr = m_physical->SetAutoCommit(1);
  m_physical.reset();
  return hr;
}

HRESULT GXJDBCConnection::IsClosed(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_closed ? 1 : 0;
  return GX_OK;
}

HRESULT GXJDBCConnection::GetMetaData(IGXDBDatabaseMetaData** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  GX_PHYS_CONN(conn);
  GXPtr<IGXDBDatabaseMetaData> metadata;
  const HRESULT hr = conn->GetMetaData(metadata.put());
  if (hr != GX_OK || !metadata) return hr;
  *out = new (std::nothrow) GXJDBCDatabaseMetaData(m_frontEnd.get(), this, metadata.get());
  return *out ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXJDBCConnection::SetReadOnly(char on) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  m_readOnly = on;
  GX_PHYS_CONN(conn);
  return conn->SetReadOnly(on);
}

HRESULT GXJDBCConnection::IsReadOnly(char* out) {
  if (!out) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  *out = m_readOnly;
  return GX_OK;
}

HRESULT GXJDBCConnection::SetCatalog(const char* catalog) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  GX_PHYS_CONN(conn);
  return conn->SetCatalog(catalog);
}

HRESULT GXJDBCConnection::GetCatalog(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  buffer[0] = '\0';
  GX_PHYS_CONN(conn);
  return conn->GetCatalog(buffer, size);
}

HRESULT GXJDBCConnection::SetTransactionIsolation(unsigned long level) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  switch (level) {
    case GX_JDBC_TRANSACTION_NONE:
    case GX_JDBC_TRANSACTION_READ_UNCOMMITTED:
    case GX_JDBC_TRANSACTION_READ_COMMITTED:
    case GX_JDBC_TRANSACTION_REPEATABLE_READ:
    case GX_JDBC_TRANSACTION_SERIALIZABLE: break;
    default: LogNumber(GXM_DA2_BADISOLATION, 2, level); return GXE_POINTER;
  }
  GX_PHYS_CONN(conn);
  m_isolation = level;
  const HRESULT hr = conn->SetTransactionIsolation(level);
  if (hr != GX_OK) LogNumber(GXM_DA2_ISOLATIONREFUSED, 2, level);
  return hr;
}

HRESULT GXJDBCConnection::GetTransactionIsolation(unsigned long* out) {
  if (!out) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  if (m_isolation == 0) {
    GXPtr<IGXDBConnection> conn;
    FindPhysConn(conn.put());  // refreshes the level, or leaves it 0
  }
  *out = m_isolation;
  return GX_OK;
}

HRESULT GXJDBCConnection::IsXaConnection(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_global || m_xaDisabled ? 1 : 0;
  return GX_OK;
}
