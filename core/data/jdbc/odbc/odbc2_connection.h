// GXODBC2Connection: one ODBC connection of one loaded library, as the
// family's IGXDBConnection. It learns at construction which DBMS it talks
// to, switches auto-commit, read-only access and isolation on the ODBC
// connection, commits and rolls back. A cached connection returns to the
// module's connection cache when its last user lets go (its use count is
// the cache's, GXCacheUseCount); an uncached one closes then. An XA
// connection is never cached: its branch's table closes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/conn_cache.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/front/jdbc_connection.h"
#include "odbc2_api.h"
#include "odbc2_handle.h"
#include "odbc2_module.h"

// The isolation level refused without a call (TRANSACTION_NONE).
constexpr uint32_t GXM_ODBC2_NOISOLATION = 0x801B00D9;
constexpr uint32_t GXM_ODBC2_SQLTRACE = 0x801B0057;

class GXODBC2Connection final : public IGXDBConnection {
 public:
  // Takes over `hdbc` (connected); `login` is the cache's key and login.
  GXODBC2Connection(GXODBC2Module* module, SQLHDBC hdbc, GXODBC2Login login, long driverIndex);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_use.IncRef(); }
  // At count 1 a cached connection goes back to its cache entry; an
  // uncached one is destroyed.
  unsigned long Release() override;

  // CreateStatement: a statement on a handle of its own; GXE_NOTAVAILABLE when no handle can be
  // had (the reason copied into the connection's chain).
  // PrepareStatement: prepared with DAEPrepareQuery; a text that cannot be prepared gives
  // GXE_NOTAVAILABLE, its reason in the connection's chain. Metadata:
  // GXE_NOTAVAILABLE (not built yet).
  // NativeSQL: the SQL parser's native text for this DBMS; nothing written without a parser. 0.
  // SetAutoCommit: sent only when the state changes. 0; 0x8024001A when the connection is
  // lost; GXE_NOTAVAILABLE for another refusal (the flag is left as it was).
  // Commit, Rollback: 0, 0x8024001A (lost) or GXE_NOTAVAILABLE; a warning is success.
  // Close: marks the connection closed (statements refused with 0x80160002); it
  // stays connected and cached.
  // SetReadOnly: SQL_ACCESS_MODE; a refusal is logged. 0.
  // GetCatalog: an empty name. GXE_POINTER for a null buffer or size 0.
  // SetTransactionIsolation: level 0: GXE_NOTAVAILABLE with 0x801B00D9 and no call; 1, 2, 4, 8 as
  // SQL_TXN_*; a refusal GXE_NOTAVAILABLE (the level kept).
  GX_CONNECTION_OVERRIDES
  unsigned long IncRef() override { return m_use.IncRef(); }
  unsigned long DecRef() override { return m_use.DecRef(); }
  unsigned long GetRef() override { return m_use.GetRef(); }

  // Where the cache keeps the connection (null, -1: uncached).
  void SetCacheItem(GXConnCacheItem* item, int slot) { m_use.SetCacheItem(item, slot); }
  // The cache hands a free connection out again: its auto-commit state is
  // taken as unknown, so that SetAutoCommit(1) sends it.
  void ForgetAutoCommit() { m_autoCommit = false; }
  // The state a transaction switched the ODBC connection to.
  void NoteAutoCommit(bool on) { m_autoCommit = on; }
  // An XA connection: never cached; the global-connection table lets it go
  // when its branch ends.
  void MarkXa() { m_xa = true; }

  GXODBC2Module* Module() const { return m_module.get(); }
  long DriverIndex() const { return m_driver; }
  const odbc2_vector_t* Odbc() const { return m_module->Vector(m_driver); }
  SQLHENV Environment() const { return m_module->Environment(m_driver); }
  SQLHDBC Handle() const { return m_hdbc; }
  const GXODBC2Login& Login() const { return m_login; }
  GXJDBCDataError* Error() const { return m_error.get(); }
  int32_t DbmsKind() const { return m_dbmsKind; }
  // The prepared statements kept for their next use (odbc2_handle.h); empty
  // for a DBMS whose kept statements are not known to stay right.
  const std::shared_ptr<GXODBC2KeptStatements>& Kept() const { return m_kept; }
  // The version of the database's schema that kept statements are checked
  // against: SQLite's schema_version (a kept statement describes the columns
  // of its preparation), 0 where the server checks its plans itself
  // (PostgreSQL), -1 when it cannot be read.
  int64_t SchemaVersion();
  int32_t Db2VersionKind() const { return m_db2VersionKind; }
  const std::string& DbmsName() const { return m_dbmsName; }
  const std::string& DbmsVersion() const { return m_dbmsVersion; }
  char QuoteChar() const { return m_quote; }
  bool Closed() const { return m_closed; }

  // A failed call on this connection (or on `hstmt` of it) logged and
  // chained into `error` (none: not chained); 0x8024001A when the
  // connection is lost (its cache entry is then marked dead), else 4 or 2.
  HRESULT LogError(SQLHSTMT hstmt, const char* context, GXJDBCDataError* error);
  // Named parameters turned into markers, the text prepared on a handle of
  // its own: 0 with *out null when that failed (logged into the chain).
  HRESULT DAEPrepareQuery(const char* sql, int type, int concurrency, IGXDBPreparedStatement** out);
  // A call text (one with a '{', else 0x801B00DE and GXE_NOTAVAILABLE) in the
  // "{call ...}" form prepared the same way; its procedure and owner (the
  // user, or "%" on DB2, when the text names none) go with the statement.
  HRESULT DAEPrepareCall(const char* sql, int type, int concurrency, IGXDBCallableStatement** out);
  // The SQL trace line (message 0x801B0057) when SQLDebugMsgs is on; a text
  // holding '%' is written as "<UNPRINTABLE QUERY>".
  void TraceSql(const char* what, const std::string& sql) const;
  // `text`'s markers resolved, the statement `make(text, names, handle)`
  // made and its handle prepared; 0 with *out null when any step failed
  // (logged). With `keepAs`, a handle kept under it is taken (`handle`; no
  // SQLPrepare), and the statement's handle is kept under it when let go.
  template <class Statement, class Face, class Make>
  HRESULT Prepared(std::string text, const char* trace, Face** out, Make make, const std::string& keepAs = {});

 private:
  ~GXODBC2Connection();
  void LearnDbms();
  // 0 for success or a warning; otherwise the failure logged, and
  // 0x8024001A (lost) or GXE_NOTAVAILABLE.
  HRESULT Checked(SQLRETURN rc, const char* context, GXJDBCDataError* error);
  HRESULT End(SQLUSMALLINT completion, const char* context);

  GXCacheUseCount m_use;
  GXDllLock m_lock;
  GXPtr<GXODBC2Module> m_module;
  SQLHDBC m_hdbc;
  GXODBC2Login m_login;
  long m_driver;
  GXPtr<GXJDBCDataError> m_error;
  std::atomic<bool> m_closed{false};
  bool m_readOnly = false;
  bool m_autoCommit = true;
  bool m_xa = false;
  unsigned long m_isolation = GX_JDBC_TRANSACTION_READ_COMMITTED;
  int32_t m_dbmsKind = 0;
  int32_t m_db2VersionKind = 0;
  std::string m_dbmsName;
  std::string m_dbmsVersion;
  char m_quote = '"';
  bool m_checkSchema = false;  // SQLite: kept statements are checked against the schema version
  std::shared_ptr<GXODBC2KeptStatements> m_kept;
  std::mutex m_schemaMutex;  // the schema statement, one caller at a time
  SQLHSTMT m_schemaStmt = SQL_NULL_HSTMT;
};
