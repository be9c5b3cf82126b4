/*
 * Answers database and column metadata questions with canned values for tests. A database question
 * enters through a macro-made method and goes to one of four helpers, which note it in the shared
 * activity, ask the activity whether it must fail, and then fill the output. Catalogue questions
 * hand back a result set that holds the same activity, so its later fetches are counted there too.
 * The column metadata takes a shorter path: it reads a shared table directly, records nothing and
 * cannot be failed by script. The activity's mutex guards the call list and the table lookup, and
 * is let go before a failure is looked up or a result set is built.
 */
#include "fake_metadata.h"

#include <cstring>
#include <new>

#include "fake_result_set.h"

namespace {

// Copies as much of the text as fits and ends it with a zero byte. A cut is not reported: "fake
// GetURL" into a buffer of 5 gives "fake" and GX_OK, and a buffer of 1 gives an empty string.
HRESULT CopyText(const std::string& text, char* buffer, unsigned long size) {
  // A size of zero has to be refused before the next line, where size - 1 would wrap round to a
  // huge number and the copy would run past the buffer.
  if (!buffer || !size) return GXE_POINTER;
  // One byte is kept back for the terminator, so with size 5 no more than 4 characters are copied.
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return GX_OK;
}

}  // namespace

// The connection is stored without AddRef, so it must stay alive for as long as this object may be
// asked for it. The activity is shared and keeps itself alive.
GXFakeDatabaseMetaData::GXFakeDatabaseMetaData(IGXDBConnection* connection,
                                               std::shared_ptr<GXFakeDriverActivity> activity)
    : m_connection(connection), m_activity(std::move(activity)) {}

// The three ids lead to this same object. An interface added to the class has to be added to this
// list as well, or callers cannot reach it by query.
HRESULT GXFakeDatabaseMetaData::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDBDatabaseMetaData, this}});
}

// The common first step of the database questions. The name is recorded before the failure is
// looked up, so a question that the script fails still shows in the call list.
HRESULT GXFakeDatabaseMetaData::Called(const char* operation) {
  {
    // The inner block ends the lock before FailureOf is called, so that call runs with the mutex
    // free. Keep it so when adding steps: a std::mutex must not be locked twice by one thread.
    std::lock_guard<std::mutex> hold(m_activity->mutex);
    m_activity->calls.push_back(operation);
  }
  return m_activity->FailureOf(operation);
}

// Recording comes first, then the scripted failure, then the pointer check. A null out is
// therefore still recorded, and a scripted failure wins over GXE_POINTER. On failure the output is
// left as it was.
HRESULT GXFakeDatabaseMetaData::YesNo(const char* operation, char* out) {
  if (HRESULT hr = Called(operation); hr != GX_OK) return hr;
  if (!out) return GXE_POINTER;
  *out = 1;
  return GX_OK;
}

// Same order of steps as YesNo. The fixed 7 goes to limits, version numbers and the isolation
// level alike, so a test can check that it passes through but not that it makes sense.
HRESULT GXFakeDatabaseMetaData::Number(const char* operation, unsigned long* out) {
  if (HRESULT hr = Called(operation); hr != GX_OK) return hr;
  if (!out) return GXE_POINTER;
  *out = 7;
  return GX_OK;
}

// The buffer is checked last, inside CopyText, so a call with a null buffer or a zero size is
// recorded before it is refused.
HRESULT GXFakeDatabaseMetaData::Text(const char* operation, char* buffer, unsigned long size) {
  if (HRESULT hr = Called(operation); hr != GX_OK) return hr;
  // The answer carries the question's own name, which shows a caller that was wired to the wrong
  // method: GetUserName gives "fake GetUserName". A short buffer cuts it without an error.
  return CopyText(std::string("fake ") + operation, buffer, size);
}

// Unlike the other helpers, this one checks the pointer before it records, because it clears the
// output first. A call with a null out leaves no trace in the call list.
HRESULT GXFakeDatabaseMetaData::Catalog(const char* operation, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // The output is already null here, so a caller that releases whatever it got after a scripted
  // failure does not touch a stale pointer.
  if (HRESULT hr = Called(operation); hr != GX_OK) return hr;
  std::shared_ptr<GXFakeTable> table;
  {
    // The lock covers the lookup and the copy of the shared pointer. After that the local share
    // keeps the table alive, even if the script replaces the map entry while the result set is
    // being built.
    std::lock_guard<std::mutex> hold(m_activity->mutex);
    // The key is the prefix plus the method name, so a table for GetTables is stored under
    // "catalog:GetTables". The arguments of the question play no part in the choice.
    auto it = m_activity->tables.find(std::string("catalog:") + operation);
    // Without a scripted table the caller gets a fresh one with columns id, amount and name, and
    // the ids 1 and 2.
    table = it != m_activity->tables.end() ? it->second : GXFakeTable::Numbered(2);
  }
  *out = new (std::nothrow) GXFakeResultSet(table, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, 10, m_activity);
  // The nothrow form of new gives null when the object's memory cannot be had, which is turned
  // into a status here. The output is then null, as after a scripted failure.
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

// The canned answers, by shape: a question is recorded (and fails as the
// activity's failure table says), then a flag answers 1, a number 7, a text
// "fake <question>" and a catalogue its table in the activity or two
// numbered rows.
#define GX_FAKE_ANSWER(Op, Shape, Params, ...) \
  HRESULT GXFakeDatabaseMetaData::Op Params { return Shape(#Op, __VA_ARGS__); }

// The first line below becomes a method that returns YesNo("AllProceduresAreCallable", out). The
// recorded name is the method name spelled out by the preprocessor, so renaming a method also
// changes the name that scripts and tests must use. Parameters without a name are dropped:
// SupportsConvert gives the same answer for whatever pair of types it is asked about, and the pair
// is not recorded. The parentheses round a parameter list keep its commas from splitting the macro
// argument. Answers need not agree: nulls are sorted both high and low.
GX_FAKE_ANSWER(AllProceduresAreCallable, YesNo, (char* out), out)
GX_FAKE_ANSWER(AllTablesAreSelectable, YesNo, (char* out), out)
GX_FAKE_ANSWER(GetURL, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetUserName, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(IsReadOnly, YesNo, (char* out), out)
GX_FAKE_ANSWER(NullsAreSortedHigh, YesNo, (char* out), out)
GX_FAKE_ANSWER(NullsAreSortedLow, YesNo, (char* out), out)
GX_FAKE_ANSWER(NullsAreSortedAtStart, YesNo, (char* out), out)
GX_FAKE_ANSWER(NullsAreSortedAtEnd, YesNo, (char* out), out)
GX_FAKE_ANSWER(GetDatabaseProductName, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetDatabaseProductVersion, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetDriverName, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetDriverVersion, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetDriverMajorVersion, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetDriverMinorVersion, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(UsesLocalFiles, YesNo, (char* out), out)
GX_FAKE_ANSWER(UsesLocalFilePerTable, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsMixedCaseIdentifiers, YesNo, (char* out), out)
GX_FAKE_ANSWER(StoresUpperCaseIdentifiers, YesNo, (char* out), out)
GX_FAKE_ANSWER(StoresLowerCaseIdentifiers, YesNo, (char* out), out)
GX_FAKE_ANSWER(StoresMixedCaseIdentifiers, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsMixedCaseQuotedIdentifiers, YesNo, (char* out), out)
GX_FAKE_ANSWER(StoresUpperCaseQuotedIdentifiers, YesNo, (char* out), out)
GX_FAKE_ANSWER(StoresLowerCaseQuotedIdentifiers, YesNo, (char* out), out)
GX_FAKE_ANSWER(StoresMixedCaseQuotedIdentifiers, YesNo, (char* out), out)
GX_FAKE_ANSWER(GetIdentifierQuoteString, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetSQLKeywords, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetNumericFunctions, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetStringFunctions, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetSystemFunctions, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetTimeDateFunctions, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetSearchStringEscape, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetExtraNameCharacters, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(SupportsAlterTableWithAddColumn, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsAlterTableWithDropColumn, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsColumnAliasing, YesNo, (char* out), out)
GX_FAKE_ANSWER(NullPlusNonNullIsNull, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsConvert, YesNo, (unsigned long, unsigned long, char* out), out)
GX_FAKE_ANSWER(SupportsTableCorrelationNames, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsDifferentTableCorrelationNames, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsExpressionsInOrderBy, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsOrderByUnrelated, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsGroupBy, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsGroupByUnrelated, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsGroupByBeyondSelect, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsLikeEscapeClause, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsMultipleResultSets, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsMultipleTransactions, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsNonNullableColumns, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsMinimumSQLGrammar, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsCoreSQLGrammar, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsExtendedSQLGrammar, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsANSI92EntryLevelSQL, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsANSI92IntermediateSQL, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsANSI92FullSQL, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsIntegrityEnhancementFacility, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsOuterJoins, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsFullOuterJoins, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsLimitedOuterJoins, YesNo, (char* out), out)
GX_FAKE_ANSWER(GetSchemaTerm, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetProcedureTerm, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(GetCatalogTerm, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(IsCatalogAtStart, YesNo, (char* out), out)
GX_FAKE_ANSWER(GetCatalogSeparator, Text, (char* buffer, unsigned long size), buffer, size)
GX_FAKE_ANSWER(SupportsSchemasInDataManipulation, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsSchemasInProcedureCalls, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsSchemasInTableDefinitions, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsSchemasInIndexDefinitions, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsSchemasInPrivilegeDefinitions, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsCatalogsInDataManipulation, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsCatalogsInProcedureCalls, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsCatalogsInTableDefinitions, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsCatalogsInIndexDefinitions, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsCatalogsInPrivilegeDefinitions, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsPositionedDelete, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsPositionedUpdate, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsSelectForUpdate, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsStoredProcedures, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsSubqueriesInComparisons, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsSubqueriesInExists, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsSubqueriesInIns, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsSubqueriesInQuantifieds, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsCorrelatedSubqueries, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsUnion, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsUnionAll, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsOpenCursorsAcrossCommit, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsOpenCursorsAcrossRollback, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsOpenStatementsAcrossCommit, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsOpenStatementsAcrossRollback, YesNo, (char* out), out)
GX_FAKE_ANSWER(GetMaxBinaryLiteralLength, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxCharLiteralLength, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxColumnNameLength, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxColumnsInGroupBy, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxColumnsInIndex, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxColumnsInOrderBy, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxColumnsInSelect, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxColumnsInTable, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxConnections, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxCursorNameLength, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxIndexLength, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxSchemaNameLength, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxProcedureNameLength, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxCatalogNameLength, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxRowSize, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(DoesMaxRowSizeIncludeBlobs, YesNo, (char* out), out)
GX_FAKE_ANSWER(GetMaxStatementLength, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxStatements, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxTableNameLength, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxTablesInSelect, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetMaxUserNameLength, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(GetDefaultTransactionIsolation, Number, (unsigned long* out), out)
GX_FAKE_ANSWER(SupportsTransactions, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsTransactionIsolationLevel, YesNo, (unsigned long, char* out), out)
GX_FAKE_ANSWER(SupportsDataDefinitionAndDataManipulationTransactions, YesNo, (char* out), out)
GX_FAKE_ANSWER(SupportsDataManipulationTransactionsOnly, YesNo, (char* out), out)
GX_FAKE_ANSWER(DataDefinitionCausesTransactionCommit, YesNo, (char* out), out)
GX_FAKE_ANSWER(DataDefinitionIgnoredInTransactions, YesNo, (char* out), out)
GX_FAKE_ANSWER(GetProcedures, Catalog, (const char*, const char*, const char*, IGXDBResultSet** out), out)
GX_FAKE_ANSWER(GetProcedureColumns, Catalog, (const char*, const char*, const char*, const char*, IGXDBResultSet** out),
               out)
GX_FAKE_ANSWER(GetTables, Catalog,
               (const char*, const char*, const char*, const char* const*, unsigned long, IGXDBResultSet** out), out)
GX_FAKE_ANSWER(GetSchemas, Catalog, (IGXDBResultSet * *out), out)
GX_FAKE_ANSWER(GetCatalogs, Catalog, (IGXDBResultSet * *out), out)
GX_FAKE_ANSWER(GetTableTypes, Catalog, (IGXDBResultSet * *out), out)
GX_FAKE_ANSWER(GetColumns, Catalog, (const char*, const char*, const char*, const char*, IGXDBResultSet** out), out)
GX_FAKE_ANSWER(GetColumnPrivileges, Catalog, (const char*, const char*, const char*, const char*, IGXDBResultSet** out),
               out)
GX_FAKE_ANSWER(GetTablePrivileges, Catalog, (const char*, const char*, const char*, IGXDBResultSet** out), out)
GX_FAKE_ANSWER(GetBestRowIdentifier, Catalog,
               (const char*, const char*, const char*, unsigned long, char, IGXDBResultSet** out), out)
GX_FAKE_ANSWER(GetVersionColumns, Catalog, (const char*, const char*, const char*, IGXDBResultSet** out), out)
GX_FAKE_ANSWER(GetPrimaryKeys, Catalog, (const char*, const char*, const char*, IGXDBResultSet** out), out)
GX_FAKE_ANSWER(GetImportedKeys, Catalog, (const char*, const char*, const char*, IGXDBResultSet** out), out)
GX_FAKE_ANSWER(GetExportedKeys, Catalog, (const char*, const char*, const char*, IGXDBResultSet** out), out)
GX_FAKE_ANSWER(GetCrossReference, Catalog,
               (const char*, const char*, const char*, const char*, const char*, const char*, IGXDBResultSet** out),
               out)
GX_FAKE_ANSWER(GetTypeInfo, Catalog, (IGXDBResultSet * *out), out)
GX_FAKE_ANSWER(GetIndexInfo, Catalog, (const char*, const char*, const char*, char, char, IGXDBResultSet** out), out)
GX_FAKE_ANSWER(SupportsResultSetType, YesNo, (unsigned long, char* out), out)
GX_FAKE_ANSWER(SupportsResultSetConcurrency, YesNo, (unsigned long, unsigned long, char* out), out)
GX_FAKE_ANSWER(OwnUpdatesAreVisible, YesNo, (unsigned long, char* out), out)
GX_FAKE_ANSWER(OwnDeletesAreVisible, YesNo, (unsigned long, char* out), out)
GX_FAKE_ANSWER(OwnInsertsAreVisible, YesNo, (unsigned long, char* out), out)
GX_FAKE_ANSWER(OthersUpdatesAreVisible, YesNo, (unsigned long, char* out), out)
GX_FAKE_ANSWER(OthersDeletesAreVisible, YesNo, (unsigned long, char* out), out)
GX_FAKE_ANSWER(OthersInsertsAreVisible, YesNo, (unsigned long, char* out), out)
GX_FAKE_ANSWER(UpdatesAreDetected, YesNo, (unsigned long, char* out), out)
GX_FAKE_ANSWER(DeletesAreDetected, YesNo, (unsigned long, char* out), out)
GX_FAKE_ANSWER(InsertsAreDetected, YesNo, (unsigned long, char* out), out)
GX_FAKE_ANSWER(SupportsBatchUpdates, YesNo, (char* out), out)
GX_FAKE_ANSWER(GetUDTs, Catalog, (const char*, const char*, const char*, IGXDBResultSet** out), out)
#undef GX_FAKE_ANSWER

HRESULT GXFakeDatabaseMetaData::GetConnection(IGXDBConnection** out) {
  // Written by hand because its answer is an interface pointer, but it keeps the order of the
  // helpers: record, scripted failure, pointer check.
  if (HRESULT hr = Called("GetConnection"); hr != GX_OK) return hr;
  if (!out) return GXE_POINTER;
  *out = m_connection;
  // The caller receives a reference of its own and must release it. The count is raised here
  // because the stored pointer owns none. Without a connection the answer is null with GX_OK.
  if (m_connection) m_connection->AddRef();
  return GX_OK;
}

// The count comes from the table's column list, so it can be asked before a row has been fetched.
HRESULT GXFakeResultSetMetaData::GetColumnCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_table->columns.size();
  return GX_OK;
}

HRESULT GXFakeResultSetMetaData::GetColumnName(unsigned long column, char* buffer, unsigned long size) {
  // Columns count from 1, so column 3 reads index 2. Zero must be refused too, since column - 1
  // would wrap. A bad column gives GXE_POINTER, the same code as a bad buffer.
  if (column < 1 || column > m_table->columns.size()) return GXE_POINTER;
  return CopyText(m_table->columns[column - 1].name, buffer, size);
}

// The table keeps no separate labels, so the label is the name, with the same column range and the
// same cutting of long text.
HRESULT GXFakeResultSetMetaData::GetColumnLabel(unsigned long column, char* buffer, unsigned long size) {
  return GetColumnName(column, buffer, size);
}

HRESULT GXFakeResultSetMetaData::GetColumnType(unsigned long column, unsigned long* out) {
  // One test covers both a null output and a column out of range, and it comes before the table is
  // indexed.
  if (!out || column < 1 || column > m_table->columns.size()) return GXE_POINTER;
  // The type follows the column's declared kind, not the values in its rows. A kind without a case
  // here would leave the output unset and still return GX_OK, so a new kind needs its own line.
  switch (m_table->columns[column - 1].kind) {
    case GXFakeColumn::Kind::Int: *out = GX_JDBC_INTEGER; break;
    case GXFakeColumn::Kind::Double: *out = GX_JDBC_DOUBLE; break;
    case GXFakeColumn::Kind::Text: *out = GX_JDBC_VARCHAR; break;
  }
  return GX_OK;
}
