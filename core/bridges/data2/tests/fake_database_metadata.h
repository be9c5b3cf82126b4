// A recording fake of database metadata (IGXDBDatabaseMetaData), made from
// the interface's declarations in order: a flag answers 1, a number 7, a
// text "text" within the size it is given; each operation records its name
// and arguments (texts, numbers, the type list up to its null entry, buffer
// sizes). A catalog query hands out the one result set the fake holds (a
// new reference) when its code is 0; the connection is null.
#pragma once

#include <cstdio>
#include <string>

#include "fake_result_set.h"

namespace jbdata2test {

class FakeDatabaseMetaData final : public IGXDBDatabaseMetaData, public RecordingFake {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXDBDatabaseMetaData) return GXE_CF_NOINTERFACE;
    AddRef();
    *out = static_cast<IGXDBDatabaseMetaData*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }

  HRESULT AllProceduresAreCallable(char* out) override { return *out = 1, Record("AllProceduresAreCallable"); }
  HRESULT AllTablesAreSelectable(char* out) override { return *out = 1, Record("AllTablesAreSelectable"); }
  HRESULT GetURL(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetURL", {N(size)});
  }
  HRESULT GetUserName(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetUserName", {N(size)});
  }
  HRESULT IsReadOnly(char* out) override { return *out = 1, Record("IsReadOnly"); }
  HRESULT NullsAreSortedHigh(char* out) override { return *out = 1, Record("NullsAreSortedHigh"); }
  HRESULT NullsAreSortedLow(char* out) override { return *out = 1, Record("NullsAreSortedLow"); }
  HRESULT NullsAreSortedAtStart(char* out) override { return *out = 1, Record("NullsAreSortedAtStart"); }
  HRESULT NullsAreSortedAtEnd(char* out) override { return *out = 1, Record("NullsAreSortedAtEnd"); }
  HRESULT GetDatabaseProductName(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetDatabaseProductName", {N(size)});
  }
  HRESULT GetDatabaseProductVersion(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetDatabaseProductVersion", {N(size)});
  }
  HRESULT GetDriverName(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetDriverName", {N(size)});
  }
  HRESULT GetDriverVersion(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetDriverVersion", {N(size)});
  }
  HRESULT GetDriverMajorVersion(unsigned long* out) override { return *out = 7, Record("GetDriverMajorVersion"); }
  HRESULT GetDriverMinorVersion(unsigned long* out) override { return *out = 7, Record("GetDriverMinorVersion"); }
  HRESULT UsesLocalFiles(char* out) override { return *out = 1, Record("UsesLocalFiles"); }
  HRESULT UsesLocalFilePerTable(char* out) override { return *out = 1, Record("UsesLocalFilePerTable"); }
  HRESULT SupportsMixedCaseIdentifiers(char* out) override { return *out = 1, Record("SupportsMixedCaseIdentifiers"); }
  HRESULT StoresUpperCaseIdentifiers(char* out) override { return *out = 1, Record("StoresUpperCaseIdentifiers"); }
  HRESULT StoresLowerCaseIdentifiers(char* out) override { return *out = 1, Record("StoresLowerCaseIdentifiers"); }
  HRESULT StoresMixedCaseIdentifiers(char* out) override { return *out = 1, Record("StoresMixedCaseIdentifiers"); }
  HRESULT SupportsMixedCaseQuotedIdentifiers(char* out) override {
    return *out = 1, Record("SupportsMixedCaseQuotedIdentifiers");
  }
  HRESULT StoresUpperCaseQuotedIdentifiers(char* out) override {
    return *out = 1, Record("StoresUpperCaseQuotedIdentifiers");
  }
  HRESULT StoresLowerCaseQuotedIdentifiers(char* out) override {
    return *out = 1, Record("StoresLowerCaseQuotedIdentifiers");
  }
  HRESULT StoresMixedCaseQuotedIdentifiers(char* out) override {
    return *out = 1, Record("StoresMixedCaseQuotedIdentifiers");
  }
  HRESULT GetIdentifierQuoteString(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetIdentifierQuoteString", {N(size)});
  }
  HRESULT GetSQLKeywords(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetSQLKeywords", {N(size)});
  }
  HRESULT GetNumericFunctions(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetNumericFunctions", {N(size)});
  }
  HRESULT GetStringFunctions(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetStringFunctions", {N(size)});
  }
  HRESULT GetSystemFunctions(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetSystemFunctions", {N(size)});
  }
  HRESULT GetTimeDateFunctions(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetTimeDateFunctions", {N(size)});
  }
  HRESULT GetSearchStringEscape(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetSearchStringEscape", {N(size)});
  }
  HRESULT GetExtraNameCharacters(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetExtraNameCharacters", {N(size)});
  }
  HRESULT SupportsAlterTableWithAddColumn(char* out) override {
    return *out = 1, Record("SupportsAlterTableWithAddColumn");
  }
  HRESULT SupportsAlterTableWithDropColumn(char* out) override {
    return *out = 1, Record("SupportsAlterTableWithDropColumn");
  }
  HRESULT SupportsColumnAliasing(char* out) override { return *out = 1, Record("SupportsColumnAliasing"); }
  HRESULT NullPlusNonNullIsNull(char* out) override { return *out = 1, Record("NullPlusNonNullIsNull"); }
  HRESULT SupportsConvert(unsigned long fromType, unsigned long toType, char* out) override {
    return *out = 1, Record("SupportsConvert", {N(fromType), N(toType)});
  }
  HRESULT SupportsTableCorrelationNames(char* out) override {
    return *out = 1, Record("SupportsTableCorrelationNames");
  }
  HRESULT SupportsDifferentTableCorrelationNames(char* out) override {
    return *out = 1, Record("SupportsDifferentTableCorrelationNames");
  }
  HRESULT SupportsExpressionsInOrderBy(char* out) override { return *out = 1, Record("SupportsExpressionsInOrderBy"); }
  HRESULT SupportsOrderByUnrelated(char* out) override { return *out = 1, Record("SupportsOrderByUnrelated"); }
  HRESULT SupportsGroupBy(char* out) override { return *out = 1, Record("SupportsGroupBy"); }
  HRESULT SupportsGroupByUnrelated(char* out) override { return *out = 1, Record("SupportsGroupByUnrelated"); }
  HRESULT SupportsGroupByBeyondSelect(char* out) override { return *out = 1, Record("SupportsGroupByBeyondSelect"); }
  HRESULT SupportsLikeEscapeClause(char* out) override { return *out = 1, Record("SupportsLikeEscapeClause"); }
  HRESULT SupportsMultipleResultSets(char* out) override { return *out = 1, Record("SupportsMultipleResultSets"); }
  HRESULT SupportsMultipleTransactions(char* out) override { return *out = 1, Record("SupportsMultipleTransactions"); }
  HRESULT SupportsNonNullableColumns(char* out) override { return *out = 1, Record("SupportsNonNullableColumns"); }
  HRESULT SupportsMinimumSQLGrammar(char* out) override { return *out = 1, Record("SupportsMinimumSQLGrammar"); }
  HRESULT SupportsCoreSQLGrammar(char* out) override { return *out = 1, Record("SupportsCoreSQLGrammar"); }
  HRESULT SupportsExtendedSQLGrammar(char* out) override { return *out = 1, Record("SupportsExtendedSQLGrammar"); }
  HRESULT SupportsANSI92EntryLevelSQL(char* out) override { return *out = 1, Record("SupportsANSI92EntryLevelSQL"); }
  HRESULT SupportsANSI92IntermediateSQL(char* out) override {
    return *out = 1, Record("SupportsANSI92IntermediateSQL");
  }
  HRESULT SupportsANSI92FullSQL(char* out) override { return *out = 1, Record("SupportsANSI92FullSQL"); }
  HRESULT SupportsIntegrityEnhancementFacility(char* out) override {
    return *out = 1, Record("SupportsIntegrityEnhancementFacility");
  }
  HRESULT SupportsOuterJoins(char* out) override { return *out = 1, Record("SupportsOuterJoins"); }
  HRESULT SupportsFullOuterJoins(char* out) override { return *out = 1, Record("SupportsFullOuterJoins"); }
  HRESULT SupportsLimitedOuterJoins(char* out) override { return *out = 1, Record("SupportsLimitedOuterJoins"); }
  HRESULT GetSchemaTerm(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetSchemaTerm", {N(size)});
  }
  HRESULT GetProcedureTerm(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetProcedureTerm", {N(size)});
  }
  HRESULT GetCatalogTerm(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetCatalogTerm", {N(size)});
  }
  HRESULT IsCatalogAtStart(char* out) override { return *out = 1, Record("IsCatalogAtStart"); }
  HRESULT GetCatalogSeparator(char* buffer, unsigned long size) override {
    return std::snprintf(buffer, size, "%s", "text"), Record("GetCatalogSeparator", {N(size)});
  }
  HRESULT SupportsSchemasInDataManipulation(char* out) override {
    return *out = 1, Record("SupportsSchemasInDataManipulation");
  }
  HRESULT SupportsSchemasInProcedureCalls(char* out) override {
    return *out = 1, Record("SupportsSchemasInProcedureCalls");
  }
  HRESULT SupportsSchemasInTableDefinitions(char* out) override {
    return *out = 1, Record("SupportsSchemasInTableDefinitions");
  }
  HRESULT SupportsSchemasInIndexDefinitions(char* out) override {
    return *out = 1, Record("SupportsSchemasInIndexDefinitions");
  }
  HRESULT SupportsSchemasInPrivilegeDefinitions(char* out) override {
    return *out = 1, Record("SupportsSchemasInPrivilegeDefinitions");
  }
  HRESULT SupportsCatalogsInDataManipulation(char* out) override {
    return *out = 1, Record("SupportsCatalogsInDataManipulation");
  }
  HRESULT SupportsCatalogsInProcedureCalls(char* out) override {
    return *out = 1, Record("SupportsCatalogsInProcedureCalls");
  }
  HRESULT SupportsCatalogsInTableDefinitions(char* out) override {
    return *out = 1, Record("SupportsCatalogsInTableDefinitions");
  }
  HRESULT SupportsCatalogsInIndexDefinitions(char* out) override {
    return *out = 1, Record("SupportsCatalogsInIndexDefinitions");
  }
  HRESULT SupportsCatalogsInPrivilegeDefinitions(char* out) override {
    return *out = 1, Record("SupportsCatalogsInPrivilegeDefinitions");
  }
  HRESULT SupportsPositionedDelete(char* out) override { return *out = 1, Record("SupportsPositionedDelete"); }
  HRESULT SupportsPositionedUpdate(char* out) override { return *out = 1, Record("SupportsPositionedUpdate"); }
  HRESULT SupportsSelectForUpdate(char* out) override { return *out = 1, Record("SupportsSelectForUpdate"); }
  HRESULT SupportsStoredProcedures(char* out) override { return *out = 1, Record("SupportsStoredProcedures"); }
  HRESULT SupportsSubqueriesInComparisons(char* out) override {
    return *out = 1, Record("SupportsSubqueriesInComparisons");
  }
  HRESULT SupportsSubqueriesInExists(char* out) override { return *out = 1, Record("SupportsSubqueriesInExists"); }
  HRESULT SupportsSubqueriesInIns(char* out) override { return *out = 1, Record("SupportsSubqueriesInIns"); }
  HRESULT SupportsSubqueriesInQuantifieds(char* out) override {
    return *out = 1, Record("SupportsSubqueriesInQuantifieds");
  }
  HRESULT SupportsCorrelatedSubqueries(char* out) override { return *out = 1, Record("SupportsCorrelatedSubqueries"); }
  HRESULT SupportsUnion(char* out) override { return *out = 1, Record("SupportsUnion"); }
  HRESULT SupportsUnionAll(char* out) override { return *out = 1, Record("SupportsUnionAll"); }
  HRESULT SupportsOpenCursorsAcrossCommit(char* out) override {
    return *out = 1, Record("SupportsOpenCursorsAcrossCommit");
  }
  HRESULT SupportsOpenCursorsAcrossRollback(char* out) override {
    return *out = 1, Record("SupportsOpenCursorsAcrossRollback");
  }
  HRESULT SupportsOpenStatementsAcrossCommit(char* out) override {
    return *out = 1, Record("SupportsOpenStatementsAcrossCommit");
  }
  HRESULT SupportsOpenStatementsAcrossRollback(char* out) override {
    return *out = 1, Record("SupportsOpenStatementsAcrossRollback");
  }
  HRESULT GetMaxBinaryLiteralLength(unsigned long* out) override {
    return *out = 7, Record("GetMaxBinaryLiteralLength");
  }
  HRESULT GetMaxCharLiteralLength(unsigned long* out) override { return *out = 7, Record("GetMaxCharLiteralLength"); }
  HRESULT GetMaxColumnNameLength(unsigned long* out) override { return *out = 7, Record("GetMaxColumnNameLength"); }
  HRESULT GetMaxColumnsInGroupBy(unsigned long* out) override { return *out = 7, Record("GetMaxColumnsInGroupBy"); }
  HRESULT GetMaxColumnsInIndex(unsigned long* out) override { return *out = 7, Record("GetMaxColumnsInIndex"); }
  HRESULT GetMaxColumnsInOrderBy(unsigned long* out) override { return *out = 7, Record("GetMaxColumnsInOrderBy"); }
  HRESULT GetMaxColumnsInSelect(unsigned long* out) override { return *out = 7, Record("GetMaxColumnsInSelect"); }
  HRESULT GetMaxColumnsInTable(unsigned long* out) override { return *out = 7, Record("GetMaxColumnsInTable"); }
  HRESULT GetMaxConnections(unsigned long* out) override { return *out = 7, Record("GetMaxConnections"); }
  HRESULT GetMaxCursorNameLength(unsigned long* out) override { return *out = 7, Record("GetMaxCursorNameLength"); }
  HRESULT GetMaxIndexLength(unsigned long* out) override { return *out = 7, Record("GetMaxIndexLength"); }
  HRESULT GetMaxSchemaNameLength(unsigned long* out) override { return *out = 7, Record("GetMaxSchemaNameLength"); }
  HRESULT GetMaxProcedureNameLength(unsigned long* out) override {
    return *out = 7, Record("GetMaxProcedureNameLength");
  }
  HRESULT GetMaxCatalogNameLength(unsigned long* out) override { return *out = 7, Record("GetMaxCatalogNameLength"); }
  HRESULT GetMaxRowSize(unsigned long* out) override { return *out = 7, Record("GetMaxRowSize"); }
  HRESULT DoesMaxRowSizeIncludeBlobs(char* out) override { return *out = 1, Record("DoesMaxRowSizeIncludeBlobs"); }
  HRESULT GetMaxStatementLength(unsigned long* out) override { return *out = 7, Record("GetMaxStatementLength"); }
  HRESULT GetMaxStatements(unsigned long* out) override { return *out = 7, Record("GetMaxStatements"); }
  HRESULT GetMaxTableNameLength(unsigned long* out) override { return *out = 7, Record("GetMaxTableNameLength"); }
  HRESULT GetMaxTablesInSelect(unsigned long* out) override { return *out = 7, Record("GetMaxTablesInSelect"); }
  HRESULT GetMaxUserNameLength(unsigned long* out) override { return *out = 7, Record("GetMaxUserNameLength"); }
  HRESULT GetDefaultTransactionIsolation(unsigned long* out) override {
    return *out = 7, Record("GetDefaultTransactionIsolation");
  }
  HRESULT SupportsTransactions(char* out) override { return *out = 1, Record("SupportsTransactions"); }
  HRESULT SupportsTransactionIsolationLevel(unsigned long level, char* out) override {
    return *out = 1, Record("SupportsTransactionIsolationLevel", {N(level)});
  }
  HRESULT
  SupportsDataDefinitionAndDataManipulationTransactions(char* out) override {
    return *out = 1, Record("SupportsDataDefinitionAndDataManipulationTransactions");
  }
  HRESULT SupportsDataManipulationTransactionsOnly(char* out) override {
    return *out = 1, Record("SupportsDataManipulationTransactionsOnly");
  }
  HRESULT DataDefinitionCausesTransactionCommit(char* out) override {
    return *out = 1, Record("DataDefinitionCausesTransactionCommit");
  }
  HRESULT DataDefinitionIgnoredInTransactions(char* out) override {
    return *out = 1, Record("DataDefinitionIgnoredInTransactions");
  }
  HRESULT GetProcedures(const char* catalog, const char* schemaPattern, const char* procedurePattern,
                        IGXDBResultSet** out) override {
    return Give(out, Record("GetProcedures", {S(catalog), S(schemaPattern), S(procedurePattern)}));
  }
  HRESULT GetProcedureColumns(const char* catalog, const char* schemaPattern, const char* procedurePattern,
                              const char* columnPattern, IGXDBResultSet** out) override {
    return Give(out,
                Record("GetProcedureColumns", {S(catalog), S(schemaPattern), S(procedurePattern), S(columnPattern)}));
  }
  HRESULT GetTables(const char* catalog, const char* schemaPattern, const char* tablePattern, const char* const* types,
                    unsigned long typeCount, IGXDBResultSet** out) override {
    return Give(out, Record("GetTables",
                            {S(catalog), S(schemaPattern), S(tablePattern), Join(types, typeCount), N(typeCount)}));
  }
  HRESULT GetSchemas(IGXDBResultSet** out) override { return Give(out, Record("GetSchemas")); }
  HRESULT GetCatalogs(IGXDBResultSet** out) override { return Give(out, Record("GetCatalogs")); }
  HRESULT GetTableTypes(IGXDBResultSet** out) override { return Give(out, Record("GetTableTypes")); }
  HRESULT GetColumns(const char* catalog, const char* schemaPattern, const char* tablePattern,
                     const char* columnPattern, IGXDBResultSet** out) override {
    return Give(out, Record("GetColumns", {S(catalog), S(schemaPattern), S(tablePattern), S(columnPattern)}));
  }
  HRESULT GetColumnPrivileges(const char* catalog, const char* schema, const char* table, const char* columnPattern,
                              IGXDBResultSet** out) override {
    return Give(out, Record("GetColumnPrivileges", {S(catalog), S(schema), S(table), S(columnPattern)}));
  }
  HRESULT GetTablePrivileges(const char* catalog, const char* schemaPattern, const char* tablePattern,
                             IGXDBResultSet** out) override {
    return Give(out, Record("GetTablePrivileges", {S(catalog), S(schemaPattern), S(tablePattern)}));
  }
  HRESULT GetBestRowIdentifier(const char* catalog, const char* schema, const char* table, unsigned long scope,
                               char nullable, IGXDBResultSet** out) override {
    return Give(out, Record("GetBestRowIdentifier", {S(catalog), S(schema), S(table), N(scope), N(nullable)}));
  }
  HRESULT GetVersionColumns(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) override {
    return Give(out, Record("GetVersionColumns", {S(catalog), S(schema), S(table)}));
  }
  HRESULT GetPrimaryKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) override {
    return Give(out, Record("GetPrimaryKeys", {S(catalog), S(schema), S(table)}));
  }
  HRESULT GetImportedKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) override {
    return Give(out, Record("GetImportedKeys", {S(catalog), S(schema), S(table)}));
  }
  HRESULT GetExportedKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) override {
    return Give(out, Record("GetExportedKeys", {S(catalog), S(schema), S(table)}));
  }
  HRESULT GetCrossReference(const char* primaryCatalog, const char* primarySchema, const char* primaryTable,
                            const char* foreignCatalog, const char* foreignSchema, const char* foreignTable,
                            IGXDBResultSet** out) override {
    return Give(out, Record("GetCrossReference", {S(primaryCatalog), S(primarySchema), S(primaryTable),
                                                  S(foreignCatalog), S(foreignSchema), S(foreignTable)}));
  }
  HRESULT GetTypeInfo(IGXDBResultSet** out) override { return Give(out, Record("GetTypeInfo")); }
  HRESULT GetIndexInfo(const char* catalog, const char* schema, const char* table, char unique, char approximate,
                       IGXDBResultSet** out) override {
    return Give(out, Record("GetIndexInfo", {S(catalog), S(schema), S(table), N(unique), N(approximate)}));
  }
  HRESULT SupportsResultSetType(unsigned long type, char* out) override {
    return *out = 1, Record("SupportsResultSetType", {N(type)});
  }
  HRESULT SupportsResultSetConcurrency(unsigned long type, unsigned long concurrency, char* out) override {
    return *out = 1, Record("SupportsResultSetConcurrency", {N(type), N(concurrency)});
  }
  HRESULT OwnUpdatesAreVisible(unsigned long type, char* out) override {
    return *out = 1, Record("OwnUpdatesAreVisible", {N(type)});
  }
  HRESULT OwnDeletesAreVisible(unsigned long type, char* out) override {
    return *out = 1, Record("OwnDeletesAreVisible", {N(type)});
  }
  HRESULT OwnInsertsAreVisible(unsigned long type, char* out) override {
    return *out = 1, Record("OwnInsertsAreVisible", {N(type)});
  }
  HRESULT OthersUpdatesAreVisible(unsigned long type, char* out) override {
    return *out = 1, Record("OthersUpdatesAreVisible", {N(type)});
  }
  HRESULT OthersDeletesAreVisible(unsigned long type, char* out) override {
    return *out = 1, Record("OthersDeletesAreVisible", {N(type)});
  }
  HRESULT OthersInsertsAreVisible(unsigned long type, char* out) override {
    return *out = 1, Record("OthersInsertsAreVisible", {N(type)});
  }
  HRESULT UpdatesAreDetected(unsigned long type, char* out) override {
    return *out = 1, Record("UpdatesAreDetected", {N(type)});
  }
  HRESULT DeletesAreDetected(unsigned long type, char* out) override {
    return *out = 1, Record("DeletesAreDetected", {N(type)});
  }
  HRESULT InsertsAreDetected(unsigned long type, char* out) override {
    return *out = 1, Record("InsertsAreDetected", {N(type)});
  }
  HRESULT SupportsBatchUpdates(char* out) override { return *out = 1, Record("SupportsBatchUpdates"); }
  HRESULT GetUDTs(const char* catalog, const char* schemaPattern, const char* typePattern,
                  IGXDBResultSet** out) override {
    return Give(out, Record("GetUDTs", {S(catalog), S(schemaPattern), S(typePattern)}));
  }
  HRESULT GetConnection(IGXDBConnection** out) override { return *out = nullptr, Record("GetConnection"); }

  std::atomic<long> refs{1};
  FakeResultSet rs;

 private:
  static std::string S(const char* s) { return s ? s : "null"; }
  // The entries up to the list's null entry; the count is recorded beside.
  static std::string Join(const char* const* list, unsigned long) {
    if (!list) return "null";
    std::string out;
    for (; *list; ++list) out += (out.empty() ? "" : ",") + std::string(*list);
    return out;
  }
  HRESULT Give(IGXDBResultSet** out, HRESULT hr) {
    if (hr == GX_OK) {
      rs.AddRef();
      *out = &rs;
    }
    return hr;
  }
};

}  // namespace jbdata2test
