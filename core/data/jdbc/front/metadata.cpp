// The metadata wrappers: the front end's own answers, the rest forwarded by slot.
#include "metadata.h"

#include <cstring>
#include <new>

#include "jdbc_result_set.h"

namespace {

HRESULT CopyText(const char* text, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  size_t n = std::strlen(text);
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return GX_OK;
}

HRESULT Answer(char* out, bool yes) {
  if (!out) return GXE_POINTER;
  *out = yes ? 1 : 0;
  return GX_OK;
}

}  // namespace

GXJDBCDatabaseMetaData::GXJDBCDatabaseMetaData(IGXData2Module* module, IGXDBConnection* connection,
                                               IGXDBDatabaseMetaData* metadata)
    : m_module(GXPtr<IGXData2Module>::Share(module)),
      m_connection(GXPtr<IGXDBConnection>::Share(connection)),
      m_driver(GXPtr<IGXDBDatabaseMetaData>::Share(metadata)) {}

HRESULT GXJDBCDatabaseMetaData::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDBDatabaseMetaData, this}});
}

HRESULT GXJDBCDatabaseMetaData::Wrap(HRESULT result, IGXDBResultSet* resultSet, IGXDBResultSet** out) {
  GXPtr<IGXDBResultSet> driver = GXPtr<IGXDBResultSet>::Adopt(resultSet);
  if (result != GX_OK || !driver) return result;
  IGXDBResultSet* wrapper = new (std::nothrow) GXJDBCResultSet(m_module.get(), driver.get(), nullptr);
  if (!wrapper) return GXE_OUTOFMEMORY;
  *out = wrapper;  // the wrapper keeps its own reference to the driver's
  return GX_OK;
}

HRESULT GXJDBCDatabaseMetaData::Visibility(unsigned long type, char* out,
                                           HRESULT (IGXDBDatabaseMetaData::*ask)(unsigned long, char*)) {
  if (!out) return GXE_POINTER;
  if (type == GX_JDBC_TYPE_FORWARD_ONLY) return m_driver ? (m_driver.get()->*ask)(type, out) : GXE_NOTAVAILABLE;
  *out = 0;
  return type == GX_JDBC_TYPE_SCROLL_INSENSITIVE || type == GX_JDBC_TYPE_SCROLL_SENSITIVE ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXJDBCDatabaseMetaData::GetDriverName(char* buffer, unsigned long size) {
  return CopyText(GX_DA2_DRIVER_NAME, buffer, size);
}

HRESULT GXJDBCDatabaseMetaData::GetDriverVersion(char* buffer, unsigned long size) {
  return CopyText(GX_DA2_DRIVER_VERSION, buffer, size);
}

HRESULT GXJDBCDatabaseMetaData::GetDriverMajorVersion(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 4;
  return GX_OK;
}

HRESULT GXJDBCDatabaseMetaData::GetDriverMinorVersion(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  return GX_OK;
}

HRESULT GXJDBCDatabaseMetaData::SupportsResultSetType(unsigned long type, char* out) {
  return Answer(out, type == GX_JDBC_TYPE_FORWARD_ONLY || type == GX_JDBC_TYPE_SCROLL_INSENSITIVE);
}

HRESULT GXJDBCDatabaseMetaData::SupportsResultSetConcurrency(unsigned long type, unsigned long concurrency, char* out) {
  const bool read = concurrency == GX_JDBC_CONCUR_READ_ONLY, update = concurrency == GX_JDBC_CONCUR_UPDATABLE;
  return Answer(out, (type == GX_JDBC_TYPE_FORWARD_ONLY && (read || update)) ||
                         (type == GX_JDBC_TYPE_SCROLL_INSENSITIVE && read));
}

HRESULT GXJDBCDatabaseMetaData::GetConnection(IGXDBConnection** out) {
  if (!out) return GXE_POINTER;
  *out = m_connection.get();
  if (!*out) return GXE_NOTAVAILABLE;
  (*out)->AddRef();
  return GX_OK;
}

#define GX_MD_VISIBILITY(Op)                                             \
  HRESULT GXJDBCDatabaseMetaData::Op(unsigned long type, char* out) {    \
    return Visibility(type, out, &IGXDBDatabaseMetaData::Op);            \
  }

HRESULT GXJDBCDatabaseMetaData::AllProceduresAreCallable(char* out) { return Ask(&IGXDBDatabaseMetaData::AllProceduresAreCallable, out); }
HRESULT GXJDBCDatabaseMetaData::AllTablesAreSelectable(char* out) { return Ask(&IGXDBDatabaseMetaData::AllTablesAreSelectable, out); }
HRESULT GXJDBCDatabaseMetaData::GetURL(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetURL, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::GetUserName(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetUserName, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::IsReadOnly(char* out) { return Ask(&IGXDBDatabaseMetaData::IsReadOnly, out); }
HRESULT GXJDBCDatabaseMetaData::NullsAreSortedHigh(char* out) { return Ask(&IGXDBDatabaseMetaData::NullsAreSortedHigh, out); }
HRESULT GXJDBCDatabaseMetaData::NullsAreSortedLow(char* out) { return Ask(&IGXDBDatabaseMetaData::NullsAreSortedLow, out); }
HRESULT GXJDBCDatabaseMetaData::NullsAreSortedAtStart(char* out) { return Ask(&IGXDBDatabaseMetaData::NullsAreSortedAtStart, out); }
HRESULT GXJDBCDatabaseMetaData::NullsAreSortedAtEnd(char* out) { return Ask(&IGXDBDatabaseMetaData::NullsAreSortedAtEnd, out); }
HRESULT GXJDBCDatabaseMetaData::GetDatabaseProductName(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetDatabaseProductName, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::GetDatabaseProductVersion(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetDatabaseProductVersion, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::UsesLocalFiles(char* out) { return Ask(&IGXDBDatabaseMetaData::UsesLocalFiles, out); }
HRESULT GXJDBCDatabaseMetaData::UsesLocalFilePerTable(char* out) { return Ask(&IGXDBDatabaseMetaData::UsesLocalFilePerTable, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsMixedCaseIdentifiers(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsMixedCaseIdentifiers, out); }
HRESULT GXJDBCDatabaseMetaData::StoresUpperCaseIdentifiers(char* out) { return Ask(&IGXDBDatabaseMetaData::StoresUpperCaseIdentifiers, out); }
HRESULT GXJDBCDatabaseMetaData::StoresLowerCaseIdentifiers(char* out) { return Ask(&IGXDBDatabaseMetaData::StoresLowerCaseIdentifiers, out); }
HRESULT GXJDBCDatabaseMetaData::StoresMixedCaseIdentifiers(char* out) { return Ask(&IGXDBDatabaseMetaData::StoresMixedCaseIdentifiers, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsMixedCaseQuotedIdentifiers(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsMixedCaseQuotedIdentifiers, out); }
HRESULT GXJDBCDatabaseMetaData::StoresUpperCaseQuotedIdentifiers(char* out) { return Ask(&IGXDBDatabaseMetaData::StoresUpperCaseQuotedIdentifiers, out); }
HRESULT GXJDBCDatabaseMetaData::StoresLowerCaseQuotedIdentifiers(char* out) { return Ask(&IGXDBDatabaseMetaData::StoresLowerCaseQuotedIdentifiers, out); }
HRESULT GXJDBCDatabaseMetaData::StoresMixedCaseQuotedIdentifiers(char* out) { return Ask(&IGXDBDatabaseMetaData::StoresMixedCaseQuotedIdentifiers, out); }
HRESULT GXJDBCDatabaseMetaData::GetIdentifierQuoteString(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetIdentifierQuoteString, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::GetSQLKeywords(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetSQLKeywords, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::GetNumericFunctions(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetNumericFunctions, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::GetStringFunctions(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetStringFunctions, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::GetSystemFunctions(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetSystemFunctions, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::GetTimeDateFunctions(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetTimeDateFunctions, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::GetSearchStringEscape(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetSearchStringEscape, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::GetExtraNameCharacters(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetExtraNameCharacters, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::SupportsAlterTableWithAddColumn(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsAlterTableWithAddColumn, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsAlterTableWithDropColumn(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsAlterTableWithDropColumn, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsColumnAliasing(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsColumnAliasing, out); }
HRESULT GXJDBCDatabaseMetaData::NullPlusNonNullIsNull(char* out) { return Ask(&IGXDBDatabaseMetaData::NullPlusNonNullIsNull, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsConvert(unsigned long fromType, unsigned long toType, char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsConvert, fromType, toType, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsTableCorrelationNames(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsTableCorrelationNames, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsDifferentTableCorrelationNames(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsDifferentTableCorrelationNames, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsExpressionsInOrderBy(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsExpressionsInOrderBy, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsOrderByUnrelated(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsOrderByUnrelated, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsGroupBy(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsGroupBy, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsGroupByUnrelated(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsGroupByUnrelated, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsGroupByBeyondSelect(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsGroupByBeyondSelect, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsLikeEscapeClause(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsLikeEscapeClause, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsMultipleResultSets(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsMultipleResultSets, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsMultipleTransactions(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsMultipleTransactions, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsNonNullableColumns(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsNonNullableColumns, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsMinimumSQLGrammar(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsMinimumSQLGrammar, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsCoreSQLGrammar(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsCoreSQLGrammar, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsExtendedSQLGrammar(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsExtendedSQLGrammar, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsANSI92EntryLevelSQL(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsANSI92EntryLevelSQL, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsANSI92IntermediateSQL(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsANSI92IntermediateSQL, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsANSI92FullSQL(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsANSI92FullSQL, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsIntegrityEnhancementFacility(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsIntegrityEnhancementFacility, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsOuterJoins(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsOuterJoins, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsFullOuterJoins(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsFullOuterJoins, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsLimitedOuterJoins(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsLimitedOuterJoins, out); }
HRESULT GXJDBCDatabaseMetaData::GetSchemaTerm(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetSchemaTerm, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::GetProcedureTerm(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetProcedureTerm, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::GetCatalogTerm(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetCatalogTerm, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::IsCatalogAtStart(char* out) { return Ask(&IGXDBDatabaseMetaData::IsCatalogAtStart, out); }
HRESULT GXJDBCDatabaseMetaData::GetCatalogSeparator(char* buffer, unsigned long size) { return Ask(&IGXDBDatabaseMetaData::GetCatalogSeparator, buffer, size); }
HRESULT GXJDBCDatabaseMetaData::SupportsSchemasInDataManipulation(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsSchemasInDataManipulation, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsSchemasInProcedureCalls(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsSchemasInProcedureCalls, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsSchemasInTableDefinitions(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsSchemasInTableDefinitions, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsSchemasInIndexDefinitions(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsSchemasInIndexDefinitions, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsSchemasInPrivilegeDefinitions(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsSchemasInPrivilegeDefinitions, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsCatalogsInDataManipulation(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsCatalogsInDataManipulation, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsCatalogsInProcedureCalls(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsCatalogsInProcedureCalls, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsCatalogsInTableDefinitions(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsCatalogsInTableDefinitions, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsCatalogsInIndexDefinitions(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsCatalogsInIndexDefinitions, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsCatalogsInPrivilegeDefinitions(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsCatalogsInPrivilegeDefinitions, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsPositionedDelete(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsPositionedDelete, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsPositionedUpdate(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsPositionedUpdate, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsSelectForUpdate(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsSelectForUpdate, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsStoredProcedures(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsStoredProcedures, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsSubqueriesInComparisons(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsSubqueriesInComparisons, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsSubqueriesInExists(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsSubqueriesInExists, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsSubqueriesInIns(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsSubqueriesInIns, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsSubqueriesInQuantifieds(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsSubqueriesInQuantifieds, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsCorrelatedSubqueries(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsCorrelatedSubqueries, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsUnion(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsUnion, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsUnionAll(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsUnionAll, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsOpenCursorsAcrossCommit(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsOpenCursorsAcrossCommit, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsOpenCursorsAcrossRollback(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsOpenCursorsAcrossRollback, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsOpenStatementsAcrossCommit(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsOpenStatementsAcrossCommit, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsOpenStatementsAcrossRollback(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsOpenStatementsAcrossRollback, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxBinaryLiteralLength(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxBinaryLiteralLength, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxCharLiteralLength(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxCharLiteralLength, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxColumnNameLength(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxColumnNameLength, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxColumnsInGroupBy(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxColumnsInGroupBy, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxColumnsInIndex(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxColumnsInIndex, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxColumnsInOrderBy(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxColumnsInOrderBy, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxColumnsInSelect(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxColumnsInSelect, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxColumnsInTable(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxColumnsInTable, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxConnections(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxConnections, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxCursorNameLength(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxCursorNameLength, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxIndexLength(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxIndexLength, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxSchemaNameLength(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxSchemaNameLength, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxProcedureNameLength(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxProcedureNameLength, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxCatalogNameLength(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxCatalogNameLength, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxRowSize(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxRowSize, out); }
HRESULT GXJDBCDatabaseMetaData::DoesMaxRowSizeIncludeBlobs(char* out) { return Ask(&IGXDBDatabaseMetaData::DoesMaxRowSizeIncludeBlobs, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxStatementLength(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxStatementLength, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxStatements(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxStatements, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxTableNameLength(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxTableNameLength, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxTablesInSelect(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxTablesInSelect, out); }
HRESULT GXJDBCDatabaseMetaData::GetMaxUserNameLength(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetMaxUserNameLength, out); }
HRESULT GXJDBCDatabaseMetaData::GetDefaultTransactionIsolation(unsigned long* out) { return Ask(&IGXDBDatabaseMetaData::GetDefaultTransactionIsolation, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsTransactions(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsTransactions, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsTransactionIsolationLevel(unsigned long level, char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsTransactionIsolationLevel, level, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsDataDefinitionAndDataManipulationTransactions(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsDataDefinitionAndDataManipulationTransactions, out); }
HRESULT GXJDBCDatabaseMetaData::SupportsDataManipulationTransactionsOnly(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsDataManipulationTransactionsOnly, out); }
HRESULT GXJDBCDatabaseMetaData::DataDefinitionCausesTransactionCommit(char* out) { return Ask(&IGXDBDatabaseMetaData::DataDefinitionCausesTransactionCommit, out); }
HRESULT GXJDBCDatabaseMetaData::DataDefinitionIgnoredInTransactions(char* out) { return Ask(&IGXDBDatabaseMetaData::DataDefinitionIgnoredInTransactions, out); }
HRESULT GXJDBCDatabaseMetaData::GetProcedures(const char* catalog, const char* schemaPattern, const char* procedurePattern, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetProcedures, catalog, schemaPattern, procedurePattern);
}
HRESULT GXJDBCDatabaseMetaData::GetProcedureColumns(const char* catalog, const char* schemaPattern, const char* procedurePattern, const char* columnPattern, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetProcedureColumns, catalog, schemaPattern, procedurePattern, columnPattern);
}
HRESULT GXJDBCDatabaseMetaData::GetTables(const char* catalog, const char* schemaPattern, const char* tablePattern, const char* const* types, unsigned long typeCount, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetTables, catalog, schemaPattern, tablePattern, types, typeCount);
}
HRESULT GXJDBCDatabaseMetaData::GetSchemas(IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetSchemas);
}
HRESULT GXJDBCDatabaseMetaData::GetCatalogs(IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetCatalogs);
}
HRESULT GXJDBCDatabaseMetaData::GetTableTypes(IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetTableTypes);
}
HRESULT GXJDBCDatabaseMetaData::GetColumns(const char* catalog, const char* schemaPattern, const char* tablePattern, const char* columnPattern, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetColumns, catalog, schemaPattern, tablePattern, columnPattern);
}
HRESULT GXJDBCDatabaseMetaData::GetColumnPrivileges(const char* catalog, const char* schema, const char* table, const char* columnPattern, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetColumnPrivileges, catalog, schema, table, columnPattern);
}
HRESULT GXJDBCDatabaseMetaData::GetTablePrivileges(const char* catalog, const char* schemaPattern, const char* tablePattern, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetTablePrivileges, catalog, schemaPattern, tablePattern);
}
HRESULT GXJDBCDatabaseMetaData::GetBestRowIdentifier(const char* catalog, const char* schema, const char* table, unsigned long scope, char nullable, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetBestRowIdentifier, catalog, schema, table, scope, nullable);
}
HRESULT GXJDBCDatabaseMetaData::GetVersionColumns(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetVersionColumns, catalog, schema, table);
}
HRESULT GXJDBCDatabaseMetaData::GetPrimaryKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetPrimaryKeys, catalog, schema, table);
}
HRESULT GXJDBCDatabaseMetaData::GetImportedKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetImportedKeys, catalog, schema, table);
}
HRESULT GXJDBCDatabaseMetaData::GetExportedKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetExportedKeys, catalog, schema, table);
}
HRESULT GXJDBCDatabaseMetaData::GetCrossReference(const char* primaryCatalog, const char* primarySchema, const char* primaryTable, const char* foreignCatalog, const char* foreignSchema, const char* foreignTable, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetCrossReference, primaryCatalog, primarySchema, primaryTable, foreignCatalog, foreignSchema, foreignTable);
}
HRESULT GXJDBCDatabaseMetaData::GetTypeInfo(IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetTypeInfo);
}
HRESULT GXJDBCDatabaseMetaData::GetIndexInfo(const char* catalog, const char* schema, const char* table, char unique, char approximate, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetIndexInfo, catalog, schema, table, unique, approximate);
}
GX_MD_VISIBILITY(OwnUpdatesAreVisible)
GX_MD_VISIBILITY(OwnDeletesAreVisible)
GX_MD_VISIBILITY(OwnInsertsAreVisible)
GX_MD_VISIBILITY(OthersUpdatesAreVisible)
GX_MD_VISIBILITY(OthersDeletesAreVisible)
GX_MD_VISIBILITY(OthersInsertsAreVisible)
GX_MD_VISIBILITY(UpdatesAreDetected)
GX_MD_VISIBILITY(DeletesAreDetected)
GX_MD_VISIBILITY(InsertsAreDetected)
HRESULT GXJDBCDatabaseMetaData::SupportsBatchUpdates(char* out) { return Ask(&IGXDBDatabaseMetaData::SupportsBatchUpdates, out); }
HRESULT GXJDBCDatabaseMetaData::GetUDTs(const char* catalog, const char* schemaPattern, const char* typePattern, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetUDTs, catalog, schemaPattern, typePattern);
}
#undef GX_MD_VISIBILITY

GXJDBCResultSetMetaData::GXJDBCResultSetMetaData(IGXData2Module* module, IGXDBConnection* connection,
                                                 IGXDBResultSet* resultSet)
    : m_module(GXPtr<IGXData2Module>::Share(module)),
      m_connection(GXPtr<IGXDBConnection>::Share(connection)),
      m_resultSet(GXPtr<IGXDBResultSet>::Share(resultSet)) {}

HRESULT GXJDBCResultSetMetaData::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDBResultSetMetaData, this}});
}

#define GX_RSMD_NONE(Op, ...) \
  HRESULT GXJDBCResultSetMetaData::Op(__VA_ARGS__) { return GXE_NOTAVAILABLE; }
GX_RSMD_NONE(GetColumnCount, unsigned long*)
GX_RSMD_NONE(IsAutoIncrement, unsigned long, char*)
GX_RSMD_NONE(IsCaseSensitive, unsigned long, char*)
GX_RSMD_NONE(IsSearchable, unsigned long, char*)
GX_RSMD_NONE(IsCurrency, unsigned long, char*)
GX_RSMD_NONE(IsNullable, unsigned long, unsigned long*)
GX_RSMD_NONE(IsSigned, unsigned long, char*)
GX_RSMD_NONE(GetColumnDisplaySize, unsigned long, unsigned long*)
GX_RSMD_NONE(GetColumnLabel, unsigned long, char*, unsigned long)
GX_RSMD_NONE(GetColumnName, unsigned long, char*, unsigned long)
GX_RSMD_NONE(GetSchemaName, unsigned long, char*, unsigned long)
GX_RSMD_NONE(GetPrecision, unsigned long, unsigned long*)
GX_RSMD_NONE(GetScale, unsigned long, unsigned long*)
GX_RSMD_NONE(GetTableName, unsigned long, char*, unsigned long)
GX_RSMD_NONE(GetCatalogName, unsigned long, char*, unsigned long)
GX_RSMD_NONE(GetColumnType, unsigned long, unsigned long*)
GX_RSMD_NONE(GetColumnTypeName, unsigned long, char*, unsigned long)
GX_RSMD_NONE(IsReadOnly, unsigned long, char*)
GX_RSMD_NONE(IsWritable, unsigned long, char*)
GX_RSMD_NONE(IsDefinitelyWritable, unsigned long, char*)
#undef GX_RSMD_NONE
