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

HRESULT GXJDBCDatabaseMetaData::AllProceduresAreCallable(char* out) { return m_driver ? m_driver->AllProceduresAreCallable(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::AllTablesAreSelectable(char* out) { return m_driver ? m_driver->AllTablesAreSelectable(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetURL(char* buffer, unsigned long size) { return m_driver ? m_driver->GetURL(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetUserName(char* buffer, unsigned long size) { return m_driver ? m_driver->GetUserName(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::IsReadOnly(char* out) { return m_driver ? m_driver->IsReadOnly(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::NullsAreSortedHigh(char* out) { return m_driver ? m_driver->NullsAreSortedHigh(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::NullsAreSortedLow(char* out) { return m_driver ? m_driver->NullsAreSortedLow(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::NullsAreSortedAtStart(char* out) { return m_driver ? m_driver->NullsAreSortedAtStart(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::NullsAreSortedAtEnd(char* out) { return m_driver ? m_driver->NullsAreSortedAtEnd(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetDatabaseProductName(char* buffer, unsigned long size) { return m_driver ? m_driver->GetDatabaseProductName(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetDatabaseProductVersion(char* buffer, unsigned long size) { return m_driver ? m_driver->GetDatabaseProductVersion(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::UsesLocalFiles(char* out) { return m_driver ? m_driver->UsesLocalFiles(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::UsesLocalFilePerTable(char* out) { return m_driver ? m_driver->UsesLocalFilePerTable(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsMixedCaseIdentifiers(char* out) { return m_driver ? m_driver->SupportsMixedCaseIdentifiers(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::StoresUpperCaseIdentifiers(char* out) { return m_driver ? m_driver->StoresUpperCaseIdentifiers(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::StoresLowerCaseIdentifiers(char* out) { return m_driver ? m_driver->StoresLowerCaseIdentifiers(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::StoresMixedCaseIdentifiers(char* out) { return m_driver ? m_driver->StoresMixedCaseIdentifiers(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsMixedCaseQuotedIdentifiers(char* out) { return m_driver ? m_driver->SupportsMixedCaseQuotedIdentifiers(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::StoresUpperCaseQuotedIdentifiers(char* out) { return m_driver ? m_driver->StoresUpperCaseQuotedIdentifiers(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::StoresLowerCaseQuotedIdentifiers(char* out) { return m_driver ? m_driver->StoresLowerCaseQuotedIdentifiers(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::StoresMixedCaseQuotedIdentifiers(char* out) { return m_driver ? m_driver->StoresMixedCaseQuotedIdentifiers(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetIdentifierQuoteString(char* buffer, unsigned long size) { return m_driver ? m_driver->GetIdentifierQuoteString(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetSQLKeywords(char* buffer, unsigned long size) { return m_driver ? m_driver->GetSQLKeywords(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetNumericFunctions(char* buffer, unsigned long size) { return m_driver ? m_driver->GetNumericFunctions(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetStringFunctions(char* buffer, unsigned long size) { return m_driver ? m_driver->GetStringFunctions(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetSystemFunctions(char* buffer, unsigned long size) { return m_driver ? m_driver->GetSystemFunctions(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetTimeDateFunctions(char* buffer, unsigned long size) { return m_driver ? m_driver->GetTimeDateFunctions(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetSearchStringEscape(char* buffer, unsigned long size) { return m_driver ? m_driver->GetSearchStringEscape(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetExtraNameCharacters(char* buffer, unsigned long size) { return m_driver ? m_driver->GetExtraNameCharacters(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsAlterTableWithAddColumn(char* out) { return m_driver ? m_driver->SupportsAlterTableWithAddColumn(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsAlterTableWithDropColumn(char* out) { return m_driver ? m_driver->SupportsAlterTableWithDropColumn(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsColumnAliasing(char* out) { return m_driver ? m_driver->SupportsColumnAliasing(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::NullPlusNonNullIsNull(char* out) { return m_driver ? m_driver->NullPlusNonNullIsNull(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsConvert(unsigned long fromType, unsigned long toType, char* out) { return m_driver ? m_driver->SupportsConvert(fromType, toType, out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsTableCorrelationNames(char* out) { return m_driver ? m_driver->SupportsTableCorrelationNames(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsDifferentTableCorrelationNames(char* out) { return m_driver ? m_driver->SupportsDifferentTableCorrelationNames(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsExpressionsInOrderBy(char* out) { return m_driver ? m_driver->SupportsExpressionsInOrderBy(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsOrderByUnrelated(char* out) { return m_driver ? m_driver->SupportsOrderByUnrelated(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsGroupBy(char* out) { return m_driver ? m_driver->SupportsGroupBy(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsGroupByUnrelated(char* out) { return m_driver ? m_driver->SupportsGroupByUnrelated(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsGroupByBeyondSelect(char* out) { return m_driver ? m_driver->SupportsGroupByBeyondSelect(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsLikeEscapeClause(char* out) { return m_driver ? m_driver->SupportsLikeEscapeClause(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsMultipleResultSets(char* out) { return m_driver ? m_driver->SupportsMultipleResultSets(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsMultipleTransactions(char* out) { return m_driver ? m_driver->SupportsMultipleTransactions(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsNonNullableColumns(char* out) { return m_driver ? m_driver->SupportsNonNullableColumns(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsMinimumSQLGrammar(char* out) { return m_driver ? m_driver->SupportsMinimumSQLGrammar(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsCoreSQLGrammar(char* out) { return m_driver ? m_driver->SupportsCoreSQLGrammar(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsExtendedSQLGrammar(char* out) { return m_driver ? m_driver->SupportsExtendedSQLGrammar(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsANSI92EntryLevelSQL(char* out) { return m_driver ? m_driver->SupportsANSI92EntryLevelSQL(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsANSI92IntermediateSQL(char* out) { return m_driver ? m_driver->SupportsANSI92IntermediateSQL(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsANSI92FullSQL(char* out) { return m_driver ? m_driver->SupportsANSI92FullSQL(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsIntegrityEnhancementFacility(char* out) { return m_driver ? m_driver->SupportsIntegrityEnhancementFacility(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsOuterJoins(char* out) { return m_driver ? m_driver->SupportsOuterJoins(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsFullOuterJoins(char* out) { return m_driver ? m_driver->SupportsFullOuterJoins(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsLimitedOuterJoins(char* out) { return m_driver ? m_driver->SupportsLimitedOuterJoins(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetSchemaTerm(char* buffer, unsigned long size) { return m_driver ? m_driver->GetSchemaTerm(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetProcedureTerm(char* buffer, unsigned long size) { return m_driver ? m_driver->GetProcedureTerm(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetCatalogTerm(char* buffer, unsigned long size) { return m_driver ? m_driver->GetCatalogTerm(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::IsCatalogAtStart(char* out) { return m_driver ? m_driver->IsCatalogAtStart(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetCatalogSeparator(char* buffer, unsigned long size) { return m_driver ? m_driver->GetCatalogSeparator(buffer, size) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsSchemasInDataManipulation(char* out) { return m_driver ? m_driver->SupportsSchemasInDataManipulation(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsSchemasInProcedureCalls(char* out) { return m_driver ? m_driver->SupportsSchemasInProcedureCalls(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsSchemasInTableDefinitions(char* out) { return m_driver ? m_driver->SupportsSchemasInTableDefinitions(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsSchemasInIndexDefinitions(char* out) { return m_driver ? m_driver->SupportsSchemasInIndexDefinitions(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsSchemasInPrivilegeDefinitions(char* out) { return m_driver ? m_driver->SupportsSchemasInPrivilegeDefinitions(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsCatalogsInDataManipulation(char* out) { return m_driver ? m_driver->SupportsCatalogsInDataManipulation(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsCatalogsInProcedureCalls(char* out) { return m_driver ? m_driver->SupportsCatalogsInProcedureCalls(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsCatalogsInTableDefinitions(char* out) { return m_driver ? m_driver->SupportsCatalogsInTableDefinitions(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsCatalogsInIndexDefinitions(char* out) { return m_driver ? m_driver->SupportsCatalogsInIndexDefinitions(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsCatalogsInPrivilegeDefinitions(char* out) { return m_driver ? m_driver->SupportsCatalogsInPrivilegeDefinitions(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsPositionedDelete(char* out) { return m_driver ? m_driver->SupportsPositionedDelete(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsPositionedUpdate(char* out) { return m_driver ? m_driver->SupportsPositionedUpdate(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsSelectForUpdate(char* out) { return m_driver ? m_driver->SupportsSelectForUpdate(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsStoredProcedures(char* out) { return m_driver ? m_driver->SupportsStoredProcedures(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsSubqueriesInComparisons(char* out) { return m_driver ? m_driver->SupportsSubqueriesInComparisons(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsSubqueriesInExists(char* out) { return m_driver ? m_driver->SupportsSubqueriesInExists(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsSubqueriesInIns(char* out) { return m_driver ? m_driver->SupportsSubqueriesInIns(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsSubqueriesInQuantifieds(char* out) { return m_driver ? m_driver->SupportsSubqueriesInQuantifieds(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsCorrelatedSubqueries(char* out) { return m_driver ? m_driver->SupportsCorrelatedSubqueries(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsUnion(char* out) { return m_driver ? m_driver->SupportsUnion(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsUnionAll(char* out) { return m_driver ? m_driver->SupportsUnionAll(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsOpenCursorsAcrossCommit(char* out) { return m_driver ? m_driver->SupportsOpenCursorsAcrossCommit(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsOpenCursorsAcrossRollback(char* out) { return m_driver ? m_driver->SupportsOpenCursorsAcrossRollback(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsOpenStatementsAcrossCommit(char* out) { return m_driver ? m_driver->SupportsOpenStatementsAcrossCommit(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsOpenStatementsAcrossRollback(char* out) { return m_driver ? m_driver->SupportsOpenStatementsAcrossRollback(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxBinaryLiteralLength(unsigned long* out) { return m_driver ? m_driver->GetMaxBinaryLiteralLength(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxCharLiteralLength(unsigned long* out) { return m_driver ? m_driver->GetMaxCharLiteralLength(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxColumnNameLength(unsigned long* out) { return m_driver ? m_driver->GetMaxColumnNameLength(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxColumnsInGroupBy(unsigned long* out) { return m_driver ? m_driver->GetMaxColumnsInGroupBy(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxColumnsInIndex(unsigned long* out) { return m_driver ? m_driver->GetMaxColumnsInIndex(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxColumnsInOrderBy(unsigned long* out) { return m_driver ? m_driver->GetMaxColumnsInOrderBy(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxColumnsInSelect(unsigned long* out) { return m_driver ? m_driver->GetMaxColumnsInSelect(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxColumnsInTable(unsigned long* out) { return m_driver ? m_driver->GetMaxColumnsInTable(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxConnections(unsigned long* out) { return m_driver ? m_driver->GetMaxConnections(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxCursorNameLength(unsigned long* out) { return m_driver ? m_driver->GetMaxCursorNameLength(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxIndexLength(unsigned long* out) { return m_driver ? m_driver->GetMaxIndexLength(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxSchemaNameLength(unsigned long* out) { return m_driver ? m_driver->GetMaxSchemaNameLength(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxProcedureNameLength(unsigned long* out) { return m_driver ? m_driver->GetMaxProcedureNameLength(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxCatalogNameLength(unsigned long* out) { return m_driver ? m_driver->GetMaxCatalogNameLength(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxRowSize(unsigned long* out) { return m_driver ? m_driver->GetMaxRowSize(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::DoesMaxRowSizeIncludeBlobs(char* out) { return m_driver ? m_driver->DoesMaxRowSizeIncludeBlobs(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxStatementLength(unsigned long* out) { return m_driver ? m_driver->GetMaxStatementLength(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxStatements(unsigned long* out) { return m_driver ? m_driver->GetMaxStatements(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxTableNameLength(unsigned long* out) { return m_driver ? m_driver->GetMaxTableNameLength(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxTablesInSelect(unsigned long* out) { return m_driver ? m_driver->GetMaxTablesInSelect(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetMaxUserNameLength(unsigned long* out) { return m_driver ? m_driver->GetMaxUserNameLength(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetDefaultTransactionIsolation(unsigned long* out) { return m_driver ? m_driver->GetDefaultTransactionIsolation(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsTransactions(char* out) { return m_driver ? m_driver->SupportsTransactions(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsTransactionIsolationLevel(unsigned long level, char* out) { return m_driver ? m_driver->SupportsTransactionIsolationLevel(level, out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsDataDefinitionAndDataManipulationTransactions(char* out) { return m_driver ? m_driver->SupportsDataDefinitionAndDataManipulationTransactions(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::SupportsDataManipulationTransactionsOnly(char* out) { return m_driver ? m_driver->SupportsDataManipulationTransactionsOnly(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::DataDefinitionCausesTransactionCommit(char* out) { return m_driver ? m_driver->DataDefinitionCausesTransactionCommit(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::DataDefinitionIgnoredInTransactions(char* out) { return m_driver ? m_driver->DataDefinitionIgnoredInTransactions(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetProcedures(const char* catalog, const char* schemaPattern, const char* procedurePattern, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetProcedures(catalog, schemaPattern, procedurePattern, &rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetProcedureColumns(const char* catalog, const char* schemaPattern, const char* procedurePattern, const char* columnPattern, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetProcedureColumns(catalog, schemaPattern, procedurePattern, columnPattern, &rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetTables(const char* catalog, const char* schemaPattern, const char* tablePattern, const char* const* types, unsigned long typeCount, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetTables(catalog, schemaPattern, tablePattern, types, typeCount, &rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetSchemas(IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetSchemas(&rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetCatalogs(IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetCatalogs(&rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetTableTypes(IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetTableTypes(&rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetColumns(const char* catalog, const char* schemaPattern, const char* tablePattern, const char* columnPattern, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetColumns(catalog, schemaPattern, tablePattern, columnPattern, &rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetColumnPrivileges(const char* catalog, const char* schema, const char* table, const char* columnPattern, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetColumnPrivileges(catalog, schema, table, columnPattern, &rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetTablePrivileges(const char* catalog, const char* schemaPattern, const char* tablePattern, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetTablePrivileges(catalog, schemaPattern, tablePattern, &rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetBestRowIdentifier(const char* catalog, const char* schema, const char* table, unsigned long scope, char nullable, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetBestRowIdentifier(catalog, schema, table, scope, nullable, &rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetVersionColumns(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetVersionColumns(catalog, schema, table, &rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetPrimaryKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetPrimaryKeys(catalog, schema, table, &rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetImportedKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetImportedKeys(catalog, schema, table, &rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetExportedKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetExportedKeys(catalog, schema, table, &rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetCrossReference(const char* primaryCatalog, const char* primarySchema, const char* primaryTable, const char* foreignCatalog, const char* foreignSchema, const char* foreignTable, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetCrossReference(primaryCatalog, primarySchema, primaryTable, foreignCatalog, foreignSchema, foreignTable, &rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetTypeInfo(IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetTypeInfo(&rs);  // before rs is read
  return Wrap(hr, rs, out);
}
HRESULT GXJDBCDatabaseMetaData::GetIndexInfo(const char* catalog, const char* schema, const char* table, char unique, char approximate, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetIndexInfo(catalog, schema, table, unique, approximate, &rs);  // before rs is read
  return Wrap(hr, rs, out);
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
HRESULT GXJDBCDatabaseMetaData::SupportsBatchUpdates(char* out) { return m_driver ? m_driver->SupportsBatchUpdates(out) : GXE_NOTAVAILABLE; }
HRESULT GXJDBCDatabaseMetaData::GetUDTs(const char* catalog, const char* schemaPattern, const char* typePattern, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_driver->GetUDTs(catalog, schemaPattern, typePattern, &rs);  // before rs is read
  return Wrap(hr, rs, out);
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
