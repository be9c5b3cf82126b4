#include "fake_metadata.h"

#include <cstring>
#include <new>

#include "fake_result_set.h"

namespace {

HRESULT CopyText(const std::string& text, char* buffer, unsigned long size) {
  if (!buffer || !size) return GXE_POINTER;
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return GX_OK;
}

}  // namespace

GXFakeDatabaseMetaData::GXFakeDatabaseMetaData(IGXDBConnection* connection,
                                               std::shared_ptr<GXFakeDriverActivity> activity)
    : m_connection(connection), m_activity(std::move(activity)) {}

HRESULT GXFakeDatabaseMetaData::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDBDatabaseMetaData, this}});
}

HRESULT GXFakeDatabaseMetaData::Called(const char* operation) {
  {
    std::lock_guard<std::mutex> hold(m_activity->mutex);
    m_activity->calls.push_back(operation);
  }
  return m_activity->FailureOf(operation);
}

HRESULT GXFakeDatabaseMetaData::YesNo(const char* operation, char* out) {
  if (HRESULT hr = Called(operation); hr != GX_OK) return hr;
  if (!out) return GXE_POINTER;
  *out = 1;
  return GX_OK;
}

HRESULT GXFakeDatabaseMetaData::Number(const char* operation, unsigned long* out) {
  if (HRESULT hr = Called(operation); hr != GX_OK) return hr;
  if (!out) return GXE_POINTER;
  *out = 7;
  return GX_OK;
}

HRESULT GXFakeDatabaseMetaData::Text(const char* operation, char* buffer, unsigned long size) {
  if (HRESULT hr = Called(operation); hr != GX_OK) return hr;
  return CopyText(std::string("fake ") + operation, buffer, size);
}

HRESULT GXFakeDatabaseMetaData::Catalog(const char* operation, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (HRESULT hr = Called(operation); hr != GX_OK) return hr;
  std::shared_ptr<GXFakeTable> table;
  {
    std::lock_guard<std::mutex> hold(m_activity->mutex);
    auto it = m_activity->tables.find(std::string("catalog:") + operation);
    table = it != m_activity->tables.end() ? it->second : GXFakeTable::Numbered(2);
  }
  *out = new (std::nothrow) GXFakeResultSet(table, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, 10, m_activity);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXFakeDatabaseMetaData::AllProceduresAreCallable(char* out) {
  return YesNo("AllProceduresAreCallable", out);
}

HRESULT GXFakeDatabaseMetaData::AllTablesAreSelectable(char* out) {
  return YesNo("AllTablesAreSelectable", out);
}

HRESULT GXFakeDatabaseMetaData::GetURL(char* buffer, unsigned long size) {
  return Text("GetURL", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetUserName(char* buffer, unsigned long size) {
  return Text("GetUserName", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::IsReadOnly(char* out) {
  return YesNo("IsReadOnly", out);
}

HRESULT GXFakeDatabaseMetaData::NullsAreSortedHigh(char* out) {
  return YesNo("NullsAreSortedHigh", out);
}

HRESULT GXFakeDatabaseMetaData::NullsAreSortedLow(char* out) {
  return YesNo("NullsAreSortedLow", out);
}

HRESULT GXFakeDatabaseMetaData::NullsAreSortedAtStart(char* out) {
  return YesNo("NullsAreSortedAtStart", out);
}

HRESULT GXFakeDatabaseMetaData::NullsAreSortedAtEnd(char* out) {
  return YesNo("NullsAreSortedAtEnd", out);
}

HRESULT GXFakeDatabaseMetaData::GetDatabaseProductName(char* buffer, unsigned long size) {
  return Text("GetDatabaseProductName", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetDatabaseProductVersion(char* buffer, unsigned long size) {
  return Text("GetDatabaseProductVersion", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetDriverName(char* buffer, unsigned long size) {
  return Text("GetDriverName", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetDriverVersion(char* buffer, unsigned long size) {
  return Text("GetDriverVersion", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetDriverMajorVersion(unsigned long* out) {
  return Number("GetDriverMajorVersion", out);
}

HRESULT GXFakeDatabaseMetaData::GetDriverMinorVersion(unsigned long* out) {
  return Number("GetDriverMinorVersion", out);
}

HRESULT GXFakeDatabaseMetaData::UsesLocalFiles(char* out) {
  return YesNo("UsesLocalFiles", out);
}

HRESULT GXFakeDatabaseMetaData::UsesLocalFilePerTable(char* out) {
  return YesNo("UsesLocalFilePerTable", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsMixedCaseIdentifiers(char* out) {
  return YesNo("SupportsMixedCaseIdentifiers", out);
}

HRESULT GXFakeDatabaseMetaData::StoresUpperCaseIdentifiers(char* out) {
  return YesNo("StoresUpperCaseIdentifiers", out);
}

HRESULT GXFakeDatabaseMetaData::StoresLowerCaseIdentifiers(char* out) {
  return YesNo("StoresLowerCaseIdentifiers", out);
}

HRESULT GXFakeDatabaseMetaData::StoresMixedCaseIdentifiers(char* out) {
  return YesNo("StoresMixedCaseIdentifiers", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsMixedCaseQuotedIdentifiers(char* out) {
  return YesNo("SupportsMixedCaseQuotedIdentifiers", out);
}

HRESULT GXFakeDatabaseMetaData::StoresUpperCaseQuotedIdentifiers(char* out) {
  return YesNo("StoresUpperCaseQuotedIdentifiers", out);
}

HRESULT GXFakeDatabaseMetaData::StoresLowerCaseQuotedIdentifiers(char* out) {
  return YesNo("StoresLowerCaseQuotedIdentifiers", out);
}

HRESULT GXFakeDatabaseMetaData::StoresMixedCaseQuotedIdentifiers(char* out) {
  return YesNo("StoresMixedCaseQuotedIdentifiers", out);
}

HRESULT GXFakeDatabaseMetaData::GetIdentifierQuoteString(char* buffer, unsigned long size) {
  return Text("GetIdentifierQuoteString", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetSQLKeywords(char* buffer, unsigned long size) {
  return Text("GetSQLKeywords", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetNumericFunctions(char* buffer, unsigned long size) {
  return Text("GetNumericFunctions", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetStringFunctions(char* buffer, unsigned long size) {
  return Text("GetStringFunctions", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetSystemFunctions(char* buffer, unsigned long size) {
  return Text("GetSystemFunctions", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetTimeDateFunctions(char* buffer, unsigned long size) {
  return Text("GetTimeDateFunctions", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetSearchStringEscape(char* buffer, unsigned long size) {
  return Text("GetSearchStringEscape", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetExtraNameCharacters(char* buffer, unsigned long size) {
  return Text("GetExtraNameCharacters", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::SupportsAlterTableWithAddColumn(char* out) {
  return YesNo("SupportsAlterTableWithAddColumn", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsAlterTableWithDropColumn(char* out) {
  return YesNo("SupportsAlterTableWithDropColumn", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsColumnAliasing(char* out) {
  return YesNo("SupportsColumnAliasing", out);
}

HRESULT GXFakeDatabaseMetaData::NullPlusNonNullIsNull(char* out) {
  return YesNo("NullPlusNonNullIsNull", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsConvert(unsigned long, unsigned long, char* out) {
  return YesNo("SupportsConvert", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsTableCorrelationNames(char* out) {
  return YesNo("SupportsTableCorrelationNames", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsDifferentTableCorrelationNames(char* out) {
  return YesNo("SupportsDifferentTableCorrelationNames", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsExpressionsInOrderBy(char* out) {
  return YesNo("SupportsExpressionsInOrderBy", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsOrderByUnrelated(char* out) {
  return YesNo("SupportsOrderByUnrelated", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsGroupBy(char* out) {
  return YesNo("SupportsGroupBy", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsGroupByUnrelated(char* out) {
  return YesNo("SupportsGroupByUnrelated", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsGroupByBeyondSelect(char* out) {
  return YesNo("SupportsGroupByBeyondSelect", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsLikeEscapeClause(char* out) {
  return YesNo("SupportsLikeEscapeClause", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsMultipleResultSets(char* out) {
  return YesNo("SupportsMultipleResultSets", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsMultipleTransactions(char* out) {
  return YesNo("SupportsMultipleTransactions", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsNonNullableColumns(char* out) {
  return YesNo("SupportsNonNullableColumns", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsMinimumSQLGrammar(char* out) {
  return YesNo("SupportsMinimumSQLGrammar", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsCoreSQLGrammar(char* out) {
  return YesNo("SupportsCoreSQLGrammar", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsExtendedSQLGrammar(char* out) {
  return YesNo("SupportsExtendedSQLGrammar", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsANSI92EntryLevelSQL(char* out) {
  return YesNo("SupportsANSI92EntryLevelSQL", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsANSI92IntermediateSQL(char* out) {
  return YesNo("SupportsANSI92IntermediateSQL", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsANSI92FullSQL(char* out) {
  return YesNo("SupportsANSI92FullSQL", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsIntegrityEnhancementFacility(char* out) {
  return YesNo("SupportsIntegrityEnhancementFacility", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsOuterJoins(char* out) {
  return YesNo("SupportsOuterJoins", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsFullOuterJoins(char* out) {
  return YesNo("SupportsFullOuterJoins", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsLimitedOuterJoins(char* out) {
  return YesNo("SupportsLimitedOuterJoins", out);
}

HRESULT GXFakeDatabaseMetaData::GetSchemaTerm(char* buffer, unsigned long size) {
  return Text("GetSchemaTerm", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetProcedureTerm(char* buffer, unsigned long size) {
  return Text("GetProcedureTerm", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::GetCatalogTerm(char* buffer, unsigned long size) {
  return Text("GetCatalogTerm", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::IsCatalogAtStart(char* out) {
  return YesNo("IsCatalogAtStart", out);
}

HRESULT GXFakeDatabaseMetaData::GetCatalogSeparator(char* buffer, unsigned long size) {
  return Text("GetCatalogSeparator", buffer, size);
}

HRESULT GXFakeDatabaseMetaData::SupportsSchemasInDataManipulation(char* out) {
  return YesNo("SupportsSchemasInDataManipulation", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsSchemasInProcedureCalls(char* out) {
  return YesNo("SupportsSchemasInProcedureCalls", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsSchemasInTableDefinitions(char* out) {
  return YesNo("SupportsSchemasInTableDefinitions", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsSchemasInIndexDefinitions(char* out) {
  return YesNo("SupportsSchemasInIndexDefinitions", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsSchemasInPrivilegeDefinitions(char* out) {
  return YesNo("SupportsSchemasInPrivilegeDefinitions", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsCatalogsInDataManipulation(char* out) {
  return YesNo("SupportsCatalogsInDataManipulation", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsCatalogsInProcedureCalls(char* out) {
  return YesNo("SupportsCatalogsInProcedureCalls", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsCatalogsInTableDefinitions(char* out) {
  return YesNo("SupportsCatalogsInTableDefinitions", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsCatalogsInIndexDefinitions(char* out) {
  return YesNo("SupportsCatalogsInIndexDefinitions", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsCatalogsInPrivilegeDefinitions(char* out) {
  return YesNo("SupportsCatalogsInPrivilegeDefinitions", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsPositionedDelete(char* out) {
  return YesNo("SupportsPositionedDelete", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsPositionedUpdate(char* out) {
  return YesNo("SupportsPositionedUpdate", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsSelectForUpdate(char* out) {
  return YesNo("SupportsSelectForUpdate", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsStoredProcedures(char* out) {
  return YesNo("SupportsStoredProcedures", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsSubqueriesInComparisons(char* out) {
  return YesNo("SupportsSubqueriesInComparisons", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsSubqueriesInExists(char* out) {
  return YesNo("SupportsSubqueriesInExists", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsSubqueriesInIns(char* out) {
  return YesNo("SupportsSubqueriesInIns", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsSubqueriesInQuantifieds(char* out) {
  return YesNo("SupportsSubqueriesInQuantifieds", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsCorrelatedSubqueries(char* out) {
  return YesNo("SupportsCorrelatedSubqueries", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsUnion(char* out) {
  return YesNo("SupportsUnion", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsUnionAll(char* out) {
  return YesNo("SupportsUnionAll", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsOpenCursorsAcrossCommit(char* out) {
  return YesNo("SupportsOpenCursorsAcrossCommit", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsOpenCursorsAcrossRollback(char* out) {
  return YesNo("SupportsOpenCursorsAcrossRollback", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsOpenStatementsAcrossCommit(char* out) {
  return YesNo("SupportsOpenStatementsAcrossCommit", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsOpenStatementsAcrossRollback(char* out) {
  return YesNo("SupportsOpenStatementsAcrossRollback", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxBinaryLiteralLength(unsigned long* out) {
  return Number("GetMaxBinaryLiteralLength", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxCharLiteralLength(unsigned long* out) {
  return Number("GetMaxCharLiteralLength", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxColumnNameLength(unsigned long* out) {
  return Number("GetMaxColumnNameLength", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxColumnsInGroupBy(unsigned long* out) {
  return Number("GetMaxColumnsInGroupBy", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxColumnsInIndex(unsigned long* out) {
  return Number("GetMaxColumnsInIndex", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxColumnsInOrderBy(unsigned long* out) {
  return Number("GetMaxColumnsInOrderBy", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxColumnsInSelect(unsigned long* out) {
  return Number("GetMaxColumnsInSelect", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxColumnsInTable(unsigned long* out) {
  return Number("GetMaxColumnsInTable", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxConnections(unsigned long* out) {
  return Number("GetMaxConnections", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxCursorNameLength(unsigned long* out) {
  return Number("GetMaxCursorNameLength", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxIndexLength(unsigned long* out) {
  return Number("GetMaxIndexLength", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxSchemaNameLength(unsigned long* out) {
  return Number("GetMaxSchemaNameLength", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxProcedureNameLength(unsigned long* out) {
  return Number("GetMaxProcedureNameLength", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxCatalogNameLength(unsigned long* out) {
  return Number("GetMaxCatalogNameLength", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxRowSize(unsigned long* out) {
  return Number("GetMaxRowSize", out);
}

HRESULT GXFakeDatabaseMetaData::DoesMaxRowSizeIncludeBlobs(char* out) {
  return YesNo("DoesMaxRowSizeIncludeBlobs", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxStatementLength(unsigned long* out) {
  return Number("GetMaxStatementLength", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxStatements(unsigned long* out) {
  return Number("GetMaxStatements", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxTableNameLength(unsigned long* out) {
  return Number("GetMaxTableNameLength", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxTablesInSelect(unsigned long* out) {
  return Number("GetMaxTablesInSelect", out);
}

HRESULT GXFakeDatabaseMetaData::GetMaxUserNameLength(unsigned long* out) {
  return Number("GetMaxUserNameLength", out);
}

HRESULT GXFakeDatabaseMetaData::GetDefaultTransactionIsolation(unsigned long* out) {
  return Number("GetDefaultTransactionIsolation", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsTransactions(char* out) {
  return YesNo("SupportsTransactions", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsTransactionIsolationLevel(unsigned long, char* out) {
  return YesNo("SupportsTransactionIsolationLevel", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsDataDefinitionAndDataManipulationTransactions(char* out) {
  return YesNo("SupportsDataDefinitionAndDataManipulationTransactions", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsDataManipulationTransactionsOnly(char* out) {
  return YesNo("SupportsDataManipulationTransactionsOnly", out);
}

HRESULT GXFakeDatabaseMetaData::DataDefinitionCausesTransactionCommit(char* out) {
  return YesNo("DataDefinitionCausesTransactionCommit", out);
}

HRESULT GXFakeDatabaseMetaData::DataDefinitionIgnoredInTransactions(char* out) {
  return YesNo("DataDefinitionIgnoredInTransactions", out);
}

HRESULT GXFakeDatabaseMetaData::GetProcedures(const char*, const char*, const char*, IGXDBResultSet** out) {
  return Catalog("GetProcedures", out);
}

HRESULT GXFakeDatabaseMetaData::GetProcedureColumns(const char*, const char*, const char*, const char*, IGXDBResultSet** out) {
  return Catalog("GetProcedureColumns", out);
}

HRESULT GXFakeDatabaseMetaData::GetTables(const char*, const char*, const char*, const char* const*, unsigned long, IGXDBResultSet** out) {
  return Catalog("GetTables", out);
}

HRESULT GXFakeDatabaseMetaData::GetSchemas(IGXDBResultSet** out) {
  return Catalog("GetSchemas", out);
}

HRESULT GXFakeDatabaseMetaData::GetCatalogs(IGXDBResultSet** out) {
  return Catalog("GetCatalogs", out);
}

HRESULT GXFakeDatabaseMetaData::GetTableTypes(IGXDBResultSet** out) {
  return Catalog("GetTableTypes", out);
}

HRESULT GXFakeDatabaseMetaData::GetColumns(const char*, const char*, const char*, const char*, IGXDBResultSet** out) {
  return Catalog("GetColumns", out);
}

HRESULT GXFakeDatabaseMetaData::GetColumnPrivileges(const char*, const char*, const char*, const char*, IGXDBResultSet** out) {
  return Catalog("GetColumnPrivileges", out);
}

HRESULT GXFakeDatabaseMetaData::GetTablePrivileges(const char*, const char*, const char*, IGXDBResultSet** out) {
  return Catalog("GetTablePrivileges", out);
}

HRESULT GXFakeDatabaseMetaData::GetBestRowIdentifier(const char*, const char*, const char*, unsigned long, char, IGXDBResultSet** out) {
  return Catalog("GetBestRowIdentifier", out);
}

HRESULT GXFakeDatabaseMetaData::GetVersionColumns(const char*, const char*, const char*, IGXDBResultSet** out) {
  return Catalog("GetVersionColumns", out);
}

HRESULT GXFakeDatabaseMetaData::GetPrimaryKeys(const char*, const char*, const char*, IGXDBResultSet** out) {
  return Catalog("GetPrimaryKeys", out);
}

HRESULT GXFakeDatabaseMetaData::GetImportedKeys(const char*, const char*, const char*, IGXDBResultSet** out) {
  return Catalog("GetImportedKeys", out);
}

HRESULT GXFakeDatabaseMetaData::GetExportedKeys(const char*, const char*, const char*, IGXDBResultSet** out) {
  return Catalog("GetExportedKeys", out);
}

HRESULT GXFakeDatabaseMetaData::GetCrossReference(const char*, const char*, const char*, const char*, const char*, const char*, IGXDBResultSet** out) {
  return Catalog("GetCrossReference", out);
}

HRESULT GXFakeDatabaseMetaData::GetTypeInfo(IGXDBResultSet** out) {
  return Catalog("GetTypeInfo", out);
}

HRESULT GXFakeDatabaseMetaData::GetIndexInfo(const char*, const char*, const char*, char, char, IGXDBResultSet** out) {
  return Catalog("GetIndexInfo", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsResultSetType(unsigned long, char* out) {
  return YesNo("SupportsResultSetType", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsResultSetConcurrency(unsigned long, unsigned long, char* out) {
  return YesNo("SupportsResultSetConcurrency", out);
}

HRESULT GXFakeDatabaseMetaData::OwnUpdatesAreVisible(unsigned long, char* out) {
  return YesNo("OwnUpdatesAreVisible", out);
}

HRESULT GXFakeDatabaseMetaData::OwnDeletesAreVisible(unsigned long, char* out) {
  return YesNo("OwnDeletesAreVisible", out);
}

HRESULT GXFakeDatabaseMetaData::OwnInsertsAreVisible(unsigned long, char* out) {
  return YesNo("OwnInsertsAreVisible", out);
}

HRESULT GXFakeDatabaseMetaData::OthersUpdatesAreVisible(unsigned long, char* out) {
  return YesNo("OthersUpdatesAreVisible", out);
}

HRESULT GXFakeDatabaseMetaData::OthersDeletesAreVisible(unsigned long, char* out) {
  return YesNo("OthersDeletesAreVisible", out);
}

HRESULT GXFakeDatabaseMetaData::OthersInsertsAreVisible(unsigned long, char* out) {
  return YesNo("OthersInsertsAreVisible", out);
}

HRESULT GXFakeDatabaseMetaData::UpdatesAreDetected(unsigned long, char* out) {
  return YesNo("UpdatesAreDetected", out);
}

HRESULT GXFakeDatabaseMetaData::DeletesAreDetected(unsigned long, char* out) {
  return YesNo("DeletesAreDetected", out);
}

HRESULT GXFakeDatabaseMetaData::InsertsAreDetected(unsigned long, char* out) {
  return YesNo("InsertsAreDetected", out);
}

HRESULT GXFakeDatabaseMetaData::SupportsBatchUpdates(char* out) {
  return YesNo("SupportsBatchUpdates", out);
}

HRESULT GXFakeDatabaseMetaData::GetUDTs(const char*, const char*, const char*, IGXDBResultSet** out) {
  return Catalog("GetUDTs", out);
}

HRESULT GXFakeDatabaseMetaData::GetConnection(IGXDBConnection** out) {
  if (HRESULT hr = Called("GetConnection"); hr != GX_OK) return hr;
  if (!out) return GXE_POINTER;
  *out = m_connection;
  if (m_connection) m_connection->AddRef();
  return GX_OK;
}

HRESULT GXFakeResultSetMetaData::GetColumnCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_table->columns.size();
  return GX_OK;
}

HRESULT GXFakeResultSetMetaData::GetColumnName(unsigned long column, char* buffer, unsigned long size) {
  if (column < 1 || column > m_table->columns.size()) return GXE_POINTER;
  return CopyText(m_table->columns[column - 1].name, buffer, size);
}

HRESULT GXFakeResultSetMetaData::GetColumnLabel(unsigned long column, char* buffer, unsigned long size) {
  return GetColumnName(column, buffer, size);
}

HRESULT GXFakeResultSetMetaData::GetColumnType(unsigned long column, unsigned long* out) {
  if (!out || column < 1 || column > m_table->columns.size()) return GXE_POINTER;
  switch (m_table->columns[column - 1].kind) {
    case GXFakeColumn::Kind::Int: *out = GX_JDBC_INTEGER; break;
    case GXFakeColumn::Kind::Double: *out = GX_JDBC_DOUBLE; break;
    case GXFakeColumn::Kind::Text: *out = GX_JDBC_VARCHAR; break;
  }
  return GX_OK;
}
