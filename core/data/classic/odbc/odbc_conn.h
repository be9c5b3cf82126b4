// GXDSODBCConn: one physical ODBC connection of a loaded driver, the
// driver's IGXDataConn. The connect code (odbc_connect.cpp) makes it after a
// successful connect and registers it in the connection cache; its last
// Release hands it back to its cache item (which keeps it, gives it to a
// waiter or closes it).
//
// The database behind it is learnt once (SetDBInfo) from the DBMS name:
//   kind 1 oracle, 2 ingres, 3 informix, 4 sybase, 5 access,
//   6 "sql server"/"sqlserver", 7 db2, 0 anything else
// and decides the dialect of triggers and a few error rules.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "gx/dataaccess.h"
#include "driver_kit/driver_conn.h"
#include "driver_kit/sql_values.h"
#include "driver_kit/statement_cache.h"
#include "odbc_api.h"
#include "odbc_error.h"
#include "driver_kit/odbc_types.h"
#include "odbc_library.h"

class GXDSODBCModule;

// Parameters of a statement that Execute binds after the prepare and serves
// when the execution asks for data at execution.
struct GXDSODBCStmtParams {
  virtual HRESULT Bind(SQLHSTMT statement) = 0;
  virtual HRESULT PutData(SQLHSTMT statement) = 0;

 protected:
  ~GXDSODBCStmtParams() = default;
};

using GXDSODBCDbmsKind = GXDbmsKind;

// The DB2 version kind of a version text (the kind of a DBMS name is the
// kit's GXDSODBCDbmsKindOf, driver_kit/odbc_types.h).
int32_t GXDSODBCDbmsVersionKindOf(int32_t kind, const std::string& dbmsVersion);
// The delimiter of string literals for the quote character a driver reports.
char GXDSODBCLiteralQuote(bool known, char identifierQuote);

// Size of the text buffer a query is built in.
constexpr size_t GX_ODBC_QUERY_TEXT_SIZE = 15000;

// Trigger names are checked by the dialect's builder (odbc_text.h).
inline constexpr GXDriverConnSpec kOdbcConnSpec{.driver = GX_DA_DRIVER_ODBC, .vendor = "ODBC"};

class GXDSODBCConn final : public GXDriverConn<GXDSODBCConn, GXDSODBCModule, GXDSODBCErrorFace, kOdbcConnSpec> {
 public:
  GXDSODBCConn(GXDSODBCModule* module, SQLHDBC hdbc, const GXCacheLogin& login, int32_t driver);

  // A new sequence manager that holds the connection; null without memory.
  IGXSequenceMgr* NewSeqMgr();

  // The cache thresholds of the properties (cache_free_entries,
  // cache_alloc_size), and what the data source says of itself.
  HRESULT SetConnProps(IGXValList* properties) override;
  HRESULT GetConnProps(IGXValList** out) override;
  HRESULT GetConnInfo(IGXValList** out) override;
  HRESULT GetTable(const char* name, IGXTable** out) override;
  HRESULT GetTables(const char* qualifier, const char* owner, const char* pattern, IGXValList** out) override;
  HRESULT ExecuteQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                       IGXResultSet** out) override;
  HRESULT PrepareQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                       IGXPreparedQuery** out) override;
  HRESULT CloseConn(unsigned long flags) override;
  HRESULT PrepareCall(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                      IGXCallableStmt** out) override;
  HRESULT CreateTrigger(const char* table, const char* name, const char* rowClause, const char* eventClause,
                        const char* body) override;
  HRESULT EnableTrigger(const char* table, const char* name) override;
  HRESULT DisableTrigger(const char* table, const char* name) override;
  HRESULT DropTrigger(const char* table, const char* name) override;

  // Learns the database behind the connection (kind, version, literal quote).
  HRESULT SetDBInfo(int32_t driver);
  // The query as one SQL text of at most capacity - 1 characters, translated
  // by the SQL parser when the driver's EnableSQLParser is on. A text that
  // does not fit is refused (GXE_NOTAVAILABLE), never cut.
  HRESULT QueryToString(IGXQuery* query, char* text, size_t capacity);
  // Allocates, prepares and executes one statement (binding `params` when
  // given); *out is the statement, the caller's to free, on success only.
  HRESULT Execute(const char* sql, SQLHSTMT* out, GXDSODBCStmtParams* params = nullptr);

  // Runs `sql` like Execute, on a statement the connection keeps prepared
  // for the next call with the same text (a table's writes of one row after
  // another); the statement is dropped with the connection.
  HRESULT ExecuteKept(const std::string& sql, GXDSODBCStmtParams* params);

  // Gives a statement made for `text` back to the connection once nobody
  // uses it: closed and kept for the next query of that text (true), or
  // refused (false: the caller frees it) when the connection is closed, the
  // cache is off or the statement could not be closed.
  bool KeepStatement(const std::string& text, SQLHSTMT statement, int64_t schema);

  SQLHDBC Handle() const { return m_hdbc; }
  int32_t Driver() const { return m_driver; }
  int32_t DbmsKind() const { return m_dbmsKind; }
  int32_t DbmsVersionKind() const { return m_dbmsVersionKind; }
  const std::string& DbmsName() const { return m_dbmsName; }
  char LiteralQuote() const { return m_quote; }
  GXDSODBCModule* Module() const { return m_module; }
  const odbc_vector_t* Odbc() const;

 private:
  ~GXDSODBCConn() override;
  int Log(SQLHSTMT stmt, const char* context);
  bool SqlDebug() const;
  HRESULT ExecDirect(const std::string& sql, const char* context);
  const char* Run(SQLHSTMT stmt, GXDSODBCStmtParams* params);
  // The SQLDebugMsgs record of a statement run on the connection.
  void TraceExecute(const char* sql);
  void DropKept();
  // Runs `sql` on a statement kept for it, else on a new one (see Execute).
  HRESULT ExecuteCached(const char* sql, int64_t schema, SQLHSTMT* out);
  // The statement kept for `text` when it was prepared against `schema`,
  // the version the database has now (SchemaVersion); a stale one is freed.
  std::optional<SQLHSTMT> TakeStatement(const std::string& text, int64_t schema);
  // The database's schema version (SQLite's schema cookie) for statements
  // prepared from now on; 0 for a database that refuses a stale statement
  // itself, -1 when it cannot be read (nothing is kept then).
  int64_t SchemaVersion();
  void DropStatements();
  void DropSchemaStatement();

  SQLHDBC m_hdbc;
  const int32_t m_driver;
  int32_t m_dbmsKind = GX_DBMS_UNKNOWN;
  int32_t m_dbmsVersionKind = 0;
  std::string m_dbmsName;
  std::string m_dbmsVersion;
  char m_quote = '\'';
  struct Kept {
    std::string sql;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
  } m_kept;
  // ExecuteQuery's and PrepareQuery's statements, by text, each with the
  // schema version it was prepared under. Kept only where a statement
  // prepared before a change of the schema is known not to describe old
  // columns: SQLite (its version read before each use) and PostgreSQL (the
  // server refuses to run such a statement: it is then prepared afresh).
  struct KeptStatement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    int64_t schema = 0;
    bool operator==(const KeptStatement&) const = default;
  };
  enum class StatementKeeping : uint8_t { Off, Checked, Trusted };
  StatementKeeping m_keeping = StatementKeeping::Off;
  SQLHSTMT m_schemaStmt = SQL_NULL_HSTMT;  // PRAGMA schema_version, prepared once
  std::mutex m_schemaMutex;                 // the schema statement's runs
  GXStatementCache<KeptStatement> m_statements;
  // Query texts as the SQL parser translated them for this database, by
  // the text before (as many as the statement cache keeps).
  GXStatementCache<std::string> m_translations;
};

// Made in odbc_conn.cpp, where the module is known.
extern template class GXDriverConn<GXDSODBCConn, GXDSODBCModule, GXDSODBCErrorFace, kOdbcConnSpec>;
