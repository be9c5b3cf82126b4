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
#include "jdbc/front/metadata.h"

namespace jbdata2test {

// Stands in for a driver's metadata so that a test can see which operation was called and with
// what. The bodies follow the class: four macros cover the common shapes, and operations with
// other arguments are written out. Each body fills its answer and ends in Record, whose code
// becomes the result. Catalog queries pass that code through Give, which hands out the shared
// result set only on GX_OK. The fake owns that result set and is not freed by its own reference
// count, so it must outlive the pointers it gives.
class FakeDatabaseMetaData final : public IGXDBDatabaseMetaData, public RecordingFake {
 public:
  // The result is cleared first, so a refused interface leaves the caller with null. All three
  // accepted ids get the same pointer.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXDBDatabaseMetaData) return GXE_CF_NOINTERFACE;
    // The pointer handed out carries a reference of its own, which the caller gives back with
    // Release.
    AddRef();
    *out = static_cast<IGXDBDatabaseMetaData*>(this);
    return GX_OK;
  }
  // The count starts at 1 for the creator, so the first AddRef returns 2.
  unsigned long AddRef() override { return ++refs; }
  // Reaching 0 deletes nothing, so the fake can be a local or a member of a test, and refs can
  // still be read afterwards to check that references balance.
  unsigned long Release() override { return --refs; }

  // Declares the metadata operations in the class; their bodies stand below it. A declared
  // operation with no body fails at link time, and a body that matches no declaration fails to
  // compile.
  GX_DB_METADATA_OVERRIDES

  std::atomic<long> refs{1};
  // Held by value and shared by all catalog queries: two successful queries return the same
  // pointer and add two references to it.
  FakeResultSet rs;

 private:
  // Building a std::string from a null pointer is undefined, so null gets a text of its own. It
  // stays apart from an empty argument, which is recorded as "".
  static std::string S(const char* s) { return s ? s : "null"; }
  // The entries up to the list's null entry; the count is recorded beside.
  static std::string Join(const char* const* list, unsigned long) {
    // No list at all is recorded as "null", while a list holding just the null entry gives "".
    if (!list) return "null";
    std::string out;
    // The comma goes before every entry but the first: {"TABLE", "VIEW", nullptr} gives
    // "TABLE,VIEW". The null entry is what stops the loop, not the count, so a caller must supply
    // it.
    for (; *list; ++list) out += (out.empty() ? "" : ",") + std::string(*list);
    return out;
  }
  // Callers pass Record's result as hr, so the call is already recorded when this body runs. With
  // any code but GX_OK, *out is left as the caller had it and no reference is added.
  HRESULT Give(IGXDBResultSet** out, HRESULT hr) {
    if (hr == GX_OK) {
      // The reference belongs to the receiver, which must Release the result set once for each
      // successful query.
      rs.AddRef();
      *out = &rs;
    }
    return hr;
  }
};

// The answers by shape, one line each: a flag 1, a number 7, a text
// "text" within the size given, a flag of one type; each records its name
// (and the size or type).
#define GX_FAKE_FLAG(Op) \
  inline HRESULT FakeDatabaseMetaData::Op(char* out) { return *out = 1, Record(#Op); }
// The comma operator stores the 7 first and then returns Record's result, so the number is set
// whatever the code is. #Op turns the operation's name into the recorded text, so the two can't
// drift apart.
#define GX_FAKE_NUMBER(Op) \
  inline HRESULT FakeDatabaseMetaData::Op(unsigned long* out) { return *out = 7, Record(#Op); }
// snprintf writes at most size - 1 characters and a zero: size 5 holds "text" whole, size 3 gives
// "te", and size 0 writes nothing. Its return value is dropped, so a cut text doesn't change the
// code; the recorded size shows what the caller offered.
#define GX_FAKE_TEXT(Op)                                                      \
  inline HRESULT FakeDatabaseMetaData::Op(char* buffer, unsigned long size) { \
    return std::snprintf(buffer, size, "%s", "text"), Record(#Op, {N(size)}); \
  }
// The type is only recorded and doesn't affect the answer, which is 1 for every type.
#define GX_FAKE_TYPE_FLAG(Op) \
  inline HRESULT FakeDatabaseMetaData::Op(unsigned long type, char* out) { return *out = 1, Record(#Op, {N(type)}); }

// Each use expands to a complete function, so no semicolon follows. The shape must fit the
// interface: a flag writes through char*, a number through unsigned long*, and the wrong macro
// gives a definition that matches no declaration.
GX_FAKE_FLAG(AllProceduresAreCallable)
GX_FAKE_FLAG(AllTablesAreSelectable)
GX_FAKE_TEXT(GetURL)
GX_FAKE_TEXT(GetUserName)
GX_FAKE_FLAG(IsReadOnly)
GX_FAKE_FLAG(NullsAreSortedHigh)
GX_FAKE_FLAG(NullsAreSortedLow)
GX_FAKE_FLAG(NullsAreSortedAtStart)
GX_FAKE_FLAG(NullsAreSortedAtEnd)
GX_FAKE_TEXT(GetDatabaseProductName)
GX_FAKE_TEXT(GetDatabaseProductVersion)
GX_FAKE_TEXT(GetDriverName)
GX_FAKE_TEXT(GetDriverVersion)
GX_FAKE_NUMBER(GetDriverMajorVersion)
GX_FAKE_NUMBER(GetDriverMinorVersion)
GX_FAKE_FLAG(UsesLocalFiles)
GX_FAKE_FLAG(UsesLocalFilePerTable)
GX_FAKE_FLAG(SupportsMixedCaseIdentifiers)
GX_FAKE_FLAG(StoresUpperCaseIdentifiers)
GX_FAKE_FLAG(StoresLowerCaseIdentifiers)
GX_FAKE_FLAG(StoresMixedCaseIdentifiers)
GX_FAKE_FLAG(SupportsMixedCaseQuotedIdentifiers)
GX_FAKE_FLAG(StoresUpperCaseQuotedIdentifiers)
GX_FAKE_FLAG(StoresLowerCaseQuotedIdentifiers)
GX_FAKE_FLAG(StoresMixedCaseQuotedIdentifiers)
GX_FAKE_TEXT(GetIdentifierQuoteString)
GX_FAKE_TEXT(GetSQLKeywords)
GX_FAKE_TEXT(GetNumericFunctions)
GX_FAKE_TEXT(GetStringFunctions)
GX_FAKE_TEXT(GetSystemFunctions)
GX_FAKE_TEXT(GetTimeDateFunctions)
GX_FAKE_TEXT(GetSearchStringEscape)
GX_FAKE_TEXT(GetExtraNameCharacters)
GX_FAKE_FLAG(SupportsAlterTableWithAddColumn)
GX_FAKE_FLAG(SupportsAlterTableWithDropColumn)
GX_FAKE_FLAG(SupportsColumnAliasing)
GX_FAKE_FLAG(NullPlusNonNullIsNull)
inline HRESULT FakeDatabaseMetaData::SupportsConvert(unsigned long fromType, unsigned long toType, char* out) {
  // Two numbers fit none of the macros. They are recorded source type first, so a caller that
  // swaps them shows up in the record.
  return *out = 1, Record("SupportsConvert", {N(fromType), N(toType)});
}
GX_FAKE_FLAG(SupportsTableCorrelationNames)
GX_FAKE_FLAG(SupportsDifferentTableCorrelationNames)
GX_FAKE_FLAG(SupportsExpressionsInOrderBy)
GX_FAKE_FLAG(SupportsOrderByUnrelated)
GX_FAKE_FLAG(SupportsGroupBy)
GX_FAKE_FLAG(SupportsGroupByUnrelated)
GX_FAKE_FLAG(SupportsGroupByBeyondSelect)
GX_FAKE_FLAG(SupportsLikeEscapeClause)
GX_FAKE_FLAG(SupportsMultipleResultSets)
GX_FAKE_FLAG(SupportsMultipleTransactions)
GX_FAKE_FLAG(SupportsNonNullableColumns)
GX_FAKE_FLAG(SupportsMinimumSQLGrammar)
GX_FAKE_FLAG(SupportsCoreSQLGrammar)
GX_FAKE_FLAG(SupportsExtendedSQLGrammar)
GX_FAKE_FLAG(SupportsANSI92EntryLevelSQL)
GX_FAKE_FLAG(SupportsANSI92IntermediateSQL)
GX_FAKE_FLAG(SupportsANSI92FullSQL)
GX_FAKE_FLAG(SupportsIntegrityEnhancementFacility)
GX_FAKE_FLAG(SupportsOuterJoins)
GX_FAKE_FLAG(SupportsFullOuterJoins)
GX_FAKE_FLAG(SupportsLimitedOuterJoins)
GX_FAKE_TEXT(GetSchemaTerm)
GX_FAKE_TEXT(GetProcedureTerm)
GX_FAKE_TEXT(GetCatalogTerm)
GX_FAKE_FLAG(IsCatalogAtStart)
GX_FAKE_TEXT(GetCatalogSeparator)
GX_FAKE_FLAG(SupportsSchemasInDataManipulation)
GX_FAKE_FLAG(SupportsSchemasInProcedureCalls)
GX_FAKE_FLAG(SupportsSchemasInTableDefinitions)
GX_FAKE_FLAG(SupportsSchemasInIndexDefinitions)
GX_FAKE_FLAG(SupportsSchemasInPrivilegeDefinitions)
GX_FAKE_FLAG(SupportsCatalogsInDataManipulation)
GX_FAKE_FLAG(SupportsCatalogsInProcedureCalls)
GX_FAKE_FLAG(SupportsCatalogsInTableDefinitions)
GX_FAKE_FLAG(SupportsCatalogsInIndexDefinitions)
GX_FAKE_FLAG(SupportsCatalogsInPrivilegeDefinitions)
GX_FAKE_FLAG(SupportsPositionedDelete)
GX_FAKE_FLAG(SupportsPositionedUpdate)
GX_FAKE_FLAG(SupportsSelectForUpdate)
GX_FAKE_FLAG(SupportsStoredProcedures)
GX_FAKE_FLAG(SupportsSubqueriesInComparisons)
GX_FAKE_FLAG(SupportsSubqueriesInExists)
GX_FAKE_FLAG(SupportsSubqueriesInIns)
GX_FAKE_FLAG(SupportsSubqueriesInQuantifieds)
GX_FAKE_FLAG(SupportsCorrelatedSubqueries)
GX_FAKE_FLAG(SupportsUnion)
GX_FAKE_FLAG(SupportsUnionAll)
GX_FAKE_FLAG(SupportsOpenCursorsAcrossCommit)
GX_FAKE_FLAG(SupportsOpenCursorsAcrossRollback)
GX_FAKE_FLAG(SupportsOpenStatementsAcrossCommit)
GX_FAKE_FLAG(SupportsOpenStatementsAcrossRollback)
GX_FAKE_NUMBER(GetMaxBinaryLiteralLength)
GX_FAKE_NUMBER(GetMaxCharLiteralLength)
GX_FAKE_NUMBER(GetMaxColumnNameLength)
GX_FAKE_NUMBER(GetMaxColumnsInGroupBy)
GX_FAKE_NUMBER(GetMaxColumnsInIndex)
GX_FAKE_NUMBER(GetMaxColumnsInOrderBy)
GX_FAKE_NUMBER(GetMaxColumnsInSelect)
GX_FAKE_NUMBER(GetMaxColumnsInTable)
GX_FAKE_NUMBER(GetMaxConnections)
GX_FAKE_NUMBER(GetMaxCursorNameLength)
GX_FAKE_NUMBER(GetMaxIndexLength)
GX_FAKE_NUMBER(GetMaxSchemaNameLength)
GX_FAKE_NUMBER(GetMaxProcedureNameLength)
GX_FAKE_NUMBER(GetMaxCatalogNameLength)
GX_FAKE_NUMBER(GetMaxRowSize)
GX_FAKE_FLAG(DoesMaxRowSizeIncludeBlobs)
GX_FAKE_NUMBER(GetMaxStatementLength)
GX_FAKE_NUMBER(GetMaxStatements)
GX_FAKE_NUMBER(GetMaxTableNameLength)
GX_FAKE_NUMBER(GetMaxTablesInSelect)
GX_FAKE_NUMBER(GetMaxUserNameLength)
GX_FAKE_NUMBER(GetDefaultTransactionIsolation)
GX_FAKE_FLAG(SupportsTransactions)
inline HRESULT FakeDatabaseMetaData::SupportsTransactionIsolationLevel(unsigned long level, char* out) {
  // Works as GX_FAKE_TYPE_FLAG does, with an isolation level as the number: any level is answered
  // with 1 and recorded.
  return *out = 1, Record("SupportsTransactionIsolationLevel", {N(level)});
}
GX_FAKE_FLAG(SupportsDataDefinitionAndDataManipulationTransactions)
GX_FAKE_FLAG(SupportsDataManipulationTransactionsOnly)
GX_FAKE_FLAG(DataDefinitionCausesTransactionCommit)
GX_FAKE_FLAG(DataDefinitionIgnoredInTransactions)
inline HRESULT FakeDatabaseMetaData::GetProcedures(const char* catalog, const char* schemaPattern,
                                                   const char* procedurePattern, IGXDBResultSet** out) {
  // The first of the catalog queries. Record is evaluated as an argument, before Give runs, so a
  // query that is made to fail still leaves its name and arguments behind. Texts are recorded in
  // parameter order and the out pointer is left out.
  return Give(out, Record("GetProcedures", {S(catalog), S(schemaPattern), S(procedurePattern)}));
}
inline HRESULT FakeDatabaseMetaData::GetProcedureColumns(const char* catalog, const char* schemaPattern,
                                                         const char* procedurePattern, const char* columnPattern,
                                                         IGXDBResultSet** out) {
  // The column pattern comes last, so a null there is recorded as a fourth entry "null" rather
  // than shortening the list.
  return Give(out,
              Record("GetProcedureColumns", {S(catalog), S(schemaPattern), S(procedurePattern), S(columnPattern)}));
}
inline HRESULT FakeDatabaseMetaData::GetTables(const char* catalog, const char* schemaPattern, const char* tablePattern,
                                               const char* const* types, unsigned long typeCount,
                                               IGXDBResultSet** out) {
  // The list becomes a single entry and the count follows as passed: {"TABLE", "VIEW", nullptr}
  // with count 2 records "TABLE,VIEW" and then the 2. Since Join ignores the count, a count that
  // disagrees with the list can be seen in the record.
  return Give(
      out, Record("GetTables", {S(catalog), S(schemaPattern), S(tablePattern), Join(types, typeCount), N(typeCount)}));
}
// With no arguments to record, the name alone tells this query from the other two like it, as all
// three hand out the same result set.
inline HRESULT FakeDatabaseMetaData::GetSchemas(IGXDBResultSet** out) { return Give(out, Record("GetSchemas")); }
inline HRESULT FakeDatabaseMetaData::GetCatalogs(IGXDBResultSet** out) { return Give(out, Record("GetCatalogs")); }
inline HRESULT FakeDatabaseMetaData::GetTableTypes(IGXDBResultSet** out) { return Give(out, Record("GetTableTypes")); }
inline HRESULT FakeDatabaseMetaData::GetColumns(const char* catalog, const char* schemaPattern,
                                                const char* tablePattern, const char* columnPattern,
                                                IGXDBResultSet** out) {
  // Patterns are recorded as given and nothing is matched against them, so the result set doesn't
  // depend on them.
  return Give(out, Record("GetColumns", {S(catalog), S(schemaPattern), S(tablePattern), S(columnPattern)}));
}
inline HRESULT FakeDatabaseMetaData::GetColumnPrivileges(const char* catalog, const char* schema, const char* table,
                                                         const char* columnPattern, IGXDBResultSet** out) {
  // Only the column is a pattern here; schema and table are plain names. The record treats both
  // kinds alike.
  return Give(out, Record("GetColumnPrivileges", {S(catalog), S(schema), S(table), S(columnPattern)}));
}
inline HRESULT FakeDatabaseMetaData::GetTablePrivileges(const char* catalog, const char* schemaPattern,
                                                        const char* tablePattern, IGXDBResultSet** out) {
  return Give(out, Record("GetTablePrivileges", {S(catalog), S(schemaPattern), S(tablePattern)}));
}
inline HRESULT FakeDatabaseMetaData::GetBestRowIdentifier(const char* catalog, const char* schema, const char* table,
                                                          unsigned long scope, char nullable, IGXDBResultSet** out) {
  // Scope and nullable are numbers and go through N, not S. The nullable flag is a char, but it is
  // recorded beside the scope as a number is.
  return Give(out, Record("GetBestRowIdentifier", {S(catalog), S(schema), S(table), N(scope), N(nullable)}));
}
inline HRESULT FakeDatabaseMetaData::GetVersionColumns(const char* catalog, const char* schema, const char* table,
                                                       IGXDBResultSet** out) {
  return Give(out, Record("GetVersionColumns", {S(catalog), S(schema), S(table)}));
}
inline HRESULT FakeDatabaseMetaData::GetPrimaryKeys(const char* catalog, const char* schema, const char* table,
                                                    IGXDBResultSet** out) {
  return Give(out, Record("GetPrimaryKeys", {S(catalog), S(schema), S(table)}));
}
inline HRESULT FakeDatabaseMetaData::GetImportedKeys(const char* catalog, const char* schema, const char* table,
                                                     IGXDBResultSet** out) {
  // Takes the same three texts as the primary, exported and version column queries, so a call sent
  // to the wrong one shows only in the recorded name.
  return Give(out, Record("GetImportedKeys", {S(catalog), S(schema), S(table)}));
}
inline HRESULT FakeDatabaseMetaData::GetExportedKeys(const char* catalog, const char* schema, const char* table,
                                                     IGXDBResultSet** out) {
  return Give(out, Record("GetExportedKeys", {S(catalog), S(schema), S(table)}));
}
inline HRESULT FakeDatabaseMetaData::GetCrossReference(const char* primaryCatalog, const char* primarySchema,
                                                       const char* primaryTable, const char* foreignCatalog,
                                                       const char* foreignSchema, const char* foreignTable,
                                                       IGXDBResultSet** out) {
  // The three primary names come before the three foreign ones. Giving each of the six a different
  // text in a test makes a swapped pair visible; a null in one place is recorded as "null" and
  // keeps the others in position.
  return Give(out, Record("GetCrossReference", {S(primaryCatalog), S(primarySchema), S(primaryTable), S(foreignCatalog),
                                                S(foreignSchema), S(foreignTable)}));
}
inline HRESULT FakeDatabaseMetaData::GetTypeInfo(IGXDBResultSet** out) { return Give(out, Record("GetTypeInfo")); }
inline HRESULT FakeDatabaseMetaData::GetIndexInfo(const char* catalog, const char* schema, const char* table,
                                                  char unique, char approximate, IGXDBResultSet** out) {
  // Both flags are chars recorded in order, unique before approximate. Passing different values
  // for them, such as 1 and 0, shows whether a caller keeps that order.
  return Give(out, Record("GetIndexInfo", {S(catalog), S(schema), S(table), N(unique), N(approximate)}));
}
GX_FAKE_TYPE_FLAG(SupportsResultSetType)
inline HRESULT FakeDatabaseMetaData::SupportsResultSetConcurrency(unsigned long type, unsigned long concurrency,
                                                                  char* out) {
  // Type comes before concurrency in the record, and every pair of them is answered with 1.
  return *out = 1, Record("SupportsResultSetConcurrency", {N(type), N(concurrency)});
}
// This and the eight type flags after it have the same argument and answer, so the recorded name
// is what proves that a call reached the right one.
GX_FAKE_TYPE_FLAG(OwnUpdatesAreVisible)
GX_FAKE_TYPE_FLAG(OwnDeletesAreVisible)
GX_FAKE_TYPE_FLAG(OwnInsertsAreVisible)
GX_FAKE_TYPE_FLAG(OthersUpdatesAreVisible)
GX_FAKE_TYPE_FLAG(OthersDeletesAreVisible)
GX_FAKE_TYPE_FLAG(OthersInsertsAreVisible)
GX_FAKE_TYPE_FLAG(UpdatesAreDetected)
GX_FAKE_TYPE_FLAG(DeletesAreDetected)
GX_FAKE_TYPE_FLAG(InsertsAreDetected)
GX_FAKE_FLAG(SupportsBatchUpdates)
inline HRESULT FakeDatabaseMetaData::GetUDTs(const char* catalog, const char* schemaPattern, const char* typePattern,
                                             IGXDBResultSet** out) {
  // Unlike GetTables, this query has no list of types, just the three texts.
  return Give(out, Record("GetUDTs", {S(catalog), S(schemaPattern), S(typePattern)}));
}
inline HRESULT FakeDatabaseMetaData::GetConnection(IGXDBConnection** out) {
  // Doesn't go through Give, as the fake holds no connection. The null is stored whatever code
  // Record returns, so a caller can get GX_OK together with a null pointer and has no reference to
  // release.
  return *out = nullptr, Record("GetConnection");
}

#undef GX_FAKE_FLAG
#undef GX_FAKE_NUMBER
#undef GX_FAKE_TEXT
#undef GX_FAKE_TYPE_FLAG

}  // namespace jbdata2test
