// The virtual tables of the JDBC-style interfaces and of the transaction
// interfaces they call, slot by slot. Callers (the Java bridge, drivers of
// other builds) call these interfaces by slot, so each table here is written
// from the documented slot numbers; the compiler checks that each table is
// complete and in order, and the tests check that the header's declarations
// land in exactly those slots.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "gx/data2.h"
#include "gx/trans.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/common/jdbc_stream.h"
#include "jdbc/common/query_timeout.h"

namespace {

// The slot of a virtual member function, counted from 1 (QueryInterface),
// 0 for a function that is not virtual. Under the Itanium C++ ABI a pointer
// to a virtual member function holds 1 plus the byte offset of its entry in
// the virtual table.
template <auto Member>
std::size_t SlotOf() {
  // Mirrors the two words of a pointer to member function so that its parts can be read. The
  // language offers no portable way to ask for a slot number, so this relies on the platform's
  // ABI.
  struct Rep {
    // For a virtual function this is 1 plus a byte offset into the table. For any other function
    // it is the address of the code.
    std::uintptr_t ptr;
    // The correction applied to the object pointer before a call. It plays no part in the slot
    // number and is present only so that the sizes match.
    std::ptrdiff_t adjust;
  };
  // Stops the build where a member pointer has another size, since the copy below would then read
  // the wrong bytes.
  static_assert(sizeof(Member) == sizeof(Rep), "a member function pointer of the Itanium ABI");
  // A template argument of this kind is a value without an address, so it needs a variable before
  // memcpy can read it.
  auto member = Member;
  Rep rep;
  // Copying the bytes is the defined way to view one type as another; reading through a cast
  // pointer would break the aliasing rules.
  std::memcpy(&rep, &member, sizeof rep);
  // Table offsets are multiples of the pointer size, so the added 1 shows up as the low bit.
  // Without that bit there is no slot to compute, and the 0 returned can match no row, because the
  // rows count from 1.
  if ((rep.ptr & 1) == 0) return 0;
  // Takes the 1 off, divides by the entry size and counts from 1. With 8-byte pointers the fourth
  // entry lies at offset 24, so ptr is 25 and the result is (25 - 1) / 8 + 1 = 4.
  return (rep.ptr - 1) / sizeof(void*) + 1;
}

// One line of a table: the slot written by hand next to a way to find the slot the compiler really
// assigned. The two are kept apart so that the test can compare them.
struct SlotRow {
  std::size_t slot;  // the documented slot
  const char* name;
  // A function pointer and not a finished number. SlotOf copies memory at run time and cannot be
  // evaluated in a constant, whereas its address can, so the tables stay constexpr and usable in
  // static_assert.
  std::size_t (*actual)();
};
// Spells the operation once and derives both the printed name and the member pointer from it, so
// the two cannot disagree. The name must refer to a single function; an overloaded one has to be
// picked with a cast, as is done for SetCode further down.
#define SLOT(Interface, n, op) SlotRow{n, #op, &SlotOf<&Interface::op>}

// A table is complete and in order: its slots run from `first` to `last`.
template <std::size_t N>
constexpr bool Consecutive(const SlotRow (&rows)[N], std::size_t first, std::size_t last) {
  // The row count has to fit the range before positions are compared. For slots 30 to 47 that
  // means 47 - 30 + 1 = 18 rows, so a row left out or added by mistake is caught here.
  if (N != last - first + 1) return false;
  // With the right number of rows and each one holding first + i, there can be no gap, no
  // duplicate and no swapped pair. In the prepared statement table, for instance, the third row
  // must say 32.
  for (std::size_t i = 0; i < N; ++i)
    if (rows[i].slot != first + i) return false;
  return true;
}

// The slot after an interface's last one: where a class deriving from it
// puts its first own virtual function.
template <class Interface>
struct After : Interface {
  // Never called, and no object of this class is ever made, so it does not matter that the
  // interface's own operations stay unimplemented. It takes no parameters, so it does not override
  // the result set's Next(char*) but hides it and receives a slot of its own. An interface
  // operation with exactly this signature would be overridden instead and give a wrong result.
  virtual void Next() {}
};
// Measures where the interface really ends, which the rows alone cannot show. IGXDBStream has six
// slots, so the added function is expected in slot 7; a seventh operation in the header would push
// it to 8.
template <class Interface>
std::size_t SlotAfter() {
  return SlotOf<&After<Interface>::Next>();
}

// Slots 1 to 5 carry the same names as in the transaction manager module's table, and both
// interfaces derive from IGXModule. From slot 6 on they differ: RegisterResource is 8 here and 11
// there, so a slot number is valid only together with its interface.
constexpr SlotRow kData2ModuleSlots[] = {
    SLOT(IGXData2Module, 1, QueryInterface),
    SLOT(IGXData2Module, 2, AddRef),
    SLOT(IGXData2Module, 3, Release),
    SLOT(IGXData2Module, 4, Init),
    SLOT(IGXData2Module, 5, Uninit),
    SLOT(IGXData2Module, 6, CreateConn),
    SLOT(IGXData2Module, 7, CreateJDBCDriver),
    SLOT(IGXData2Module, 8, RegisterResource),
    SLOT(IGXData2Module, 9, CreateGblConn),
    SLOT(IGXData2Module, 10, GetDrivers),
    SLOT(IGXData2Module, 11, GetDataSources),
    SLOT(IGXData2Module, 12, TxnCompletion),
};

// The first three rows recur in all the tables that start at slot 1. They are listed again for
// each interface so that every table can be checked alone, and an operation inserted ahead of
// Connect would show up at once.
constexpr SlotRow kDBDriverSlots[] = {
    SLOT(IGXDBDriver, 1, QueryInterface),
    SLOT(IGXDBDriver, 2, AddRef),
    SLOT(IGXDBDriver, 3, Release),
    SLOT(IGXDBDriver, 4, Connect),
    SLOT(IGXDBDriver, 5, GetPropertyInfo),
    SLOT(IGXDBDriver, 6, GetMajorVersion),
    SLOT(IGXDBDriver, 7, GetMinorVersion),
};

// IncRef, DecRef and GetRef in slots 22 to 24 are separate operations from AddRef and Release in
// slots 2 and 3. A caller working by number must not use one pair for the other.
constexpr SlotRow kDBConnectionSlots[] = {
    SLOT(IGXDBConnection, 1, QueryInterface),
    SLOT(IGXDBConnection, 2, AddRef),
    SLOT(IGXDBConnection, 3, Release),
    SLOT(IGXDBConnection, 4, CreateStatement),
    SLOT(IGXDBConnection, 5, PrepareStatement),
    SLOT(IGXDBConnection, 6, PrepareCall),
    SLOT(IGXDBConnection, 7, NativeSQL),
    SLOT(IGXDBConnection, 8, SetAutoCommit),
    SLOT(IGXDBConnection, 9, GetAutoCommit),
    SLOT(IGXDBConnection, 10, Commit),
    SLOT(IGXDBConnection, 11, Rollback),
    SLOT(IGXDBConnection, 12, Close),
    SLOT(IGXDBConnection, 13, IsClosed),
    SLOT(IGXDBConnection, 14, GetMetaData),
    SLOT(IGXDBConnection, 15, SetReadOnly),
    SLOT(IGXDBConnection, 16, IsReadOnly),
    SLOT(IGXDBConnection, 17, SetCatalog),
    SLOT(IGXDBConnection, 18, GetCatalog),
    SLOT(IGXDBConnection, 19, SetTransactionIsolation),
    SLOT(IGXDBConnection, 20, GetTransactionIsolation),
    SLOT(IGXDBConnection, 21, IsXaConnection),
    SLOT(IGXDBConnection, 22, IncRef),
    SLOT(IGXDBConnection, 23, DecRef),
    SLOT(IGXDBConnection, 24, GetRef),
};

// The prepared and callable statements continue from slot 29, so the length of this table fixes
// where theirs begin. One more operation here would move SetNull from 30 to 31 and
// RegisterOutParameter from 48 to 49, and with them everything that follows.
constexpr SlotRow kDBStatementSlots[] = {
    SLOT(IGXDBStatement, 1, QueryInterface),
    SLOT(IGXDBStatement, 2, AddRef),
    SLOT(IGXDBStatement, 3, Release),
    SLOT(IGXDBStatement, 4, ExecuteQuery),
    SLOT(IGXDBStatement, 5, ExecuteUpdate),
    SLOT(IGXDBStatement, 6, Close),
    SLOT(IGXDBStatement, 7, GetMaxFieldSize),
    SLOT(IGXDBStatement, 8, SetMaxFieldSize),
    SLOT(IGXDBStatement, 9, GetMaxRows),
    SLOT(IGXDBStatement, 10, SetMaxRows),
    SLOT(IGXDBStatement, 11, SetEscapeProcessing),
    SLOT(IGXDBStatement, 12, GetQueryTimeout),
    SLOT(IGXDBStatement, 13, SetQueryTimeout),
    SLOT(IGXDBStatement, 14, Cancel),
    SLOT(IGXDBStatement, 15, ClearWarnings),
    SLOT(IGXDBStatement, 16, SetCursorName),
    SLOT(IGXDBStatement, 17, Execute),
    SLOT(IGXDBStatement, 18, GetResultSet),
    SLOT(IGXDBStatement, 19, GetUpdateCount),
    SLOT(IGXDBStatement, 20, GetMoreResults),
    SLOT(IGXDBStatement, 21, AddBatch),
    SLOT(IGXDBStatement, 22, ClearBatch),
    SLOT(IGXDBStatement, 23, ExecuteBatch),
    SLOT(IGXDBStatement, 24, SetFetchDirection),
    SLOT(IGXDBStatement, 25, GetFetchDirection),
    SLOT(IGXDBStatement, 26, SetFetchSize),
    SLOT(IGXDBStatement, 27, GetFetchSize),
    SLOT(IGXDBStatement, 28, GetResultSetConcurrency),
    SLOT(IGXDBStatement, 29, GetResultSetType),
};

// Lists only what this interface adds. Slots 1 to 29 are inherited and checked through the
// statement table, so the first row is 30. A new operation at the end would in turn shift the
// callable statement's slots.
constexpr SlotRow kDBPreparedStatementSlots[] = {
    SLOT(IGXDBPreparedStatement, 30, SetNull),
    SLOT(IGXDBPreparedStatement, 31, SetBoolean),
    SLOT(IGXDBPreparedStatement, 32, SetByte),
    SLOT(IGXDBPreparedStatement, 33, SetShort),
    SLOT(IGXDBPreparedStatement, 34, SetInt),
    SLOT(IGXDBPreparedStatement, 35, SetLong),
    SLOT(IGXDBPreparedStatement, 36, SetFloat),
    SLOT(IGXDBPreparedStatement, 37, SetDouble),
    SLOT(IGXDBPreparedStatement, 38, SetString),
    SLOT(IGXDBPreparedStatement, 39, SetBytes),
    SLOT(IGXDBPreparedStatement, 40, SetDate),
    SLOT(IGXDBPreparedStatement, 41, SetTime),
    SLOT(IGXDBPreparedStatement, 42, SetTimestamp),
    SLOT(IGXDBPreparedStatement, 43, SetAsciiStream),
    SLOT(IGXDBPreparedStatement, 44, SetBinaryStream),
    SLOT(IGXDBPreparedStatement, 45, ClearParameters),
    SLOT(IGXDBPreparedStatement, 46, GetBlobColumn),
    SLOT(IGXDBPreparedStatement, 47, UpdateBlobPiece),
};

// Continues after the prepared statement's slot 47. The getters are not in the same order as in
// the result set: GetBytes comes before GetDate here, in slots 58 and 59, while the result set has
// GetDate in 15 and GetBytes in 16. Code that works by slot cannot carry offsets over from one to
// the other.
constexpr SlotRow kDBCallableStatementSlots[] = {
    SLOT(IGXDBCallableStatement, 48, RegisterOutParameter),
    SLOT(IGXDBCallableStatement, 49, WasNull),
    SLOT(IGXDBCallableStatement, 50, GetString),
    SLOT(IGXDBCallableStatement, 51, GetBoolean),
    SLOT(IGXDBCallableStatement, 52, GetByte),
    SLOT(IGXDBCallableStatement, 53, GetShort),
    SLOT(IGXDBCallableStatement, 54, GetInt),
    SLOT(IGXDBCallableStatement, 55, GetLong),
    SLOT(IGXDBCallableStatement, 56, GetFloat),
    SLOT(IGXDBCallableStatement, 57, GetDouble),
    SLOT(IGXDBCallableStatement, 58, GetBytes),
    SLOT(IGXDBCallableStatement, 59, GetDate),
    SLOT(IGXDBCallableStatement, 60, GetTime),
    SLOT(IGXDBCallableStatement, 61, GetTimestamp),
};

// Many names recur from the statement interfaces under other numbers. SetFetchDirection is 44 here
// and 24 on a statement, and GetBlobColumn is 68 here and 46 on a prepared statement. The
// interface does not continue another table, so its numbering starts at 1.
constexpr SlotRow kDBResultSetSlots[] = {
    SLOT(IGXDBResultSet, 1, QueryInterface),
    SLOT(IGXDBResultSet, 2, AddRef),
    SLOT(IGXDBResultSet, 3, Release),
    SLOT(IGXDBResultSet, 4, Next),
    SLOT(IGXDBResultSet, 5, Close),
    SLOT(IGXDBResultSet, 6, WasNull),
    SLOT(IGXDBResultSet, 7, GetString),
    SLOT(IGXDBResultSet, 8, GetBoolean),
    SLOT(IGXDBResultSet, 9, GetByte),
    SLOT(IGXDBResultSet, 10, GetShort),
    SLOT(IGXDBResultSet, 11, GetInt),
    SLOT(IGXDBResultSet, 12, GetLong),
    SLOT(IGXDBResultSet, 13, GetFloat),
    SLOT(IGXDBResultSet, 14, GetDouble),
    SLOT(IGXDBResultSet, 15, GetDate),
    SLOT(IGXDBResultSet, 16, GetBytes),
    SLOT(IGXDBResultSet, 17, GetTime),
    SLOT(IGXDBResultSet, 18, GetTimestamp),
    SLOT(IGXDBResultSet, 19, GetAsciiStream),
    SLOT(IGXDBResultSet, 20, GetBinaryStream),
    SLOT(IGXDBResultSet, 21, GetCursorName),
    SLOT(IGXDBResultSet, 22, GetMetaData),
    SLOT(IGXDBResultSet, 23, FindColumn),
    SLOT(IGXDBResultSet, 24, GetNextBuffer),
    SLOT(IGXDBResultSet, 25, GetCurBufferSize),
    SLOT(IGXDBResultSet, 26, IsBeforeFirst),
    SLOT(IGXDBResultSet, 27, IsAfterLast),
    SLOT(IGXDBResultSet, 28, IsFirst),
    SLOT(IGXDBResultSet, 29, IsLast),
    SLOT(IGXDBResultSet, 30, BeforeFirst),
    SLOT(IGXDBResultSet, 31, AfterLast),
    SLOT(IGXDBResultSet, 32, First),
    SLOT(IGXDBResultSet, 33, Last),
    SLOT(IGXDBResultSet, 34, GetRow),
    SLOT(IGXDBResultSet, 35, Absolute),
    SLOT(IGXDBResultSet, 36, Relative),
    SLOT(IGXDBResultSet, 37, Previous),
    SLOT(IGXDBResultSet, 38, GetPageSize),
    SLOT(IGXDBResultSet, 39, FetchData),
    SLOT(IGXDBResultSet, 40, BindBuffer),
    SLOT(IGXDBResultSet, 41, SetBuffer),
    SLOT(IGXDBResultSet, 42, SetRow),
    SLOT(IGXDBResultSet, 43, GetColumnCount),
    SLOT(IGXDBResultSet, 44, SetFetchDirection),
    SLOT(IGXDBResultSet, 45, GetFetchDirection),
    SLOT(IGXDBResultSet, 46, SetFetchSize),
    SLOT(IGXDBResultSet, 47, GetFetchSize),
    SLOT(IGXDBResultSet, 48, GetType),
    SLOT(IGXDBResultSet, 49, GetConcurrency),
    SLOT(IGXDBResultSet, 50, RowUpdated),
    SLOT(IGXDBResultSet, 51, RowInserted),
    SLOT(IGXDBResultSet, 52, RowDeleted),
    SLOT(IGXDBResultSet, 53, UpdateNull),
    SLOT(IGXDBResultSet, 54, UpdateBoolean),
    SLOT(IGXDBResultSet, 55, UpdateByte),
    SLOT(IGXDBResultSet, 56, UpdateShort),
    SLOT(IGXDBResultSet, 57, UpdateInt),
    SLOT(IGXDBResultSet, 58, UpdateLong),
    SLOT(IGXDBResultSet, 59, UpdateFloat),
    SLOT(IGXDBResultSet, 60, UpdateDouble),
    SLOT(IGXDBResultSet, 61, UpdateString),
    SLOT(IGXDBResultSet, 62, UpdateBytes),
    SLOT(IGXDBResultSet, 63, UpdateDate),
    SLOT(IGXDBResultSet, 64, UpdateTime),
    SLOT(IGXDBResultSet, 65, UpdateTimestamp),
    SLOT(IGXDBResultSet, 66, UpdateAsciiStream),
    SLOT(IGXDBResultSet, 67, UpdateBinaryStream),
    SLOT(IGXDBResultSet, 68, GetBlobColumn),
    SLOT(IGXDBResultSet, 69, UpdateBlobPiece),
    SLOT(IGXDBResultSet, 70, InsertRow),
    SLOT(IGXDBResultSet, 71, UpdateRow),
    SLOT(IGXDBResultSet, 72, DeleteRow),
    SLOT(IGXDBResultSet, 73, RefreshRow),
    SLOT(IGXDBResultSet, 74, CancelRowUpdates),
    SLOT(IGXDBResultSet, 75, MoveToInsertRow),
    SLOT(IGXDBResultSet, 76, MoveToCurrentRow),
};

// GetColumnCount is slot 4 here but slot 43 on the result set itself. Many operations share the
// form of a question about one column, so two swapped slots might go unnoticed by a caller; the
// row by row comparison is what would reveal it.
constexpr SlotRow kDBResultSetMetaDataSlots[] = {
    SLOT(IGXDBResultSetMetaData, 1, QueryInterface),
    SLOT(IGXDBResultSetMetaData, 2, AddRef),
    SLOT(IGXDBResultSetMetaData, 3, Release),
    SLOT(IGXDBResultSetMetaData, 4, GetColumnCount),
    SLOT(IGXDBResultSetMetaData, 5, IsAutoIncrement),
    SLOT(IGXDBResultSetMetaData, 6, IsCaseSensitive),
    SLOT(IGXDBResultSetMetaData, 7, IsSearchable),
    SLOT(IGXDBResultSetMetaData, 8, IsCurrency),
    SLOT(IGXDBResultSetMetaData, 9, IsNullable),
    SLOT(IGXDBResultSetMetaData, 10, IsSigned),
    SLOT(IGXDBResultSetMetaData, 11, GetColumnDisplaySize),
    SLOT(IGXDBResultSetMetaData, 12, GetColumnLabel),
    SLOT(IGXDBResultSetMetaData, 13, GetColumnName),
    SLOT(IGXDBResultSetMetaData, 14, GetSchemaName),
    SLOT(IGXDBResultSetMetaData, 15, GetPrecision),
    SLOT(IGXDBResultSetMetaData, 16, GetScale),
    SLOT(IGXDBResultSetMetaData, 17, GetTableName),
    SLOT(IGXDBResultSetMetaData, 18, GetCatalogName),
    SLOT(IGXDBResultSetMetaData, 19, GetColumnType),
    SLOT(IGXDBResultSetMetaData, 20, GetColumnTypeName),
    SLOT(IGXDBResultSetMetaData, 21, IsReadOnly),
    SLOT(IGXDBResultSetMetaData, 22, IsWritable),
    SLOT(IGXDBResultSetMetaData, 23, IsDefinitelyWritable),
};

// The longest table. An operation inserted near the top would displace well over a hundred others,
// and the test would then report each displaced row by name. The first name reported is therefore
// the place to look. IsReadOnly is slot 8 here, 16 on a connection and 21 on result set metadata.
constexpr SlotRow kDBDatabaseMetaDataSlots[] = {
    SLOT(IGXDBDatabaseMetaData, 1, QueryInterface),
    SLOT(IGXDBDatabaseMetaData, 2, AddRef),
    SLOT(IGXDBDatabaseMetaData, 3, Release),
    SLOT(IGXDBDatabaseMetaData, 4, AllProceduresAreCallable),
    SLOT(IGXDBDatabaseMetaData, 5, AllTablesAreSelectable),
    SLOT(IGXDBDatabaseMetaData, 6, GetURL),
    SLOT(IGXDBDatabaseMetaData, 7, GetUserName),
    SLOT(IGXDBDatabaseMetaData, 8, IsReadOnly),
    SLOT(IGXDBDatabaseMetaData, 9, NullsAreSortedHigh),
    SLOT(IGXDBDatabaseMetaData, 10, NullsAreSortedLow),
    SLOT(IGXDBDatabaseMetaData, 11, NullsAreSortedAtStart),
    SLOT(IGXDBDatabaseMetaData, 12, NullsAreSortedAtEnd),
    SLOT(IGXDBDatabaseMetaData, 13, GetDatabaseProductName),
    SLOT(IGXDBDatabaseMetaData, 14, GetDatabaseProductVersion),
    SLOT(IGXDBDatabaseMetaData, 15, GetDriverName),
    SLOT(IGXDBDatabaseMetaData, 16, GetDriverVersion),
    SLOT(IGXDBDatabaseMetaData, 17, GetDriverMajorVersion),
    SLOT(IGXDBDatabaseMetaData, 18, GetDriverMinorVersion),
    SLOT(IGXDBDatabaseMetaData, 19, UsesLocalFiles),
    SLOT(IGXDBDatabaseMetaData, 20, UsesLocalFilePerTable),
    SLOT(IGXDBDatabaseMetaData, 21, SupportsMixedCaseIdentifiers),
    SLOT(IGXDBDatabaseMetaData, 22, StoresUpperCaseIdentifiers),
    SLOT(IGXDBDatabaseMetaData, 23, StoresLowerCaseIdentifiers),
    SLOT(IGXDBDatabaseMetaData, 24, StoresMixedCaseIdentifiers),
    SLOT(IGXDBDatabaseMetaData, 25, SupportsMixedCaseQuotedIdentifiers),
    SLOT(IGXDBDatabaseMetaData, 26, StoresUpperCaseQuotedIdentifiers),
    SLOT(IGXDBDatabaseMetaData, 27, StoresLowerCaseQuotedIdentifiers),
    SLOT(IGXDBDatabaseMetaData, 28, StoresMixedCaseQuotedIdentifiers),
    SLOT(IGXDBDatabaseMetaData, 29, GetIdentifierQuoteString),
    SLOT(IGXDBDatabaseMetaData, 30, GetSQLKeywords),
    SLOT(IGXDBDatabaseMetaData, 31, GetNumericFunctions),
    SLOT(IGXDBDatabaseMetaData, 32, GetStringFunctions),
    SLOT(IGXDBDatabaseMetaData, 33, GetSystemFunctions),
    SLOT(IGXDBDatabaseMetaData, 34, GetTimeDateFunctions),
    SLOT(IGXDBDatabaseMetaData, 35, GetSearchStringEscape),
    SLOT(IGXDBDatabaseMetaData, 36, GetExtraNameCharacters),
    SLOT(IGXDBDatabaseMetaData, 37, SupportsAlterTableWithAddColumn),
    SLOT(IGXDBDatabaseMetaData, 38, SupportsAlterTableWithDropColumn),
    SLOT(IGXDBDatabaseMetaData, 39, SupportsColumnAliasing),
    SLOT(IGXDBDatabaseMetaData, 40, NullPlusNonNullIsNull),
    SLOT(IGXDBDatabaseMetaData, 41, SupportsConvert),
    SLOT(IGXDBDatabaseMetaData, 42, SupportsTableCorrelationNames),
    SLOT(IGXDBDatabaseMetaData, 43, SupportsDifferentTableCorrelationNames),
    SLOT(IGXDBDatabaseMetaData, 44, SupportsExpressionsInOrderBy),
    SLOT(IGXDBDatabaseMetaData, 45, SupportsOrderByUnrelated),
    SLOT(IGXDBDatabaseMetaData, 46, SupportsGroupBy),
    SLOT(IGXDBDatabaseMetaData, 47, SupportsGroupByUnrelated),
    SLOT(IGXDBDatabaseMetaData, 48, SupportsGroupByBeyondSelect),
    SLOT(IGXDBDatabaseMetaData, 49, SupportsLikeEscapeClause),
    SLOT(IGXDBDatabaseMetaData, 50, SupportsMultipleResultSets),
    SLOT(IGXDBDatabaseMetaData, 51, SupportsMultipleTransactions),
    SLOT(IGXDBDatabaseMetaData, 52, SupportsNonNullableColumns),
    SLOT(IGXDBDatabaseMetaData, 53, SupportsMinimumSQLGrammar),
    SLOT(IGXDBDatabaseMetaData, 54, SupportsCoreSQLGrammar),
    SLOT(IGXDBDatabaseMetaData, 55, SupportsExtendedSQLGrammar),
    SLOT(IGXDBDatabaseMetaData, 56, SupportsANSI92EntryLevelSQL),
    SLOT(IGXDBDatabaseMetaData, 57, SupportsANSI92IntermediateSQL),
    SLOT(IGXDBDatabaseMetaData, 58, SupportsANSI92FullSQL),
    SLOT(IGXDBDatabaseMetaData, 59, SupportsIntegrityEnhancementFacility),
    SLOT(IGXDBDatabaseMetaData, 60, SupportsOuterJoins),
    SLOT(IGXDBDatabaseMetaData, 61, SupportsFullOuterJoins),
    SLOT(IGXDBDatabaseMetaData, 62, SupportsLimitedOuterJoins),
    SLOT(IGXDBDatabaseMetaData, 63, GetSchemaTerm),
    SLOT(IGXDBDatabaseMetaData, 64, GetProcedureTerm),
    SLOT(IGXDBDatabaseMetaData, 65, GetCatalogTerm),
    SLOT(IGXDBDatabaseMetaData, 66, IsCatalogAtStart),
    SLOT(IGXDBDatabaseMetaData, 67, GetCatalogSeparator),
    SLOT(IGXDBDatabaseMetaData, 68, SupportsSchemasInDataManipulation),
    SLOT(IGXDBDatabaseMetaData, 69, SupportsSchemasInProcedureCalls),
    SLOT(IGXDBDatabaseMetaData, 70, SupportsSchemasInTableDefinitions),
    SLOT(IGXDBDatabaseMetaData, 71, SupportsSchemasInIndexDefinitions),
    SLOT(IGXDBDatabaseMetaData, 72, SupportsSchemasInPrivilegeDefinitions),
    SLOT(IGXDBDatabaseMetaData, 73, SupportsCatalogsInDataManipulation),
    SLOT(IGXDBDatabaseMetaData, 74, SupportsCatalogsInProcedureCalls),
    SLOT(IGXDBDatabaseMetaData, 75, SupportsCatalogsInTableDefinitions),
    SLOT(IGXDBDatabaseMetaData, 76, SupportsCatalogsInIndexDefinitions),
    SLOT(IGXDBDatabaseMetaData, 77, SupportsCatalogsInPrivilegeDefinitions),
    SLOT(IGXDBDatabaseMetaData, 78, SupportsPositionedDelete),
    SLOT(IGXDBDatabaseMetaData, 79, SupportsPositionedUpdate),
    SLOT(IGXDBDatabaseMetaData, 80, SupportsSelectForUpdate),
    SLOT(IGXDBDatabaseMetaData, 81, SupportsStoredProcedures),
    SLOT(IGXDBDatabaseMetaData, 82, SupportsSubqueriesInComparisons),
    SLOT(IGXDBDatabaseMetaData, 83, SupportsSubqueriesInExists),
    SLOT(IGXDBDatabaseMetaData, 84, SupportsSubqueriesInIns),
    SLOT(IGXDBDatabaseMetaData, 85, SupportsSubqueriesInQuantifieds),
    SLOT(IGXDBDatabaseMetaData, 86, SupportsCorrelatedSubqueries),
    SLOT(IGXDBDatabaseMetaData, 87, SupportsUnion),
    SLOT(IGXDBDatabaseMetaData, 88, SupportsUnionAll),
    SLOT(IGXDBDatabaseMetaData, 89, SupportsOpenCursorsAcrossCommit),
    SLOT(IGXDBDatabaseMetaData, 90, SupportsOpenCursorsAcrossRollback),
    SLOT(IGXDBDatabaseMetaData, 91, SupportsOpenStatementsAcrossCommit),
    SLOT(IGXDBDatabaseMetaData, 92, SupportsOpenStatementsAcrossRollback),
    SLOT(IGXDBDatabaseMetaData, 93, GetMaxBinaryLiteralLength),
    SLOT(IGXDBDatabaseMetaData, 94, GetMaxCharLiteralLength),
    SLOT(IGXDBDatabaseMetaData, 95, GetMaxColumnNameLength),
    SLOT(IGXDBDatabaseMetaData, 96, GetMaxColumnsInGroupBy),
    SLOT(IGXDBDatabaseMetaData, 97, GetMaxColumnsInIndex),
    SLOT(IGXDBDatabaseMetaData, 98, GetMaxColumnsInOrderBy),
    SLOT(IGXDBDatabaseMetaData, 99, GetMaxColumnsInSelect),
    SLOT(IGXDBDatabaseMetaData, 100, GetMaxColumnsInTable),
    SLOT(IGXDBDatabaseMetaData, 101, GetMaxConnections),
    SLOT(IGXDBDatabaseMetaData, 102, GetMaxCursorNameLength),
    SLOT(IGXDBDatabaseMetaData, 103, GetMaxIndexLength),
    SLOT(IGXDBDatabaseMetaData, 104, GetMaxSchemaNameLength),
    SLOT(IGXDBDatabaseMetaData, 105, GetMaxProcedureNameLength),
    SLOT(IGXDBDatabaseMetaData, 106, GetMaxCatalogNameLength),
    SLOT(IGXDBDatabaseMetaData, 107, GetMaxRowSize),
    SLOT(IGXDBDatabaseMetaData, 108, DoesMaxRowSizeIncludeBlobs),
    SLOT(IGXDBDatabaseMetaData, 109, GetMaxStatementLength),
    SLOT(IGXDBDatabaseMetaData, 110, GetMaxStatements),
    SLOT(IGXDBDatabaseMetaData, 111, GetMaxTableNameLength),
    SLOT(IGXDBDatabaseMetaData, 112, GetMaxTablesInSelect),
    SLOT(IGXDBDatabaseMetaData, 113, GetMaxUserNameLength),
    SLOT(IGXDBDatabaseMetaData, 114, GetDefaultTransactionIsolation),
    SLOT(IGXDBDatabaseMetaData, 115, SupportsTransactions),
    SLOT(IGXDBDatabaseMetaData, 116, SupportsTransactionIsolationLevel),
    SLOT(IGXDBDatabaseMetaData, 117, SupportsDataDefinitionAndDataManipulationTransactions),
    SLOT(IGXDBDatabaseMetaData, 118, SupportsDataManipulationTransactionsOnly),
    SLOT(IGXDBDatabaseMetaData, 119, DataDefinitionCausesTransactionCommit),
    SLOT(IGXDBDatabaseMetaData, 120, DataDefinitionIgnoredInTransactions),
    SLOT(IGXDBDatabaseMetaData, 121, GetProcedures),
    SLOT(IGXDBDatabaseMetaData, 122, GetProcedureColumns),
    SLOT(IGXDBDatabaseMetaData, 123, GetTables),
    SLOT(IGXDBDatabaseMetaData, 124, GetSchemas),
    SLOT(IGXDBDatabaseMetaData, 125, GetCatalogs),
    SLOT(IGXDBDatabaseMetaData, 126, GetTableTypes),
    SLOT(IGXDBDatabaseMetaData, 127, GetColumns),
    SLOT(IGXDBDatabaseMetaData, 128, GetColumnPrivileges),
    SLOT(IGXDBDatabaseMetaData, 129, GetTablePrivileges),
    SLOT(IGXDBDatabaseMetaData, 130, GetBestRowIdentifier),
    SLOT(IGXDBDatabaseMetaData, 131, GetVersionColumns),
    SLOT(IGXDBDatabaseMetaData, 132, GetPrimaryKeys),
    SLOT(IGXDBDatabaseMetaData, 133, GetImportedKeys),
    SLOT(IGXDBDatabaseMetaData, 134, GetExportedKeys),
    SLOT(IGXDBDatabaseMetaData, 135, GetCrossReference),
    SLOT(IGXDBDatabaseMetaData, 136, GetTypeInfo),
    SLOT(IGXDBDatabaseMetaData, 137, GetIndexInfo),
    SLOT(IGXDBDatabaseMetaData, 138, SupportsResultSetType),
    SLOT(IGXDBDatabaseMetaData, 139, SupportsResultSetConcurrency),
    SLOT(IGXDBDatabaseMetaData, 140, OwnUpdatesAreVisible),
    SLOT(IGXDBDatabaseMetaData, 141, OwnDeletesAreVisible),
    SLOT(IGXDBDatabaseMetaData, 142, OwnInsertsAreVisible),
    SLOT(IGXDBDatabaseMetaData, 143, OthersUpdatesAreVisible),
    SLOT(IGXDBDatabaseMetaData, 144, OthersDeletesAreVisible),
    SLOT(IGXDBDatabaseMetaData, 145, OthersInsertsAreVisible),
    SLOT(IGXDBDatabaseMetaData, 146, UpdatesAreDetected),
    SLOT(IGXDBDatabaseMetaData, 147, DeletesAreDetected),
    SLOT(IGXDBDatabaseMetaData, 148, InsertsAreDetected),
    SLOT(IGXDBDatabaseMetaData, 149, SupportsBatchUpdates),
    SLOT(IGXDBDatabaseMetaData, 150, GetUDTs),
    SLOT(IGXDBDatabaseMetaData, 151, GetConnection),
};

// The order is not grouped by purpose: SetNextError, which adds a record, sits between
// GetNextError and GetErrorCount. Moving it next to Clear for tidiness would change three slots.
// GXJDBCDataError puts its own operations after slot 13.
constexpr SlotRow kDBErrorSlots[] = {
    SLOT(IGXDBError, 1, QueryInterface),
    SLOT(IGXDBError, 2, AddRef),
    SLOT(IGXDBError, 3, Release),
    SLOT(IGXDBError, 4, GetErrorCode),
    SLOT(IGXDBError, 5, GetErrorCodeNum),
    SLOT(IGXDBError, 6, GetErrorMessage),
    SLOT(IGXDBError, 7, GetErrorFacility),
    SLOT(IGXDBError, 8, GetErrorSeverity),
    SLOT(IGXDBError, 9, GetState),
    SLOT(IGXDBError, 10, GetNextError),
    SLOT(IGXDBError, 11, SetNextError),
    SLOT(IGXDBError, 12, GetErrorCount),
    SLOT(IGXDBError, 13, Clear),
};

// Close is slot 4 here, 5 on a result set, 6 on a statement and 12 on a connection. A caller that
// closes by number has to know which of these it holds.
constexpr SlotRow kDBStreamSlots[] = {
    SLOT(IGXDBStream, 1, QueryInterface),
    SLOT(IGXDBStream, 2, AddRef),
    SLOT(IGXDBStream, 3, Release),
    SLOT(IGXDBStream, 4, Close),
    SLOT(IGXDBStream, 5, GetBuffer),
    SLOT(IGXDBStream, 6, GetType),
};

// Shares its first five rows with the data module's table and goes its own way from GetTxnMgr on.
// A change to the common IGXModule base would therefore make both tables fail together, while a
// change in just one module shows in one.
constexpr SlotRow kTxnMgrModuleSlots[] = {
    SLOT(IGXTxnMgrModule, 1, QueryInterface),
    SLOT(IGXTxnMgrModule, 2, AddRef),
    SLOT(IGXTxnMgrModule, 3, Release),
    SLOT(IGXTxnMgrModule, 4, Init),
    SLOT(IGXTxnMgrModule, 5, Uninit),
    SLOT(IGXTxnMgrModule, 6, GetTxnMgr),
    SLOT(IGXTxnMgrModule, 7, GetTxnAssocMgr),
    SLOT(IGXTxnMgrModule, 8, IsXAThread),
    SLOT(IGXTxnMgrModule, 9, FinishInit),
    SLOT(IGXTxnMgrModule, 10, IsGlblTxnSupported),
    SLOT(IGXTxnMgrModule, 11, RegisterResource),
};

// Rollback and RollbackTid are neighbours in slots 6 and 7, as are GetStatus and GetTidStatus in
// 12 and 13. Being off by one there reaches a related operation, so the mistake might not be
// obvious from the outcome.
constexpr SlotRow kTxnMgrSlots[] = {
    SLOT(IGXTxnMgr, 1, QueryInterface),
    SLOT(IGXTxnMgr, 2, AddRef),
    SLOT(IGXTxnMgr, 3, Release),
    SLOT(IGXTxnMgr, 4, Begin),
    SLOT(IGXTxnMgr, 5, Commit),
    SLOT(IGXTxnMgr, 6, Rollback),
    SLOT(IGXTxnMgr, 7, RollbackTid),
    SLOT(IGXTxnMgr, 8, Associate),
    SLOT(IGXTxnMgr, 9, Disassociate),
    SLOT(IGXTxnMgr, 10, GetTid),
    SLOT(IGXTxnMgr, 11, GetGlobalTid),
    SLOT(IGXTxnMgr, 12, GetStatus),
    SLOT(IGXTxnMgr, 13, GetTidStatus),
    SLOT(IGXTxnMgr, 14, SetRollbackOnly),
    SLOT(IGXTxnMgr, 15, CheckIfRolledBack),
    SLOT(IGXTxnMgr, 16, SetTimeOut),
    SLOT(IGXTxnMgr, 17, SetTxnTimeOut),
    SLOT(IGXTxnMgr, 18, RegisterListener),
    SLOT(IGXTxnMgr, 19, RegisterResource),
    SLOT(IGXTxnMgr, 20, HandleTxnArrival),
    SLOT(IGXTxnMgr, 21, GetGlobConnCount),
};

// BeforeCompletion, AfterCompletion and AfterFinish take slots 4 to 6 here and in the listener
// interface below alike.
constexpr SlotRow kTxnResourceSlots[] = {
    SLOT(IGXTxnResource, 1, QueryInterface),
    SLOT(IGXTxnResource, 2, AddRef),
    SLOT(IGXTxnResource, 3, Release),
    SLOT(IGXTxnResource, 4, BeforeCompletion),
    SLOT(IGXTxnResource, 5, AfterCompletion),
    SLOT(IGXTxnResource, 6, AfterFinish),
};

// Kept as a table of its own although its names and numbers equal those of IGXTxnResource. Nothing
// here ties the two interfaces together, so each has to be checked by itself and a change to one
// would not show in the other's table.
constexpr SlotRow kTxnListenerSlots[] = {
    SLOT(IGXTxnListener, 1, QueryInterface),
    SLOT(IGXTxnListener, 2, AddRef),
    SLOT(IGXTxnListener, 3, Release),
    SLOT(IGXTxnListener, 4, BeforeCompletion),
    SLOT(IGXTxnListener, 5, AfterCompletion),
    SLOT(IGXTxnListener, 6, AfterFinish),
};

// These checks look only at the numbers typed into the tables and run during the build. They prove
// that no row was forgotten or misnumbered, not that the header agrees; that comparison waits for
// the tests below. The last argument is a second, separate statement of the interface's size, so
// adding an operation means changing both the table and this line.
static_assert(Consecutive(kData2ModuleSlots, 1, 12));
static_assert(Consecutive(kDBDriverSlots, 1, 7));
static_assert(Consecutive(kDBConnectionSlots, 1, 24));
static_assert(Consecutive(kDBStatementSlots, 1, 29));
// Starts at 30, one past the end of the statement table, and covers 18 slots. If the range above
// it changes, this one must move too.
static_assert(Consecutive(kDBPreparedStatementSlots, 30, 47));
// The range 48 to 61 holds 14 rows, and together with the two ranges it builds on it covers a
// callable statement's 61 slots without a gap.
static_assert(Consecutive(kDBCallableStatementSlots, 48, 61));
static_assert(Consecutive(kDBResultSetSlots, 1, 76));
static_assert(Consecutive(kDBResultSetMetaDataSlots, 1, 23));
static_assert(Consecutive(kDBDatabaseMetaDataSlots, 1, 151));
static_assert(Consecutive(kDBErrorSlots, 1, 13));
static_assert(Consecutive(kDBStreamSlots, 1, 6));
static_assert(Consecutive(kTxnMgrModuleSlots, 1, 11));
static_assert(Consecutive(kTxnMgrSlots, 1, 21));
static_assert(Consecutive(kTxnResourceSlots, 1, 6));
static_assert(Consecutive(kTxnListenerSlots, 1, 6));

// Interfaces that derive by appending.
static_assert(std::is_base_of_v<IGXModule, IGXData2Module>);
// This is what entitles the prepared table to begin at 30: a class deriving singly from the
// statement interface inherits its slots first and appends its own behind them.
static_assert(std::is_base_of_v<IGXDBStatement, IGXDBPreparedStatement>);
// Completes the chain of 1 to 29, 30 to 47 and 48 to 61. Thanks to it, code that holds a callable
// statement can use the lower slot numbers unchanged.
static_assert(std::is_base_of_v<IGXDBPreparedStatement, IGXDBCallableStatement>);
// The base comes first in the layout, so the operations inherited from IGXError keep their numbers
// when called through IGXDBError.
static_assert(std::is_base_of_v<IGXError, IGXDBError>);
static_assert(std::is_base_of_v<IGXModule, IGXTxnMgrModule>);

// Holds a table without its length in the type. The arrays differ in size and so in type, and this
// common form lets one loop run over them all.
struct Table {
  const char* interface;
  // Points into one of the constexpr arrays above. They have static storage, so the pointer stays
  // valid for the whole run.
  const SlotRow* rows;
  std::size_t count;
  std::size_t next;  // the slot after the interface's last, as the header lays it out
};

// Takes the array by reference so that its length is deduced. Passed as a plain pointer, the
// length would have to be typed in by hand and could drift from the table.
template <std::size_t N>
Table Of(const char* name, const SlotRow (&rows)[N], std::size_t next) {
  return {name, rows, N, next};
}

TEST(SlotTables, EveryOperationSitsInItsDocumentedSlot) {
  // Each line names its interface three times: as text, by its table and as the argument of
  // SlotAfter. All three must agree, since a wrong one would compare one interface with the end of
  // another. An interface added to this file is tested only once it has a line here.
  const Table tables[] = {
      Of("IGXData2Module", kData2ModuleSlots, SlotAfter<IGXData2Module>()),
      Of("IGXDBDriver", kDBDriverSlots, SlotAfter<IGXDBDriver>()),
      Of("IGXDBConnection", kDBConnectionSlots, SlotAfter<IGXDBConnection>()),
      Of("IGXDBStatement", kDBStatementSlots, SlotAfter<IGXDBStatement>()),
      Of("IGXDBPreparedStatement", kDBPreparedStatementSlots, SlotAfter<IGXDBPreparedStatement>()),
      Of("IGXDBCallableStatement", kDBCallableStatementSlots, SlotAfter<IGXDBCallableStatement>()),
      Of("IGXDBResultSet", kDBResultSetSlots, SlotAfter<IGXDBResultSet>()),
      Of("IGXDBResultSetMetaData", kDBResultSetMetaDataSlots, SlotAfter<IGXDBResultSetMetaData>()),
      Of("IGXDBDatabaseMetaData", kDBDatabaseMetaDataSlots, SlotAfter<IGXDBDatabaseMetaData>()),
      Of("IGXDBError", kDBErrorSlots, SlotAfter<IGXDBError>()),
      Of("IGXDBStream", kDBStreamSlots, SlotAfter<IGXDBStream>()),
      Of("IGXTxnMgrModule", kTxnMgrModuleSlots, SlotAfter<IGXTxnMgrModule>()),
      Of("IGXTxnMgr", kTxnMgrSlots, SlotAfter<IGXTxnMgr>()),
      Of("IGXTxnResource", kTxnResourceSlots, SlotAfter<IGXTxnResource>()),
      Of("IGXTxnListener", kTxnListenerSlots, SlotAfter<IGXTxnListener>()),
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.interface);
    // The actual slot is computed here, by calling the function stored in the row. EXPECT lets the
    // loop go on after a mismatch, so one run lists all displaced operations and not just the
    // first.
    for (std::size_t i = 0; i < t.count; ++i) EXPECT_EQ(t.rows[i].actual(), t.rows[i].slot) << t.rows[i].name;
    // Finds operations that the header has and the table lacks, which the row checks cannot see.
    // The callable statement ends at 61, so its next free slot must be 62. The last row is used
    // and not the count, because the tables of the derived statements do not start at 1: 14 rows
    // there end at 61. No table is empty, so the last row exists.
    EXPECT_EQ(t.next, t.rows[t.count - 1].slot + 1) << "no operation beyond the documented ones";
  }
}

// These slots are covered by the tables as well. Naming them again gives a failure that reads
// plainly, and the numbers are typed a second time, so a table edited to follow a changed header
// would still be contradicted here.
TEST(SlotTables, TheSlotsCallersAreMostLikelyToGetWrong) {
  struct Case {
    const char* name;
    // Unlike the function pointer in SlotRow, this is the finished number, computed while the
    // array is being built. That is possible because the array is an ordinary local constant and
    // not constexpr.
    std::size_t actual;
    std::size_t slot;
  };
  // Includes an inherited operation looked up through the derived interface: GetResultSetType must
  // be 29 on a callable statement just as on a plain one. GetDate and GetBytes are listed side by
  // side because they are adjacent and their order is reversed in the callable statement.
  const Case cases[] = {
      {"statement GetResultSetConcurrency", SlotOf<&IGXDBStatement::GetResultSetConcurrency>(), 28},
      {"statement GetResultSetType", SlotOf<&IGXDBStatement::GetResultSetType>(), 29},
      {"callable GetResultSetType (inherited)", SlotOf<&IGXDBCallableStatement::GetResultSetType>(), 29},
      {"result set GetDate", SlotOf<&IGXDBResultSet::GetDate>(), 15},
      {"result set GetBytes", SlotOf<&IGXDBResultSet::GetBytes>(), 16},
      {"result set GetType", SlotOf<&IGXDBResultSet::GetType>(), 48},
      {"result set GetConcurrency", SlotOf<&IGXDBResultSet::GetConcurrency>(), 49},
      {"metadata GetUDTs", SlotOf<&IGXDBDatabaseMetaData::GetUDTs>(), 150},
      {"metadata GetConnection", SlotOf<&IGXDBDatabaseMetaData::GetConnection>(), 151},
      {"error GetErrorFacility (IGXError's)", SlotOf<&IGXDBError::GetErrorFacility>(), 7},
      {"error GetErrorSeverity", SlotOf<&IGXDBError::GetErrorSeverity>(), 8},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.slot) << c.name;
}

// The classes of libdbcommon put their own operations after the interface's.
TEST(SlotTables, LibraryClassesKeepTheInterfaceLayout) {
  // Clear is the interface's last operation, so finding the class's override still in slot 13
  // shows that nothing was inserted ahead of it.
  EXPECT_EQ(SlotOf<&GXJDBCDataError::Clear>(), 13u);
  // SetCode is overloaded, and the cast picks the version that takes a number; without it the
  // member pointer would be ambiguous. Slot 14 is the first one after the interface, where a
  // class's own virtual functions begin.
  EXPECT_EQ(SlotOf<static_cast<HRESULT (GXJDBCDataError::*)(unsigned long)>(&GXJDBCDataError::SetCode)>(), 14u);
  // Slot 16 leaves exactly one slot between this function and the numeric SetCode in 14.
  EXPECT_EQ(SlotOf<&GXJDBCDataError::SetMessage>(), 16u);
  // An override reuses the slot of the function it overrides. Had the class declared GetType with
  // a different signature as a new virtual function, it would be found after slot 6.
  EXPECT_EQ(SlotOf<&GXJDBCStream::GetType>(), 6u);
  // Slot 4 is the first after QueryInterface, AddRef and Release, and it is the slot through which
  // a caller working by number would run the callback.
  EXPECT_EQ(SlotOf<&GXQueryCallback::Execute>(), 4u);
}

}  // namespace
