// The fake driver's metadata: the database metadata answers every question
// with a recorded call (yes, 7, "fake <operation>", a catalog result set of the
// table the script names "catalog:<operation>" or of two numbered rows), unless
// the script fails the operation; the result-set metadata describes the table.
#pragma once

#include <memory>
#include <string>

#include "fake_table.h"
#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"

class GXFakeDatabaseMetaData final : public IGXDBDatabaseMetaData {
 public:
  GXFakeDatabaseMetaData(IGXDBConnection* connection, std::shared_ptr<GXFakeDriverActivity> activity);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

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

 private:
  ~GXFakeDatabaseMetaData() = default;
  HRESULT Called(const char* operation);
  HRESULT YesNo(const char* operation, char* out);
  HRESULT Number(const char* operation, unsigned long* out);
  HRESULT Text(const char* operation, char* buffer, unsigned long size);
  HRESULT Catalog(const char* operation, IGXDBResultSet** out);

  GXBasic m_ref;
  GXDllLock m_lock;
  IGXDBConnection* m_connection;  // the driver connection it belongs to (not counted: it holds this)
  std::shared_ptr<GXFakeDriverActivity> m_activity;
};

class GXFakeResultSetMetaData final : public IGXDBResultSetMetaData {
 public:
  explicit GXFakeResultSetMetaData(std::shared_ptr<const GXFakeTable> table) : m_table(std::move(table)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDBResultSetMetaData, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetColumnCount(unsigned long* out) override;
  HRESULT GetColumnName(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetColumnLabel(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetColumnType(unsigned long column, unsigned long* out) override;
  HRESULT IsAutoIncrement(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsCaseSensitive(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsSearchable(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsCurrency(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsNullable(unsigned long, unsigned long*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsSigned(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetColumnDisplaySize(unsigned long, unsigned long*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetSchemaName(unsigned long, char*, unsigned long) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetPrecision(unsigned long, unsigned long*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetScale(unsigned long, unsigned long*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetTableName(unsigned long, char*, unsigned long) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetCatalogName(unsigned long, char*, unsigned long) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetColumnTypeName(unsigned long, char*, unsigned long) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsReadOnly(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsWritable(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsDefinitelyWritable(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }

 private:
  ~GXFakeResultSetMetaData() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
  std::shared_ptr<const GXFakeTable> m_table;
};
