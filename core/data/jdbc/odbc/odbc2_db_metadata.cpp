/*
 * Answers questions about what a data source supports, mostly by passing each one to the driver's
 * SQLGetInfo and turning the reply into text, a number or a 0/1 flag. Four readers do the work:
 * TextOf and Text for strings, Number for integers and masks, and Flag, which applies a test to
 * Number's result. The macros generate one method per question on top of them, and the longer
 * methods handle answers that need a mapping or a joined list. A driver's refusal is mostly not
 * returned as an error: depending on the reader, the caller gets an empty or zero answer or finds
 * its output unchanged. The object holds references to its connection and module, so both outlive
 * it.
 */
#include "odbc2_db_metadata.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "odbc2_error.h"

namespace {

// Has to fit SQLSMALLINT, the type in which SQLGetInfo takes the buffer size. A longer answer
// makes the driver report truncation, which the readers below treat as a failed call.
constexpr size_t kTextRoom = 4096;
constexpr uint32_t kTxnVersioning = 0x10;  // the ODBC 2 isolation of versioning data sources

// Text into a caller's buffer, cut to its size (terminator included).
HRESULT Copy(const std::string& text, char* buffer, unsigned long size) {
  // A size of 0 must be refused first, because size - 1 would wrap to a huge unsigned value and
  // lift the limit on the copy.
  if (!buffer || size == 0) return GXE_POINTER;
  // One byte is kept for the terminator: "SQLite" into a buffer of 4 gives "SQL". The cut is not
  // reported, as the result is GX_OK either way.
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return GX_OK;
}

using FunctionName = std::pair<uint32_t, const char*>;
// Pairs of a bit in the driver's SQL_NUMERIC_FUNCTIONS mask and the name listed for it. The order
// here is the order of the list: a mask of 0x201 gives "ABS,FLOOR". A bit without an entry adds no
// name.
constexpr FunctionName kNumericFunctions[] = {
    {0x1, "ABS"},      {0x2, "ACOS"},      {0x4, "ASIN"},       {0x8, "ATAN"},     {0x10, "ATAN2"},
    {0x20, "CEILING"}, {0x40, "COS"},      {0x80, "COT"},       {0x100, "EXP"},    {0x200, "FLOOR"},
    {0x400, "LOG"},    {0x800, "MOD"},     {0x1000, "SIGN"},    {0x2000, "SIN"},   {0x4000, "SQRT"},
    {0x10000, "PI"},   {0x20000, "RAND"},  {0x40000, "DEGREES"}, {0x80000, "LOG10"}, {0x100000, "POWER"},
    {0x400000, "ROUND"}, {0x800000, "TRUNCATE"}};
// LOCATE and LOCATE2 are separate bits, since ODBC has one for each form of the function. A mask
// of 0x10020 therefore lists both, as "LOCATE,LOCATE2".
constexpr FunctionName kStringFunctions[] = {
    {0x1, "CONCAT"},     {0x2, "INSERT"},   {0x4, "LEFT"},      {0x8, "LTRIM"},       {0x10, "LENGTH"},
    {0x20, "LOCATE"},    {0x40, "LCASE"},   {0x80, "REPEAT"},   {0x200, "RIGHT"},     {0x400, "RTRIM"},
    {0x800, "SUBSTRING"}, {0x1000, "UCASE"}, {0x2000, "ASCII"},  {0x4000, "CHAR"},     {0x8000, "DIFFERENCE"},
    {0x10000, "LOCATE2"}, {0x20000, "SOUNDEX"}, {0x40000, "SPACE"}};
constexpr FunctionName kSystemFunctions[] = {{0x1, "USERNAME"}, {0x2, "DBNAME"}, {0x4, "IFNULL"}};
// The table ends at 0x10000; higher bits, such as those ODBC 3 added for the CURRENT_ functions,
// pass without a name.
constexpr FunctionName kTimeDateFunctions[] = {
    {0x1, "NOW"},       {0x2, "CURDATE"},   {0x4, "DAYOFMONTH"}, {0x8, "DAYOFWEEK"},       {0x10, "DAYOFYEAR"},
    {0x20, "MONTH"},    {0x40, "QUARTER"},  {0x80, "WEEK"},      {0x100, "YEAR"},          {0x200, "CURTIME"},
    {0x400, "HOUR"},    {0x800, "MINUTE"},  {0x1000, "SECOND"},  {0x2000, "TIMESTAMPADD"}, {0x4000, "TIMESTAMPDIFF"},
    {0x8000, "DAYNAME"}, {0x10000, "MONTHNAME"}};

}  // namespace

// Sharing the connection adds a user to it, so a cached connection cannot go back to the cache
// while this object lives.
GXODBC2DatabaseMetaData::GXODBC2DatabaseMetaData(GXODBC2Connection* connection)
    : m_conn(GXPtr<GXODBC2Connection>::Share(connection)),
      m_module(GXPtr<GXODBC2Module>::Share(connection->Module())),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_driver(connection->DriverIndex()) {
  // Read once here and served from memory later, unlike the other driver answers, which are asked
  // for on every call. A failed read leaves the string empty and its reason in m_error's chain.
  m_productName = TextOf(SQL_DBMS_NAME);
  m_productVersion = TextOf(SQL_DBMS_VER);
}

HRESULT GXODBC2DatabaseMetaData::QueryInterface(const GUID& iid, void** out) {
  // The two error interfaces lead to the separate m_error object, which collects the failures of
  // the text reads.
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXDBDatabaseMetaData, this},
                       {&IID_IGXError, m_error.get()},
                       {&IID_IGXDBError, m_error.get()}});
}

// --- The SQLGetInfo reads --------------------------------------------------------------

std::string GXODBC2DatabaseMetaData::TextOf(SQLUSMALLINT type) {
  // Returns the answer by value for callers that compare or join it. A failure gives the same
  // empty string as an empty answer, so a caller that must tell them apart has to look at the
  // error chain.
  char local[kTextRoom] = "";
  SQLSMALLINT length = 0;
  // Anything but plain SQL_SUCCESS is a failure here, a warning included, so a truncated text is
  // never passed on as if it were whole.
  if (Odbc()->SQLGetInfo(m_conn->Handle(), type, local, static_cast<SQLSMALLINT>(sizeof local), &length) !=
      SQL_SUCCESS) {
    DSODBCLogError(m_module.get(), m_conn->Handle(), SQL_NULL_HSTMT, m_driver, "GetDriverDataString: SQLGetInfo",
                   m_error.get());
    return {};
  }
  // Makes sure of a terminator even when a driver fills the whole buffer. The text then ends at
  // its first zero byte, and the length the driver reported is not used.
  local[kTextRoom - 1] = 0;
  return std::string(local, strnlen(local, kTextRoom - 1));
}

HRESULT GXODBC2DatabaseMetaData::Text(SQLUSMALLINT type, char* buffer, unsigned long size) {
  // Checked before the driver is asked, so a bad buffer costs no call and adds nothing to the
  // error chain.
  if (!buffer || size == 0) return GXE_POINTER;
  // Read into a local buffer first, so the driver always has the same room, and a small caller's
  // buffer leads to a cut text in Copy and not to a failed call.
  char local[kTextRoom] = "";
  SQLSMALLINT length = 0;
  if (Odbc()->SQLGetInfo(m_conn->Handle(), type, local, static_cast<SQLSMALLINT>(sizeof local), &length) !=
      SQL_SUCCESS) {
    DSODBCLogError(m_module.get(), m_conn->Handle(), SQL_NULL_HSTMT, m_driver, "GetDriverDataString: SQLGetInfo",
                   m_error.get());
    // The failure is visible in the error chain alone: the result is GX_OK and the caller's buffer
    // is not written, not even with an empty string.
    return GX_OK;
  }
  local[kTextRoom - 1] = 0;
  return Copy(std::string(local, strnlen(local, kTextRoom - 1)), buffer, size);
}

// `wide` must match the width ODBC defines for the information type: 32 bits for masks and some
// sizes, 16 bits for most counts and codes. A driver answering with 32 bits into the 16-bit
// variable would write past it, and 16 bits into the 32-bit one would fill only half. Failures are
// not logged here, unlike those of the text readers. *value is zeroed first, so callers may ignore
// the result and work with 0.
bool GXODBC2DatabaseMetaData::Number(SQLUSMALLINT type, bool wide, uint32_t* value) {
  *value = 0;
  SQLUINTEGER v32 = 0;
  SQLUSMALLINT v16 = 0;
  const SQLRETURN rc = wide ? Odbc()->SQLGetInfo(m_conn->Handle(), type, &v32, sizeof v32, nullptr)
                            : Odbc()->SQLGetInfo(m_conn->Handle(), type, &v16, sizeof v16, nullptr);
  if (rc != SQL_SUCCESS) return false;
  *value = wide ? v32 : v16;
  return true;
}

HRESULT GXODBC2DatabaseMetaData::Flag(char* out, SQLUSMALLINT type, bool wide, bool (*test)(uint32_t)) {
  if (!out) return GXE_POINTER;
  uint32_t v = 0;
  // When the call fails, *out keeps what the caller had put there and the result is still GX_OK.
  // `test` is a plain function pointer, so the lambdas the macros pass must capture nothing.
  if (Number(type, wide, &v)) *out = test(v) ? 1 : 0;
  return GX_OK;
}

HRESULT GXODBC2DatabaseMetaData::Functions(SQLUSMALLINT type, const FunctionName* table, size_t count, char* buffer,
                                           unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  uint32_t mask = 0;
  // The result is ignored on purpose of the zeroed mask: a failed call matches no entry and gives
  // an empty list with GX_OK.
  Number(type, true, &mask);
  std::string list;
  for (size_t i = 0; i < count; ++i) {
    if (!(table[i].first & mask)) continue;
    // The comma goes in front of every name but the first, so the list has none at its end.
    if (!list.empty()) list += ',';
    list += table[i].second;
  }
  return Copy(list, buffer, size);
}

// --- Answers ----------------------------------------------------------------------------

#define GX_MD GXODBC2DatabaseMetaData
// A text answer into the caller's buffer.
#define GX_MD_TEXT(Op, type) \
  HRESULT GX_MD::Op(char* buffer, unsigned long size) { return Text(type, buffer, size); }
// Whether the text answer is (or, with `is` false, is not) `want`; a failed call compares the empty text.
#define GX_MD_TEXT_IS(Op, type, want, is)          \
  HRESULT GX_MD::Op(char* out) {                   \
    if (!out) return GXE_POINTER;                  \
    *out = (TextOf(type) == want) == is ? 1 : 0;   \
    return GX_OK;                                  \
  }
// A number answer compared: `v` names it in `test`.
#define GX_MD_FLAG(Op, type, wide, test) \
  HRESULT GX_MD::Op(char* out) { return Flag(out, type, wide, [](uint32_t v) { return test; }); }
// For answers that hold whatever the data source is; the driver is not asked.
#define GX_MD_CONST(Op, value)    \
  HRESULT GX_MD::Op(char* out) {  \
    if (!out) return GXE_POINTER; \
    *out = value;                 \
    return GX_OK;                 \
  }
// A number answer as it stands, 0 when the call fails.
#define GX_MD_INT(Op, type, wide)            \
  HRESULT GX_MD::Op(unsigned long* out) {    \
    if (!out) return GXE_POINTER;            \
    uint32_t v = 0;                          \
    Number(type, wide, &v);                  \
    *out = v;                                \
    return GX_OK;                            \
  }

// Codes that hold one value are compared with ==, and masks are tested bit by bit with &, so one
// reply can satisfy several mask questions. The boolean before each test is Number's `wide`. A
// TEXT_IS entry ending in false says yes to any text but the one named: for SupportsOuterJoins
// "Y", "P" and "F" all give 1, and so does the empty text of a failed call. With true, a failed
// call gives 0. A FLAG entry leaves *out alone when its call fails.
GX_MD_TEXT_IS(AllProceduresAreCallable, SQL_ACCESSIBLE_PROCEDURES, "Y", true)
GX_MD_TEXT_IS(AllTablesAreSelectable, SQL_ACCESSIBLE_TABLES, "Y", true)
GX_MD_TEXT(GetUserName, SQL_USER_NAME)
GX_MD_TEXT_IS(IsReadOnly, SQL_DATA_SOURCE_READ_ONLY, "Y", true)
GX_MD_FLAG(NullsAreSortedHigh, SQL_NULL_COLLATION, false, v == SQL_NC_HIGH)
GX_MD_FLAG(NullsAreSortedLow, SQL_NULL_COLLATION, false, v == SQL_NC_LOW)
GX_MD_FLAG(NullsAreSortedAtStart, SQL_NULL_COLLATION, false, v == SQL_NC_START)
GX_MD_FLAG(NullsAreSortedAtEnd, SQL_NULL_COLLATION, false, v == SQL_NC_END)
GX_MD_FLAG(UsesLocalFiles, SQL_FILE_USAGE, false, v != SQL_FILE_NOT_SUPPORTED)
GX_MD_FLAG(UsesLocalFilePerTable, SQL_FILE_USAGE, false, v == SQL_FILE_TABLE)
GX_MD_FLAG(SupportsMixedCaseIdentifiers, SQL_IDENTIFIER_CASE, false, v == SQL_IC_SENSITIVE)
GX_MD_FLAG(StoresUpperCaseIdentifiers, SQL_IDENTIFIER_CASE, false, v == SQL_IC_UPPER)
GX_MD_FLAG(StoresLowerCaseIdentifiers, SQL_IDENTIFIER_CASE, false, v == SQL_IC_LOWER)
GX_MD_FLAG(StoresMixedCaseIdentifiers, SQL_IDENTIFIER_CASE, false, v == SQL_IC_MIXED)
GX_MD_FLAG(SupportsMixedCaseQuotedIdentifiers, SQL_QUOTED_IDENTIFIER_CASE, false, v == SQL_IC_SENSITIVE)
GX_MD_FLAG(StoresUpperCaseQuotedIdentifiers, SQL_QUOTED_IDENTIFIER_CASE, false, v == SQL_IC_UPPER)
GX_MD_FLAG(StoresLowerCaseQuotedIdentifiers, SQL_QUOTED_IDENTIFIER_CASE, false, v == SQL_IC_LOWER)
GX_MD_FLAG(StoresMixedCaseQuotedIdentifiers, SQL_QUOTED_IDENTIFIER_CASE, false, v == SQL_IC_MIXED)
GX_MD_TEXT(GetIdentifierQuoteString, SQL_IDENTIFIER_QUOTE_CHAR)
GX_MD_TEXT(GetSearchStringEscape, SQL_SEARCH_PATTERN_ESCAPE)
GX_MD_TEXT(GetExtraNameCharacters, SQL_SPECIAL_CHARACTERS)
GX_MD_FLAG(SupportsAlterTableWithAddColumn, SQL_ALTER_TABLE, true, (v & SQL_AT_ADD_COLUMN) != 0)
GX_MD_FLAG(SupportsAlterTableWithDropColumn, SQL_ALTER_TABLE, true, (v & SQL_AT_DROP_COLUMN) != 0)
GX_MD_TEXT_IS(SupportsColumnAliasing, SQL_COLUMN_ALIAS, "Y", true)
GX_MD_FLAG(NullPlusNonNullIsNull, SQL_CONCAT_NULL_BEHAVIOR, false, v == SQL_CB_NULL)
GX_MD_FLAG(SupportsTableCorrelationNames, SQL_CORRELATION_NAME, false, v != SQL_CN_NONE)
GX_MD_FLAG(SupportsDifferentTableCorrelationNames, SQL_CORRELATION_NAME, false, v == SQL_CN_DIFFERENT)
GX_MD_TEXT_IS(SupportsExpressionsInOrderBy, SQL_EXPRESSIONS_IN_ORDERBY, "Y", true)
GX_MD_TEXT_IS(SupportsOrderByUnrelated, SQL_ORDER_BY_COLUMNS_IN_SELECT, "Y", false)
GX_MD_FLAG(SupportsGroupBy, SQL_GROUP_BY, false, v != SQL_GB_NOT_SUPPORTED)
GX_MD_FLAG(SupportsGroupByUnrelated, SQL_GROUP_BY, false, v == SQL_GB_NO_RELATION)
GX_MD_FLAG(SupportsGroupByBeyondSelect, SQL_GROUP_BY, false, v == SQL_GB_GROUP_BY_CONTAINS_SELECT)
GX_MD_TEXT_IS(SupportsLikeEscapeClause, SQL_LIKE_ESCAPE_CLAUSE, "Y", true)
GX_MD_TEXT_IS(SupportsMultipleResultSets, SQL_MULT_RESULT_SETS, "Y", true)
GX_MD_TEXT_IS(SupportsMultipleTransactions, SQL_MULTIPLE_ACTIVE_TXN, "Y", true)
GX_MD_FLAG(SupportsNonNullableColumns, SQL_NON_NULLABLE_COLUMNS, false, v == SQL_NNC_NON_NULL)
GX_MD_FLAG(SupportsMinimumSQLGrammar, SQL_ODBC_SQL_CONFORMANCE, false, v == SQL_OSC_MINIMUM)
GX_MD_FLAG(SupportsCoreSQLGrammar, SQL_ODBC_SQL_CONFORMANCE, false, v == SQL_OSC_CORE)
GX_MD_FLAG(SupportsExtendedSQLGrammar, SQL_ODBC_SQL_CONFORMANCE, false, v == SQL_OSC_EXTENDED)
GX_MD_CONST(SupportsANSI92EntryLevelSQL, 1)
GX_MD_FLAG(SupportsANSI92IntermediateSQL, SQL_SQL_CONFORMANCE, true, v == SQL_SC_SQL92_INTERMEDIATE)
GX_MD_FLAG(SupportsANSI92FullSQL, SQL_SQL_CONFORMANCE, true, v == SQL_SC_SQL92_FULL)
GX_MD_TEXT_IS(SupportsIntegrityEnhancementFacility, SQL_ODBC_SQL_OPT_IEF, "Y", true)
GX_MD_TEXT_IS(SupportsOuterJoins, SQL_OUTER_JOINS, "N", false)
GX_MD_TEXT_IS(SupportsFullOuterJoins, SQL_OUTER_JOINS, "F", true)
GX_MD_TEXT_IS(SupportsLimitedOuterJoins, SQL_OUTER_JOINS, "P", true)
GX_MD_TEXT(GetSchemaTerm, SQL_OWNER_TERM)
GX_MD_TEXT(GetProcedureTerm, SQL_PROCEDURE_TERM)
GX_MD_TEXT(GetCatalogTerm, SQL_QUALIFIER_TERM)
GX_MD_FLAG(IsCatalogAtStart, SQL_QUALIFIER_LOCATION, false, v == SQL_QL_START)
GX_MD_TEXT(GetCatalogSeparator, SQL_QUALIFIER_NAME_SEPARATOR)
GX_MD_FLAG(SupportsSchemasInDataManipulation, SQL_OWNER_USAGE, true, (v & SQL_OU_DML_STATEMENTS) != 0)
GX_MD_FLAG(SupportsSchemasInProcedureCalls, SQL_OWNER_USAGE, true, (v & SQL_OU_PROCEDURE_INVOCATION) != 0)
GX_MD_FLAG(SupportsSchemasInTableDefinitions, SQL_OWNER_USAGE, true, (v & SQL_OU_TABLE_DEFINITION) != 0)
GX_MD_FLAG(SupportsSchemasInIndexDefinitions, SQL_OWNER_USAGE, true, (v & SQL_OU_INDEX_DEFINITION) != 0)
GX_MD_FLAG(SupportsSchemasInPrivilegeDefinitions, SQL_OWNER_USAGE, true, (v & SQL_OU_PRIVILEGE_DEFINITION) != 0)
GX_MD_FLAG(SupportsCatalogsInDataManipulation, SQL_QUALIFIER_USAGE, true, (v & SQL_QU_DML_STATEMENTS) != 0)
GX_MD_FLAG(SupportsCatalogsInProcedureCalls, SQL_QUALIFIER_USAGE, true, (v & SQL_QU_PROCEDURE_INVOCATION) != 0)
GX_MD_FLAG(SupportsCatalogsInTableDefinitions, SQL_QUALIFIER_USAGE, true, (v & SQL_QU_TABLE_DEFINITION) != 0)
GX_MD_FLAG(SupportsCatalogsInIndexDefinitions, SQL_QUALIFIER_USAGE, true, (v & SQL_QU_INDEX_DEFINITION) != 0)
GX_MD_FLAG(SupportsCatalogsInPrivilegeDefinitions, SQL_QUALIFIER_USAGE, true,
           (v & SQL_QU_PRIVILEGE_DEFINITION) != 0)
GX_MD_FLAG(SupportsPositionedDelete, SQL_POSITIONED_STATEMENTS, true, (v & SQL_PS_POSITIONED_DELETE) != 0)
GX_MD_FLAG(SupportsPositionedUpdate, SQL_POSITIONED_STATEMENTS, true, (v & SQL_PS_POSITIONED_UPDATE) != 0)
GX_MD_FLAG(SupportsSelectForUpdate, SQL_POSITIONED_STATEMENTS, true, (v & SQL_PS_SELECT_FOR_UPDATE) != 0)
GX_MD_TEXT_IS(SupportsStoredProcedures, SQL_PROCEDURES, "Y", true)
GX_MD_FLAG(SupportsSubqueriesInComparisons, SQL_SUBQUERIES, true, (v & SQL_SQ_COMPARISON) != 0)
GX_MD_FLAG(SupportsSubqueriesInExists, SQL_SUBQUERIES, true, (v & SQL_SQ_EXISTS) != 0)
GX_MD_FLAG(SupportsSubqueriesInIns, SQL_SUBQUERIES, true, (v & SQL_SQ_IN) != 0)
GX_MD_FLAG(SupportsSubqueriesInQuantifieds, SQL_SUBQUERIES, true, (v & SQL_SQ_QUANTIFIED) != 0)
GX_MD_FLAG(SupportsCorrelatedSubqueries, SQL_SUBQUERIES, true, (v & SQL_SQ_CORRELATED_SUBQUERIES) != 0)
GX_MD_FLAG(SupportsUnion, SQL_UNION, true, (v & SQL_U_UNION) != 0)
GX_MD_FLAG(SupportsUnionAll, SQL_UNION, true, (v & SQL_U_UNION_ALL) != 0)
GX_MD_FLAG(SupportsOpenCursorsAcrossCommit, SQL_CURSOR_COMMIT_BEHAVIOR, false, v == SQL_CB_PRESERVE)
GX_MD_FLAG(SupportsOpenCursorsAcrossRollback, SQL_CURSOR_ROLLBACK_BEHAVIOR, false, v == SQL_CB_PRESERVE)
GX_MD_FLAG(SupportsOpenStatementsAcrossCommit, SQL_CURSOR_COMMIT_BEHAVIOR, false, v != SQL_CB_CLOSE)
GX_MD_FLAG(SupportsOpenStatementsAcrossRollback, SQL_CURSOR_ROLLBACK_BEHAVIOR, false, v != SQL_CB_CLOSE)
GX_MD_INT(GetMaxBinaryLiteralLength, SQL_MAX_BINARY_LITERAL_LEN, true)
GX_MD_INT(GetMaxCharLiteralLength, SQL_MAX_CHAR_LITERAL_LEN, true)
GX_MD_INT(GetMaxColumnNameLength, SQL_MAX_COLUMN_NAME_LEN, false)
GX_MD_INT(GetMaxColumnsInGroupBy, SQL_MAX_COLUMNS_IN_GROUP_BY, false)
GX_MD_INT(GetMaxColumnsInIndex, SQL_MAX_COLUMNS_IN_INDEX, false)
GX_MD_INT(GetMaxColumnsInOrderBy, SQL_MAX_COLUMNS_IN_ORDER_BY, false)
GX_MD_INT(GetMaxColumnsInSelect, SQL_MAX_COLUMNS_IN_SELECT, false)
GX_MD_INT(GetMaxColumnsInTable, SQL_MAX_COLUMNS_IN_TABLE, false)
GX_MD_INT(GetMaxConnections, SQL_ACTIVE_CONNECTIONS, false)
GX_MD_INT(GetMaxCursorNameLength, SQL_MAX_CURSOR_NAME_LEN, false)
GX_MD_INT(GetMaxIndexLength, SQL_MAX_INDEX_SIZE, true)
GX_MD_INT(GetMaxSchemaNameLength, SQL_MAX_OWNER_NAME_LEN, false)
GX_MD_INT(GetMaxProcedureNameLength, SQL_MAX_PROCEDURE_NAME_LEN, false)
GX_MD_INT(GetMaxCatalogNameLength, SQL_MAX_QUALIFIER_NAME_LEN, false)
GX_MD_INT(GetMaxRowSize, SQL_MAX_ROW_SIZE, true)
GX_MD_TEXT_IS(DoesMaxRowSizeIncludeBlobs, SQL_MAX_ROW_SIZE_INCLUDES_LONG, "Y", true)
GX_MD_INT(GetMaxStatementLength, SQL_MAX_STATEMENT_LEN, true)
GX_MD_INT(GetMaxStatements, SQL_ACTIVE_STATEMENTS, false)
GX_MD_INT(GetMaxTableNameLength, SQL_MAX_TABLE_NAME_LEN, false)
GX_MD_INT(GetMaxTablesInSelect, SQL_MAX_TABLES_IN_SELECT, false)
GX_MD_INT(GetMaxUserNameLength, SQL_MAX_USER_NAME_LEN, false)
GX_MD_FLAG(SupportsTransactions, SQL_TXN_CAPABLE, false, v != SQL_TC_NONE)
GX_MD_FLAG(SupportsDataDefinitionAndDataManipulationTransactions, SQL_TXN_CAPABLE, false, v == SQL_TC_ALL)
GX_MD_FLAG(SupportsDataManipulationTransactionsOnly, SQL_TXN_CAPABLE, false, v == SQL_TC_DML)
GX_MD_FLAG(DataDefinitionCausesTransactionCommit, SQL_TXN_CAPABLE, false, v == SQL_TC_DDL_COMMIT)
GX_MD_FLAG(DataDefinitionIgnoredInTransactions, SQL_TXN_CAPABLE, false, v == SQL_TC_DDL_IGNORE)
GX_MD_FLAG(SupportsBatchUpdates, SQL_BATCH_SUPPORT, true, (v & SQL_BS_ROW_COUNT_EXPLICIT) != 0)

HRESULT GX_MD::GetURL(char* buffer, unsigned long size) {
  // Uses the kind learned when the connection was made, so no driver call is needed. A DBMS that
  // is neither DB2 nor Informix, or whose name could not be read, gets the "ODBC" ending.
  const int32_t kind = m_conn->DbmsKind();
  return Copy(std::string("jdbc:brevanta:") +
                  (kind == GX_DBMS_DB2 ? "DB2_CLI" : kind == GX_DBMS_INFORMIX ? "INFORMIX_CLI" : "ODBC"),
              buffer, size);
}

// Empty when the constructor's read failed; the driver is not asked again.
HRESULT GX_MD::GetDatabaseProductName(char* buffer, unsigned long size) { return Copy(m_productName, buffer, size); }
HRESULT GX_MD::GetDatabaseProductVersion(char* buffer, unsigned long size) {
  return Copy(m_productVersion, buffer, size);
}

// The front end answers these.
HRESULT GX_MD::GetDriverName(char*, unsigned long) { return GX_OK; }
// GX_OK comes back with the arguments untouched, so the result says nothing about the buffer. The
// same holds for the two version numbers below.
HRESULT GX_MD::GetDriverVersion(char*, unsigned long) { return GX_OK; }
HRESULT GX_MD::GetDriverMajorVersion(unsigned long*) { return GX_OK; }
HRESULT GX_MD::GetDriverMinorVersion(unsigned long*) { return GX_OK; }
HRESULT GX_MD::GetConnection(IGXDBConnection** out) {
  // A null `out` is tolerated here, and success comes with a null connection, so GX_OK does not
  // promise a usable pointer.
  if (out) *out = nullptr;
  return GX_OK;
}

HRESULT GX_MD::GetSQLKeywords(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  // ODBC defines SQL_KEYWORDS as the data source's own words without those ODBC reserves, so the
  // two lists are joined to give the full set.
  const std::string own = TextOf(SQL_KEYWORDS);
  // The comma is added only when there are own words: a failed or empty read gives the ODBC list
  // alone, with no comma at its end. The joined text is cut to the caller's buffer like any other,
  // possibly in the middle of a word.
  return Copy(own.empty() ? std::string(SQL_ODBC_KEYWORDS) : std::string(SQL_ODBC_KEYWORDS) + "," + own, buffer, size);
}

HRESULT GX_MD::GetNumericFunctions(char* buffer, unsigned long size) {
  // The information type and the table must belong together, as the same bit means another
  // function in each of the four masks. std::size takes the count from the table, so an added
  // entry is picked up by itself.
  return Functions(SQL_NUMERIC_FUNCTIONS, kNumericFunctions, std::size(kNumericFunctions), buffer, size);
}
HRESULT GX_MD::GetStringFunctions(char* buffer, unsigned long size) {
  return Functions(SQL_STRING_FUNCTIONS, kStringFunctions, std::size(kStringFunctions), buffer, size);
}
HRESULT GX_MD::GetSystemFunctions(char* buffer, unsigned long size) {
  return Functions(SQL_SYSTEM_FUNCTIONS, kSystemFunctions, std::size(kSystemFunctions), buffer, size);
}
HRESULT GX_MD::GetTimeDateFunctions(char* buffer, unsigned long size) {
  return Functions(SQL_TIMEDATE_FUNCTIONS, kTimeDateFunctions, std::size(kTimeDateFunctions), buffer, size);
}

HRESULT GX_MD::SupportsConvert(unsigned long, unsigned long, char* out) {
  // No conversion is claimed for any pair of types, and the driver is not asked.
  if (!out) return GXE_POINTER;
  *out = 0;
  return GX_OK;
}

HRESULT GX_MD::GetDefaultTransactionIsolation(unsigned long* out) {
  if (!out) return GXE_POINTER;
  uint32_t v = 0;
  // Only a reply that is exactly one known level passes: 0x2 gives 2, 0x10 gives 8, and 0x3 or a
  // failed call gives 0, the value of no transaction support.
  Number(SQL_DEFAULT_TXN_ISOLATION, true, &v);
  // Versioning is served as serializable.
  *out = v == 0x1 || v == 0x2 || v == 0x4 || v == 0x8 ? v : v == kTxnVersioning ? 8 : 0;
  return GX_OK;
}

HRESULT GX_MD::SupportsTransactionIsolationLevel(unsigned long level, char* out) {
  if (!out) return GXE_POINTER;
  uint32_t v = 0;
  // A mask of all levels on offer, whose low four bits have the same values as the JDBC levels. A
  // failed call leaves 0, so no level is then reported as supported.
  Number(SQL_TXN_ISOLATION_OPTION, true, &v);
  switch (level) {
    // The level serves directly as the bit to test: with a mask of 0xA, level 2 gives 1 and level
    // 4 gives 0.
    case 1: case 2: case 4: *out = (v & level) ? 1 : 0; break;
    // Accepts the versioning bit as well, in step with GetDefaultTransactionIsolation; otherwise a
    // source offering 0x10 alone could report 8 as its default and deny supporting it.
    case 8: *out = (v & (0x8 | kTxnVersioning)) ? 1 : 0; break;
    // Level 0 and sums of levels such as 3 end here, so a combination is never matched through one
    // of its bits.
    default: *out = 0; break;
  }
  return GX_OK;
}

HRESULT GX_MD::SupportsResultSetType(unsigned long type, char* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  // Both types are decided by the driver's forward-only bit. Any other type, scroll-sensitive
  // included, gets 0 without a call.
  if (type == GX_JDBC_TYPE_FORWARD_ONLY || type == GX_JDBC_TYPE_SCROLL_INSENSITIVE) {
    uint32_t v = 0;
    if (Number(SQL_SCROLL_OPTIONS, true, &v)) *out = (v & SQL_SO_FORWARD_ONLY) ? 1 : 0;
  }
  return GX_OK;
}

HRESULT GX_MD::SupportsResultSetConcurrency(unsigned long type, unsigned long concurrency, char* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  // The type is judged before the concurrency, so an unsupported type gives 0 with GX_OK even when
  // the concurrency is unknown too. An unknown concurrency with a supported type gives
  // GXE_NOTAVAILABLE, with *out already 0.
  if (type != GX_JDBC_TYPE_FORWARD_ONLY && type != GX_JDBC_TYPE_SCROLL_INSENSITIVE) return GX_OK;
  uint32_t mask = 0;
  // Read-only and updatable each have one bit in the forward-only cursor's attributes; updatable
  // is tied to the locking one. Scroll-insensitive cursors are judged by the same attributes.
  if (concurrency == GX_JDBC_CONCUR_READ_ONLY) mask = SQL_CA2_READ_ONLY_CONCURRENCY;
  else if (concurrency == GX_JDBC_CONCUR_UPDATABLE) mask = SQL_CA2_LOCK_CONCURRENCY;
  else return GXE_NOTAVAILABLE;
  uint32_t v = 0;
  if (Number(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, true, &v)) *out = (v & mask) ? 1 : 0;
  return GX_OK;
}

// Shared by the six visibility questions, which differ in the mask they pass. Forward-only asks
// the driver and leaves *out alone if that fails, the two scrolling types give 0 without a call,
// and an unknown type is refused with *out not written.
HRESULT GX_MD::Visible(unsigned long type, uint32_t mask, char* out) {
  if (!out) return GXE_POINTER;
  if (type == GX_JDBC_TYPE_FORWARD_ONLY) {
    uint32_t v = 0;
    if (Number(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, true, &v)) *out = (v & mask) ? 1 : 0;
    return GX_OK;
  }
  if (type == GX_JDBC_TYPE_SCROLL_INSENSITIVE || type == GX_JDBC_TYPE_SCROLL_SENSITIVE) {
    *out = 0;
    return GX_OK;
  }
  return GXE_NOTAVAILABLE;
}

// Own and others' changes are looked up under the same bit, so OthersUpdatesAreVisible gives the
// same answer as this one for the same type; deletes and inserts pair up likewise.
HRESULT GX_MD::OwnUpdatesAreVisible(unsigned long type, char* out) { return Visible(type, SQL_CA2_SENSITIVITY_UPDATES, out); }
HRESULT GX_MD::OwnDeletesAreVisible(unsigned long type, char* out) {
  return Visible(type, SQL_CA2_SENSITIVITY_DELETIONS, out);
}
HRESULT GX_MD::OwnInsertsAreVisible(unsigned long type, char* out) {
  return Visible(type, SQL_CA2_SENSITIVITY_ADDITIONS, out);
}
HRESULT GX_MD::OthersUpdatesAreVisible(unsigned long type, char* out) {
  return Visible(type, SQL_CA2_SENSITIVITY_UPDATES, out);
}
HRESULT GX_MD::OthersDeletesAreVisible(unsigned long type, char* out) {
  return Visible(type, SQL_CA2_SENSITIVITY_DELETIONS, out);
}
HRESULT GX_MD::OthersInsertsAreVisible(unsigned long type, char* out) {
  return Visible(type, SQL_CA2_SENSITIVITY_ADDITIONS, out);
}

// The result set type is not looked at, not even an unknown one, which Visible would refuse.
#define GX_MD_NEVER(Op)                           \
  HRESULT GX_MD::Op(unsigned long, char* out) {   \
    if (!out) return GXE_POINTER;                 \
    *out = 0;                                     \
    return GX_OK;                                 \
  }
GX_MD_NEVER(UpdatesAreDetected)
GX_MD_NEVER(DeletesAreDetected)
GX_MD_NEVER(InsertsAreDetected)
