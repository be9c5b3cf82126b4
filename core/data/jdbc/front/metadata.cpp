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

// A question the driver answers as it stands.
#define GX_MD_ASK(Op, Params, ...) \
  HRESULT GXJDBCDatabaseMetaData::Op Params { return Ask(&IGXDBDatabaseMetaData::Op, __VA_ARGS__); }

#define GX_MD_VISIBILITY(Op)                                             \
  HRESULT GXJDBCDatabaseMetaData::Op(unsigned long type, char* out) {    \
    return Visibility(type, out, &IGXDBDatabaseMetaData::Op);            \
  }

GX_MD_ASK(AllProceduresAreCallable, (char* out), out)
GX_MD_ASK(AllTablesAreSelectable, (char* out), out)
GX_MD_ASK(GetURL, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(GetUserName, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(IsReadOnly, (char* out), out)
GX_MD_ASK(NullsAreSortedHigh, (char* out), out)
GX_MD_ASK(NullsAreSortedLow, (char* out), out)
GX_MD_ASK(NullsAreSortedAtStart, (char* out), out)
GX_MD_ASK(NullsAreSortedAtEnd, (char* out), out)
GX_MD_ASK(GetDatabaseProductName, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(GetDatabaseProductVersion, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(UsesLocalFiles, (char* out), out)
GX_MD_ASK(UsesLocalFilePerTable, (char* out), out)
GX_MD_ASK(SupportsMixedCaseIdentifiers, (char* out), out)
GX_MD_ASK(StoresUpperCaseIdentifiers, (char* out), out)
GX_MD_ASK(StoresLowerCaseIdentifiers, (char* out), out)
GX_MD_ASK(StoresMixedCaseIdentifiers, (char* out), out)
GX_MD_ASK(SupportsMixedCaseQuotedIdentifiers, (char* out), out)
GX_MD_ASK(StoresUpperCaseQuotedIdentifiers, (char* out), out)
GX_MD_ASK(StoresLowerCaseQuotedIdentifiers, (char* out), out)
GX_MD_ASK(StoresMixedCaseQuotedIdentifiers, (char* out), out)
GX_MD_ASK(GetIdentifierQuoteString, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(GetSQLKeywords, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(GetNumericFunctions, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(GetStringFunctions, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(GetSystemFunctions, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(GetTimeDateFunctions, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(GetSearchStringEscape, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(GetExtraNameCharacters, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(SupportsAlterTableWithAddColumn, (char* out), out)
GX_MD_ASK(SupportsAlterTableWithDropColumn, (char* out), out)
GX_MD_ASK(SupportsColumnAliasing, (char* out), out)
GX_MD_ASK(NullPlusNonNullIsNull, (char* out), out)
GX_MD_ASK(SupportsConvert, (unsigned long fromType, unsigned long toType, char* out), fromType, toType, out)
GX_MD_ASK(SupportsTableCorrelationNames, (char* out), out)
GX_MD_ASK(SupportsDifferentTableCorrelationNames, (char* out), out)
GX_MD_ASK(SupportsExpressionsInOrderBy, (char* out), out)
GX_MD_ASK(SupportsOrderByUnrelated, (char* out), out)
GX_MD_ASK(SupportsGroupBy, (char* out), out)
GX_MD_ASK(SupportsGroupByUnrelated, (char* out), out)
GX_MD_ASK(SupportsGroupByBeyondSelect, (char* out), out)
GX_MD_ASK(SupportsLikeEscapeClause, (char* out), out)
GX_MD_ASK(SupportsMultipleResultSets, (char* out), out)
GX_MD_ASK(SupportsMultipleTransactions, (char* out), out)
GX_MD_ASK(SupportsNonNullableColumns, (char* out), out)
GX_MD_ASK(SupportsMinimumSQLGrammar, (char* out), out)
GX_MD_ASK(SupportsCoreSQLGrammar, (char* out), out)
GX_MD_ASK(SupportsExtendedSQLGrammar, (char* out), out)
GX_MD_ASK(SupportsANSI92EntryLevelSQL, (char* out), out)
GX_MD_ASK(SupportsANSI92IntermediateSQL, (char* out), out)
GX_MD_ASK(SupportsANSI92FullSQL, (char* out), out)
GX_MD_ASK(SupportsIntegrityEnhancementFacility, (char* out), out)
GX_MD_ASK(SupportsOuterJoins, (char* out), out)
GX_MD_ASK(SupportsFullOuterJoins, (char* out), out)
GX_MD_ASK(SupportsLimitedOuterJoins, (char* out), out)
GX_MD_ASK(GetSchemaTerm, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(GetProcedureTerm, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(GetCatalogTerm, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(IsCatalogAtStart, (char* out), out)
GX_MD_ASK(GetCatalogSeparator, (char* buffer, unsigned long size), buffer, size)
GX_MD_ASK(SupportsSchemasInDataManipulation, (char* out), out)
GX_MD_ASK(SupportsSchemasInProcedureCalls, (char* out), out)
GX_MD_ASK(SupportsSchemasInTableDefinitions, (char* out), out)
GX_MD_ASK(SupportsSchemasInIndexDefinitions, (char* out), out)
GX_MD_ASK(SupportsSchemasInPrivilegeDefinitions, (char* out), out)
GX_MD_ASK(SupportsCatalogsInDataManipulation, (char* out), out)
GX_MD_ASK(SupportsCatalogsInProcedureCalls, (char* out), out)
GX_MD_ASK(SupportsCatalogsInTableDefinitions, (char* out), out)
GX_MD_ASK(SupportsCatalogsInIndexDefinitions, (char* out), out)
GX_MD_ASK(SupportsCatalogsInPrivilegeDefinitions, (char* out), out)
GX_MD_ASK(SupportsPositionedDelete, (char* out), out)
GX_MD_ASK(SupportsPositionedUpdate, (char* out), out)
GX_MD_ASK(SupportsSelectForUpdate, (char* out), out)
GX_MD_ASK(SupportsStoredProcedures, (char* out), out)
GX_MD_ASK(SupportsSubqueriesInComparisons, (char* out), out)
GX_MD_ASK(SupportsSubqueriesInExists, (char* out), out)
GX_MD_ASK(SupportsSubqueriesInIns, (char* out), out)
GX_MD_ASK(SupportsSubqueriesInQuantifieds, (char* out), out)
GX_MD_ASK(SupportsCorrelatedSubqueries, (char* out), out)
GX_MD_ASK(SupportsUnion, (char* out), out)
GX_MD_ASK(SupportsUnionAll, (char* out), out)
GX_MD_ASK(SupportsOpenCursorsAcrossCommit, (char* out), out)
GX_MD_ASK(SupportsOpenCursorsAcrossRollback, (char* out), out)
GX_MD_ASK(SupportsOpenStatementsAcrossCommit, (char* out), out)
GX_MD_ASK(SupportsOpenStatementsAcrossRollback, (char* out), out)
GX_MD_ASK(GetMaxBinaryLiteralLength, (unsigned long* out), out)
GX_MD_ASK(GetMaxCharLiteralLength, (unsigned long* out), out)
GX_MD_ASK(GetMaxColumnNameLength, (unsigned long* out), out)
GX_MD_ASK(GetMaxColumnsInGroupBy, (unsigned long* out), out)
GX_MD_ASK(GetMaxColumnsInIndex, (unsigned long* out), out)
GX_MD_ASK(GetMaxColumnsInOrderBy, (unsigned long* out), out)
GX_MD_ASK(GetMaxColumnsInSelect, (unsigned long* out), out)
GX_MD_ASK(GetMaxColumnsInTable, (unsigned long* out), out)
GX_MD_ASK(GetMaxConnections, (unsigned long* out), out)
GX_MD_ASK(GetMaxCursorNameLength, (unsigned long* out), out)
GX_MD_ASK(GetMaxIndexLength, (unsigned long* out), out)
GX_MD_ASK(GetMaxSchemaNameLength, (unsigned long* out), out)
GX_MD_ASK(GetMaxProcedureNameLength, (unsigned long* out), out)
GX_MD_ASK(GetMaxCatalogNameLength, (unsigned long* out), out)
GX_MD_ASK(GetMaxRowSize, (unsigned long* out), out)
GX_MD_ASK(DoesMaxRowSizeIncludeBlobs, (char* out), out)
GX_MD_ASK(GetMaxStatementLength, (unsigned long* out), out)
GX_MD_ASK(GetMaxStatements, (unsigned long* out), out)
GX_MD_ASK(GetMaxTableNameLength, (unsigned long* out), out)
GX_MD_ASK(GetMaxTablesInSelect, (unsigned long* out), out)
GX_MD_ASK(GetMaxUserNameLength, (unsigned long* out), out)
GX_MD_ASK(GetDefaultTransactionIsolation, (unsigned long* out), out)
GX_MD_ASK(SupportsTransactions, (char* out), out)
GX_MD_ASK(SupportsTransactionIsolationLevel, (unsigned long level, char* out), level, out)
GX_MD_ASK(SupportsDataDefinitionAndDataManipulationTransactions, (char* out), out)
GX_MD_ASK(SupportsDataManipulationTransactionsOnly, (char* out), out)
GX_MD_ASK(DataDefinitionCausesTransactionCommit, (char* out), out)
GX_MD_ASK(DataDefinitionIgnoredInTransactions, (char* out), out)
HRESULT GXJDBCDatabaseMetaData::GetProcedures(const char* catalog, const char* schemaPattern, const char* procedurePattern, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetProcedures, catalog, schemaPattern, procedurePattern);
}
HRESULT GXJDBCDatabaseMetaData::GetProcedureColumns(const char* catalog, const char* schemaPattern, const char* procedurePattern, const char* columnPattern, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetProcedureColumns, catalog, schemaPattern, procedurePattern,
                 columnPattern);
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
  return Catalog(out, &IGXDBDatabaseMetaData::GetCrossReference, primaryCatalog, primarySchema, primaryTable,
                 foreignCatalog, foreignSchema, foreignTable);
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
GX_MD_ASK(SupportsBatchUpdates, (char* out), out)
HRESULT GXJDBCDatabaseMetaData::GetUDTs(const char* catalog, const char* schemaPattern, const char* typePattern, IGXDBResultSet** out) {
  return Catalog(out, &IGXDBDatabaseMetaData::GetUDTs, catalog, schemaPattern, typePattern);
}
#undef GX_MD_VISIBILITY
#undef GX_MD_ASK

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
