// GXSYB2DatabaseMetaData: what the Sybase server of a connection can do,
// for the connection's GetMetaData (the front end wraps it and answers the
// driver's name and version itself). Nearly every answer is a constant of
// the driver; the product name and version come from "exec sp_server_info
// 1" and "2" (read once, at construction), IsReadOnly from the database's
// status in master.dbo.sysdatabases and GetMaxColumnsInIndex from "exec
// sp_server_info 105" at each call, the user name from the connection's
// login, the connection limit from the module's CacheMaxConn. Each
// statement runs on a command of its own on the connection. The catalog
// operations (syb2_catalog.cpp) compose one Transact-SQL statement each,
// over the system tables or a catalogue procedure, and hand out the
// result set of its rows, which keeps the command.
#pragma once

#include <string>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"
#include "syb2_connection.h"

// A catalogue procedure that answered only its return status.
enum : uint32_t { GXM_SYB2_STATUSONLY = 0x803100DC };

class GXSYB2DatabaseMetaData final : public IGXDBDatabaseMetaData {
 public:
  explicit GXSYB2DatabaseMetaData(GXSYB2Connection* connection);

  // IUnknown, IGXObject, IGXDBDatabaseMetaData the object; IGXError,
  // IGXDBError its error object; null out 0x80240002, else 0x80240003.
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT AllProceduresAreCallable(char* out) override;
  HRESULT AllTablesAreSelectable(char* out) override;
  HRESULT GetURL(char* buffer, unsigned long size) override;
  HRESULT GetUserName(char* buffer, unsigned long size) override;
  HRESULT IsReadOnly(char* out) override;
  HRESULT NullsAreSortedHigh(char* out) override;
  HRESULT NullsAreSortedLow(char* out) override;
  HRESULT NullsAreSortedAtStart(char* out) override;
  HRESULT NullsAreSortedAtEnd(char* out) override;
  HRESULT GetDatabaseProductName(char* buffer, unsigned long size) override;
  HRESULT GetDatabaseProductVersion(char* buffer, unsigned long size) override;
  HRESULT GetDriverName(char* buffer, unsigned long size) override;
  HRESULT GetDriverVersion(char* buffer, unsigned long size) override;
  HRESULT GetDriverMajorVersion(unsigned long* out) override;
  HRESULT GetDriverMinorVersion(unsigned long* out) override;
  HRESULT UsesLocalFiles(char* out) override;
  HRESULT UsesLocalFilePerTable(char* out) override;
  HRESULT SupportsMixedCaseIdentifiers(char* out) override;
  HRESULT StoresUpperCaseIdentifiers(char* out) override;
  HRESULT StoresLowerCaseIdentifiers(char* out) override;
  HRESULT StoresMixedCaseIdentifiers(char* out) override;
  HRESULT SupportsMixedCaseQuotedIdentifiers(char* out) override;
  HRESULT StoresUpperCaseQuotedIdentifiers(char* out) override;
  HRESULT StoresLowerCaseQuotedIdentifiers(char* out) override;
  HRESULT StoresMixedCaseQuotedIdentifiers(char* out) override;
  HRESULT GetIdentifierQuoteString(char* buffer, unsigned long size) override;
  HRESULT GetSQLKeywords(char* buffer, unsigned long size) override;
  HRESULT GetNumericFunctions(char* buffer, unsigned long size) override;
  HRESULT GetStringFunctions(char* buffer, unsigned long size) override;
  HRESULT GetSystemFunctions(char* buffer, unsigned long size) override;
  HRESULT GetTimeDateFunctions(char* buffer, unsigned long size) override;
  HRESULT GetSearchStringEscape(char* buffer, unsigned long size) override;
  HRESULT GetExtraNameCharacters(char* buffer, unsigned long size) override;
  HRESULT SupportsAlterTableWithAddColumn(char* out) override;
  HRESULT SupportsAlterTableWithDropColumn(char* out) override;
  HRESULT SupportsColumnAliasing(char* out) override;
  HRESULT NullPlusNonNullIsNull(char* out) override;
  HRESULT SupportsConvert(unsigned long fromType, unsigned long toType, char* out) override;
  HRESULT SupportsTableCorrelationNames(char* out) override;
  HRESULT SupportsDifferentTableCorrelationNames(char* out) override;
  HRESULT SupportsExpressionsInOrderBy(char* out) override;
  HRESULT SupportsOrderByUnrelated(char* out) override;
  HRESULT SupportsGroupBy(char* out) override;
  HRESULT SupportsGroupByUnrelated(char* out) override;
  HRESULT SupportsGroupByBeyondSelect(char* out) override;
  HRESULT SupportsLikeEscapeClause(char* out) override;
  HRESULT SupportsMultipleResultSets(char* out) override;
  HRESULT SupportsMultipleTransactions(char* out) override;
  HRESULT SupportsNonNullableColumns(char* out) override;
  HRESULT SupportsMinimumSQLGrammar(char* out) override;
  HRESULT SupportsCoreSQLGrammar(char* out) override;
  HRESULT SupportsExtendedSQLGrammar(char* out) override;
  HRESULT SupportsANSI92EntryLevelSQL(char* out) override;
  HRESULT SupportsANSI92IntermediateSQL(char* out) override;
  HRESULT SupportsANSI92FullSQL(char* out) override;
  HRESULT SupportsIntegrityEnhancementFacility(char* out) override;
  HRESULT SupportsOuterJoins(char* out) override;
  HRESULT SupportsFullOuterJoins(char* out) override;
  HRESULT SupportsLimitedOuterJoins(char* out) override;
  HRESULT GetSchemaTerm(char* buffer, unsigned long size) override;
  HRESULT GetProcedureTerm(char* buffer, unsigned long size) override;
  HRESULT GetCatalogTerm(char* buffer, unsigned long size) override;
  HRESULT IsCatalogAtStart(char* out) override;
  HRESULT GetCatalogSeparator(char* buffer, unsigned long size) override;
  HRESULT SupportsSchemasInDataManipulation(char* out) override;
  HRESULT SupportsSchemasInProcedureCalls(char* out) override;
  HRESULT SupportsSchemasInTableDefinitions(char* out) override;
  HRESULT SupportsSchemasInIndexDefinitions(char* out) override;
  HRESULT SupportsSchemasInPrivilegeDefinitions(char* out) override;
  HRESULT SupportsCatalogsInDataManipulation(char* out) override;
  HRESULT SupportsCatalogsInProcedureCalls(char* out) override;
  HRESULT SupportsCatalogsInTableDefinitions(char* out) override;
  HRESULT SupportsCatalogsInIndexDefinitions(char* out) override;
  HRESULT SupportsCatalogsInPrivilegeDefinitions(char* out) override;
  HRESULT SupportsPositionedDelete(char* out) override;
  HRESULT SupportsPositionedUpdate(char* out) override;
  HRESULT SupportsSelectForUpdate(char* out) override;
  HRESULT SupportsStoredProcedures(char* out) override;
  HRESULT SupportsSubqueriesInComparisons(char* out) override;
  HRESULT SupportsSubqueriesInExists(char* out) override;
  HRESULT SupportsSubqueriesInIns(char* out) override;
  HRESULT SupportsSubqueriesInQuantifieds(char* out) override;
  HRESULT SupportsCorrelatedSubqueries(char* out) override;
  HRESULT SupportsUnion(char* out) override;
  HRESULT SupportsUnionAll(char* out) override;
  HRESULT SupportsOpenCursorsAcrossCommit(char* out) override;
  HRESULT SupportsOpenCursorsAcrossRollback(char* out) override;
  HRESULT SupportsOpenStatementsAcrossCommit(char* out) override;
  HRESULT SupportsOpenStatementsAcrossRollback(char* out) override;
  HRESULT GetMaxBinaryLiteralLength(unsigned long* out) override;
  HRESULT GetMaxCharLiteralLength(unsigned long* out) override;
  HRESULT GetMaxColumnNameLength(unsigned long* out) override;
  HRESULT GetMaxColumnsInGroupBy(unsigned long* out) override;
  HRESULT GetMaxColumnsInIndex(unsigned long* out) override;
  HRESULT GetMaxColumnsInOrderBy(unsigned long* out) override;
  HRESULT GetMaxColumnsInSelect(unsigned long* out) override;
  HRESULT GetMaxColumnsInTable(unsigned long* out) override;
  HRESULT GetMaxConnections(unsigned long* out) override;
  HRESULT GetMaxCursorNameLength(unsigned long* out) override;
  HRESULT GetMaxIndexLength(unsigned long* out) override;
  HRESULT GetMaxSchemaNameLength(unsigned long* out) override;
  HRESULT GetMaxProcedureNameLength(unsigned long* out) override;
  HRESULT GetMaxCatalogNameLength(unsigned long* out) override;
  HRESULT GetMaxRowSize(unsigned long* out) override;
  HRESULT DoesMaxRowSizeIncludeBlobs(char* out) override;
  HRESULT GetMaxStatementLength(unsigned long* out) override;
  HRESULT GetMaxStatements(unsigned long* out) override;
  HRESULT GetMaxTableNameLength(unsigned long* out) override;
  HRESULT GetMaxTablesInSelect(unsigned long* out) override;
  HRESULT GetMaxUserNameLength(unsigned long* out) override;
  HRESULT GetDefaultTransactionIsolation(unsigned long* out) override;
  HRESULT SupportsTransactions(char* out) override;
  HRESULT SupportsTransactionIsolationLevel(unsigned long level, char* out) override;
  HRESULT SupportsDataDefinitionAndDataManipulationTransactions(char* out) override;
  HRESULT SupportsDataManipulationTransactionsOnly(char* out) override;
  HRESULT DataDefinitionCausesTransactionCommit(char* out) override;
  HRESULT DataDefinitionIgnoredInTransactions(char* out) override;
  HRESULT GetProcedures(const char* catalog, const char* schemaPattern, const char* procedurePattern, IGXDBResultSet** out) override;
  HRESULT GetProcedureColumns(const char* catalog, const char* schemaPattern, const char* procedurePattern, const char* columnPattern, IGXDBResultSet** out) override;
  HRESULT GetTables(const char* catalog, const char* schemaPattern, const char* tablePattern, const char* const* types, unsigned long typeCount, IGXDBResultSet** out) override;
  HRESULT GetSchemas(IGXDBResultSet** out) override;
  HRESULT GetCatalogs(IGXDBResultSet** out) override;
  HRESULT GetTableTypes(IGXDBResultSet** out) override;
  HRESULT GetColumns(const char* catalog, const char* schemaPattern, const char* tablePattern, const char* columnPattern, IGXDBResultSet** out) override;
  HRESULT GetColumnPrivileges(const char* catalog, const char* schema, const char* table, const char* columnPattern, IGXDBResultSet** out) override;
  HRESULT GetTablePrivileges(const char* catalog, const char* schemaPattern, const char* tablePattern, IGXDBResultSet** out) override;
  HRESULT GetBestRowIdentifier(const char* catalog, const char* schema, const char* table, unsigned long scope, char nullable, IGXDBResultSet** out) override;
  HRESULT GetVersionColumns(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) override;
  HRESULT GetPrimaryKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) override;
  HRESULT GetImportedKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) override;
  HRESULT GetExportedKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) override;
  HRESULT GetCrossReference(const char* primaryCatalog, const char* primarySchema, const char* primaryTable, const char* foreignCatalog, const char* foreignSchema, const char* foreignTable, IGXDBResultSet** out) override;
  HRESULT GetTypeInfo(IGXDBResultSet** out) override;
  HRESULT GetIndexInfo(const char* catalog, const char* schema, const char* table, char unique, char approximate, IGXDBResultSet** out) override;
  HRESULT SupportsResultSetType(unsigned long type, char* out) override;
  HRESULT SupportsResultSetConcurrency(unsigned long type, unsigned long concurrency, char* out) override;
  HRESULT OwnUpdatesAreVisible(unsigned long type, char* out) override;
  HRESULT OwnDeletesAreVisible(unsigned long type, char* out) override;
  HRESULT OwnInsertsAreVisible(unsigned long type, char* out) override;
  HRESULT OthersUpdatesAreVisible(unsigned long type, char* out) override;
  HRESULT OthersDeletesAreVisible(unsigned long type, char* out) override;
  HRESULT OthersInsertsAreVisible(unsigned long type, char* out) override;
  HRESULT UpdatesAreDetected(unsigned long type, char* out) override;
  HRESULT DeletesAreDetected(unsigned long type, char* out) override;
  HRESULT InsertsAreDetected(unsigned long type, char* out) override;
  HRESULT SupportsBatchUpdates(char* out) override;
  HRESULT GetUDTs(const char* catalog, const char* schemaPattern, const char* typePattern, IGXDBResultSet** out) override;
  HRESULT GetConnection(IGXDBConnection** out) override;

  // One text (column `column` of the last row) of `sql` into the buffer,
  // cut to its size; 0, or 0x8024000D with the reason logged.
  HRESULT ExecuteWithString(const char* sql, char* buffer, unsigned long size, int column);
  // The same for a 16-bit integer.
  HRESULT ExecuteWithInteger(const char* sql, short* value, int column);

  // The rows of `sql` as a result set that takes the command over (its
  // answers that change nothing passed over). A procedure that answers only
  // its status: 0x803100DC with the status logged into the error object,
  // 0x8024000D; any other failure 0x8024000D with the messages logged; a
  // null `out` 0x80240002.
  HRESULT ExecuteWithResult(const char* sql, IGXDBResultSet** out);

  GXJDBCDataError* Error() const { return m_error.get(); }

 private:
  // A catalogue operation's statement run by ExecuteWithResult: a null
  // `out` 0x80240002; a statement over 65,535 bytes refused (logged under
  // `operation`, 0x8024000D); `typeColumn` (when not 0) reads the server's
  // type numbers as JDBC types.
  HRESULT Catalog(const char* operation, const std::string& sql, IGXDBResultSet** out,
                  unsigned long typeColumn = 0);
  ~GXSYB2DatabaseMetaData() = default;
  // The runners' send: everything pending on the connection cancelled,
  // a command of its own made and `sql` sent (null when a step failed).
  CS_COMMAND* Send(const char* sql);
  void Drop(CS_COMMAND* command);
  // Column `column` of the last row of `sql`, bound by `format` into
  // `into`; a failed command logged under `label`.
  HRESULT ExecuteWithValue(const char* sql, CS_DATAFMT* format, void* into, int column, const char* label);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXSYB2Connection> m_conn;
  GXPtr<GXSYB2Module> m_module;
  GXPtr<GXJDBCDataError> m_error;
  std::string m_productName, m_productVersion;
  bool m_haveProduct = false;
};
