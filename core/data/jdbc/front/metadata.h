// The metadata wrappers of the front end.
//
// GXJDBCDatabaseMetaData wraps the database metadata of a driver connection.
// It passes the questions on, slot by slot, but answers for itself what the
// front end changes: the driver's name and version (callers see the front end
// as the JDBC driver), the result-set types and concurrencies (the front end
// scrolls result sets itself) and the visibility of changes in the scrollable
// types. Every result set of a catalog query is handed out inside a
// GXJDBCResultSet; GetConnection gives the connection wrapper it came from.
//
// GXJDBCResultSetMetaData answers nothing (GXE_NOTAVAILABLE): a front-end result set
// hands out the driver result set's own metadata.
#pragma once

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "jdbc/common/rs_metadata.h"

// The operations of IGXDBDatabaseMetaData in slot order, from
// AllProceduresAreCallable to GetConnection, declared as overrides: the
// class body of every implementation (the front end's wrapper, each
// driver's metadata, the tests' fakes) holds this list in place of its
// own copy.
#define GX_DB_METADATA_OVERRIDES \
  HRESULT AllProceduresAreCallable(char* out) override; \
  HRESULT AllTablesAreSelectable(char* out) override; \
  HRESULT GetURL(char* buffer, unsigned long size) override; \
  HRESULT GetUserName(char* buffer, unsigned long size) override; \
  HRESULT IsReadOnly(char* out) override; \
  HRESULT NullsAreSortedHigh(char* out) override; \
  HRESULT NullsAreSortedLow(char* out) override; \
  HRESULT NullsAreSortedAtStart(char* out) override; \
  HRESULT NullsAreSortedAtEnd(char* out) override; \
  HRESULT GetDatabaseProductName(char* buffer, unsigned long size) override; \
  HRESULT GetDatabaseProductVersion(char* buffer, unsigned long size) override; \
  HRESULT GetDriverName(char* buffer, unsigned long size) override; \
  HRESULT GetDriverVersion(char* buffer, unsigned long size) override; \
  HRESULT GetDriverMajorVersion(unsigned long* out) override; \
  HRESULT GetDriverMinorVersion(unsigned long* out) override; \
  HRESULT UsesLocalFiles(char* out) override; \
  HRESULT UsesLocalFilePerTable(char* out) override; \
  HRESULT SupportsMixedCaseIdentifiers(char* out) override; \
  HRESULT StoresUpperCaseIdentifiers(char* out) override; \
  HRESULT StoresLowerCaseIdentifiers(char* out) override; \
  HRESULT StoresMixedCaseIdentifiers(char* out) override; \
  HRESULT SupportsMixedCaseQuotedIdentifiers(char* out) override; \
  HRESULT StoresUpperCaseQuotedIdentifiers(char* out) override; \
  HRESULT StoresLowerCaseQuotedIdentifiers(char* out) override; \
  HRESULT StoresMixedCaseQuotedIdentifiers(char* out) override; \
  HRESULT GetIdentifierQuoteString(char* buffer, unsigned long size) override; \
  HRESULT GetSQLKeywords(char* buffer, unsigned long size) override; \
  HRESULT GetNumericFunctions(char* buffer, unsigned long size) override; \
  HRESULT GetStringFunctions(char* buffer, unsigned long size) override; \
  HRESULT GetSystemFunctions(char* buffer, unsigned long size) override; \
  HRESULT GetTimeDateFunctions(char* buffer, unsigned long size) override; \
  HRESULT GetSearchStringEscape(char* buffer, unsigned long size) override; \
  HRESULT GetExtraNameCharacters(char* buffer, unsigned long size) override; \
  HRESULT SupportsAlterTableWithAddColumn(char* out) override; \
  HRESULT SupportsAlterTableWithDropColumn(char* out) override; \
  HRESULT SupportsColumnAliasing(char* out) override; \
  HRESULT NullPlusNonNullIsNull(char* out) override; \
  HRESULT SupportsConvert(unsigned long fromType, unsigned long toType, char* out) override; \
  HRESULT SupportsTableCorrelationNames(char* out) override; \
  HRESULT SupportsDifferentTableCorrelationNames(char* out) override; \
  HRESULT SupportsExpressionsInOrderBy(char* out) override; \
  HRESULT SupportsOrderByUnrelated(char* out) override; \
  HRESULT SupportsGroupBy(char* out) override; \
  HRESULT SupportsGroupByUnrelated(char* out) override; \
  HRESULT SupportsGroupByBeyondSelect(char* out) override; \
  HRESULT SupportsLikeEscapeClause(char* out) override; \
  HRESULT SupportsMultipleResultSets(char* out) override; \
  HRESULT SupportsMultipleTransactions(char* out) override; \
  HRESULT SupportsNonNullableColumns(char* out) override; \
  HRESULT SupportsMinimumSQLGrammar(char* out) override; \
  HRESULT SupportsCoreSQLGrammar(char* out) override; \
  HRESULT SupportsExtendedSQLGrammar(char* out) override; \
  HRESULT SupportsANSI92EntryLevelSQL(char* out) override; \
  HRESULT SupportsANSI92IntermediateSQL(char* out) override; \
  HRESULT SupportsANSI92FullSQL(char* out) override; \
  HRESULT SupportsIntegrityEnhancementFacility(char* out) override; \
  HRESULT SupportsOuterJoins(char* out) override; \
  HRESULT SupportsFullOuterJoins(char* out) override; \
  HRESULT SupportsLimitedOuterJoins(char* out) override; \
  HRESULT GetSchemaTerm(char* buffer, unsigned long size) override; \
  HRESULT GetProcedureTerm(char* buffer, unsigned long size) override; \
  HRESULT GetCatalogTerm(char* buffer, unsigned long size) override; \
  HRESULT IsCatalogAtStart(char* out) override; \
  HRESULT GetCatalogSeparator(char* buffer, unsigned long size) override; \
  HRESULT SupportsSchemasInDataManipulation(char* out) override; \
  HRESULT SupportsSchemasInProcedureCalls(char* out) override; \
  HRESULT SupportsSchemasInTableDefinitions(char* out) override; \
  HRESULT SupportsSchemasInIndexDefinitions(char* out) override; \
  HRESULT SupportsSchemasInPrivilegeDefinitions(char* out) override; \
  HRESULT SupportsCatalogsInDataManipulation(char* out) override; \
  HRESULT SupportsCatalogsInProcedureCalls(char* out) override; \
  HRESULT SupportsCatalogsInTableDefinitions(char* out) override; \
  HRESULT SupportsCatalogsInIndexDefinitions(char* out) override; \
  HRESULT SupportsCatalogsInPrivilegeDefinitions(char* out) override; \
  HRESULT SupportsPositionedDelete(char* out) override; \
  HRESULT SupportsPositionedUpdate(char* out) override; \
  HRESULT SupportsSelectForUpdate(char* out) override; \
  HRESULT SupportsStoredProcedures(char* out) override; \
  HRESULT SupportsSubqueriesInComparisons(char* out) override; \
  HRESULT SupportsSubqueriesInExists(char* out) override; \
  HRESULT SupportsSubqueriesInIns(char* out) override; \
  HRESULT SupportsSubqueriesInQuantifieds(char* out) override; \
  HRESULT SupportsCorrelatedSubqueries(char* out) override; \
  HRESULT SupportsUnion(char* out) override; \
  HRESULT SupportsUnionAll(char* out) override; \
  HRESULT SupportsOpenCursorsAcrossCommit(char* out) override; \
  HRESULT SupportsOpenCursorsAcrossRollback(char* out) override; \
  HRESULT SupportsOpenStatementsAcrossCommit(char* out) override; \
  HRESULT SupportsOpenStatementsAcrossRollback(char* out) override; \
  HRESULT GetMaxBinaryLiteralLength(unsigned long* out) override; \
  HRESULT GetMaxCharLiteralLength(unsigned long* out) override; \
  HRESULT GetMaxColumnNameLength(unsigned long* out) override; \
  HRESULT GetMaxColumnsInGroupBy(unsigned long* out) override; \
  HRESULT GetMaxColumnsInIndex(unsigned long* out) override; \
  HRESULT GetMaxColumnsInOrderBy(unsigned long* out) override; \
  HRESULT GetMaxColumnsInSelect(unsigned long* out) override; \
  HRESULT GetMaxColumnsInTable(unsigned long* out) override; \
  HRESULT GetMaxConnections(unsigned long* out) override; \
  HRESULT GetMaxCursorNameLength(unsigned long* out) override; \
  HRESULT GetMaxIndexLength(unsigned long* out) override; \
  HRESULT GetMaxSchemaNameLength(unsigned long* out) override; \
  HRESULT GetMaxProcedureNameLength(unsigned long* out) override; \
  HRESULT GetMaxCatalogNameLength(unsigned long* out) override; \
  HRESULT GetMaxRowSize(unsigned long* out) override; \
  HRESULT DoesMaxRowSizeIncludeBlobs(char* out) override; \
  HRESULT GetMaxStatementLength(unsigned long* out) override; \
  HRESULT GetMaxStatements(unsigned long* out) override; \
  HRESULT GetMaxTableNameLength(unsigned long* out) override; \
  HRESULT GetMaxTablesInSelect(unsigned long* out) override; \
  HRESULT GetMaxUserNameLength(unsigned long* out) override; \
  HRESULT GetDefaultTransactionIsolation(unsigned long* out) override; \
  HRESULT SupportsTransactions(char* out) override; \
  HRESULT SupportsTransactionIsolationLevel(unsigned long level, char* out) override; \
  HRESULT SupportsDataDefinitionAndDataManipulationTransactions(char* out) override; \
  HRESULT SupportsDataManipulationTransactionsOnly(char* out) override; \
  HRESULT DataDefinitionCausesTransactionCommit(char* out) override; \
  HRESULT DataDefinitionIgnoredInTransactions(char* out) override; \
  HRESULT GetProcedures(const char* catalog, const char* schemaPattern, const char* procedurePattern, IGXDBResultSet** out) override; \
  HRESULT GetProcedureColumns(const char* catalog, const char* schemaPattern, const char* procedurePattern, const char* columnPattern, IGXDBResultSet** out) override; \
  HRESULT GetTables(const char* catalog, const char* schemaPattern, const char* tablePattern, const char* const* types, unsigned long typeCount, IGXDBResultSet** out) override; \
  HRESULT GetSchemas(IGXDBResultSet** out) override; \
  HRESULT GetCatalogs(IGXDBResultSet** out) override; \
  HRESULT GetTableTypes(IGXDBResultSet** out) override; \
  HRESULT GetColumns(const char* catalog, const char* schemaPattern, const char* tablePattern, const char* columnPattern, IGXDBResultSet** out) override; \
  HRESULT GetColumnPrivileges(const char* catalog, const char* schema, const char* table, const char* columnPattern, IGXDBResultSet** out) override; \
  HRESULT GetTablePrivileges(const char* catalog, const char* schemaPattern, const char* tablePattern, IGXDBResultSet** out) override; \
  HRESULT GetBestRowIdentifier(const char* catalog, const char* schema, const char* table, unsigned long scope, char nullable, IGXDBResultSet** out) override; \
  HRESULT GetVersionColumns(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) override; \
  HRESULT GetPrimaryKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) override; \
  HRESULT GetImportedKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) override; \
  HRESULT GetExportedKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) override; \
  HRESULT GetCrossReference(const char* primaryCatalog, const char* primarySchema, const char* primaryTable, const char* foreignCatalog, const char* foreignSchema, const char* foreignTable, IGXDBResultSet** out) override; \
  HRESULT GetTypeInfo(IGXDBResultSet** out) override; \
  HRESULT GetIndexInfo(const char* catalog, const char* schema, const char* table, char unique, char approximate, IGXDBResultSet** out) override; \
  HRESULT SupportsResultSetType(unsigned long type, char* out) override; \
  HRESULT SupportsResultSetConcurrency(unsigned long type, unsigned long concurrency, char* out) override; \
  HRESULT OwnUpdatesAreVisible(unsigned long type, char* out) override; \
  HRESULT OwnDeletesAreVisible(unsigned long type, char* out) override; \
  HRESULT OwnInsertsAreVisible(unsigned long type, char* out) override; \
  HRESULT OthersUpdatesAreVisible(unsigned long type, char* out) override; \
  HRESULT OthersDeletesAreVisible(unsigned long type, char* out) override; \
  HRESULT OthersInsertsAreVisible(unsigned long type, char* out) override; \
  HRESULT UpdatesAreDetected(unsigned long type, char* out) override; \
  HRESULT DeletesAreDetected(unsigned long type, char* out) override; \
  HRESULT InsertsAreDetected(unsigned long type, char* out) override; \
  HRESULT SupportsBatchUpdates(char* out) override; \
  HRESULT GetUDTs(const char* catalog, const char* schemaPattern, const char* typePattern, IGXDBResultSet** out) override; \
  HRESULT GetConnection(IGXDBConnection** out) override;

inline constexpr const char* GX_DA2_DRIVER_NAME = "Brevanta Application Server JDBC Driver";
inline constexpr const char* GX_DA2_DRIVER_VERSION = "Version 4.0";

class GXJDBCDatabaseMetaData final : public IGXDBDatabaseMetaData {
 public:
  // References the three (any may be null).
  GXJDBCDatabaseMetaData(IGXData2Module* module, IGXDBConnection* connection, IGXDBDatabaseMetaData* metadata);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  GX_DB_METADATA_OVERRIDES

 private:
  ~GXJDBCDatabaseMetaData() = default;
  // Hands out the driver's catalog result set inside a scrollable wrapper.
  HRESULT Wrap(HRESULT result, IGXDBResultSet* resultSet, IGXDBResultSet** out);
  // A question forwarded to the driver as it stands.
  template <typename Op, typename... Args>
  HRESULT Ask(Op op, Args... args) {
    return m_driver ? (m_driver.get()->*op)(args...) : GXE_NOTAVAILABLE;
  }
  // A catalogue question forwarded to the driver (`op` with `args` and a
  // result set out), its answer wrapped; the driver's result set is read
  // only after the call has returned.
  template <typename Op, typename... Args>
  HRESULT Catalog(IGXDBResultSet** out, Op op, Args... args) {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    if (!m_driver) return GXE_NOTAVAILABLE;
    IGXDBResultSet* rs = nullptr;
    const HRESULT hr = (m_driver.get()->*op)(args..., &rs);
    return Wrap(hr, rs, out);
  }
  // The visibility and detection answers of the scrollable types.
  HRESULT Visibility(unsigned long type, char* out, HRESULT (IGXDBDatabaseMetaData::*ask)(unsigned long, char*));

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXData2Module> m_module;
  GXPtr<IGXDBConnection> m_connection;
  GXPtr<IGXDBDatabaseMetaData> m_driver;
};

class GXJDBCResultSetMetaData final : public IGXDBResultSetMetaData {
 public:
  GXJDBCResultSetMetaData(IGXData2Module* module, IGXDBConnection* connection, IGXDBResultSet* resultSet);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  GX_RS_METADATA_OVERRIDES

 private:
  ~GXJDBCResultSetMetaData() = default;

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXData2Module> m_module;
  GXPtr<IGXDBConnection> m_connection;
  GXPtr<IGXDBResultSet> m_resultSet;
};
