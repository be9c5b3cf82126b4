// GXSYB2DatabaseMetaData: the fixed answers, the product texts and the
// statement runners.
#include "syb2_db_metadata.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "jdbc/common/metadata_answers.h"
#include "syb2_error.h"

namespace {

constexpr char kURL[] = "jdbc:brevanta:SYBASE_CTLIB";
// The macros at the end of the namespace pass this text and its neighbours whole to GXAnswerText.
// Nothing here parses them, so an edit changes exactly what the caller reads.
constexpr char kKeywords[] = "go, SHOW, RESTORE, STATUS, INDEXSPACE, INDEXSET, PASS, SEGMENT";
constexpr char kNumericFunctions[] =
    "ABS, ACOS,,ASIN,,ATAN, ATAN2, CEILING, COS, COT,DEGREES, EXP, FLOOR,LOG,LOG10, MOD, PI,POWER,RADIANS,RAND,"
    "ROUND,SIGN,SQRT,TAN,TRUNCATE";
// The compiler joins the adjacent literals with nothing between them, so the separator must stand
// inside one of them: "SOUNDEX, " followed by "SPACE" reads "SOUNDEX, SPACE". Without that comma
// the two names would become one word.
constexpr char kStringFunctions[] =
    "ASCII, CHAR, CONCAT,DIFFERENCE, INSERT, LCASE,LEFT,LENGTH,LOCATE, LTRIM,REPEAT, REPLACE, RIGHT, RTRIM,SOUNDEX, "
    "SPACE, SUBSTRING,UCASE";
constexpr char kSystemFunctions[] = "DATABASE, IFNULL, USER";
constexpr char kTimeDateFunctions[] =
    "CURDATE, CURTIME, DAYNAME,DAYOFMONTH, DAYOFWEEK,DAYOFYEAR, HOUR, MINUTE,MONTH, MONTHNAME, NOW,QUARTER, SECOND, "
    "TIMESTAMPADD,TIMESTAMPDIFF, WEEK, YEAR";

// A visibility answer by result set type: `forwardOnly` for 1003, false for
// 1004 and 1005; any other type false and GXE_NOTAVAILABLE.
HRESULT Visible(unsigned long type, char* out, bool forwardOnly) {
  // The answer is zeroed before the type is looked at, so an unknown type leaves a definite 0
  // beside its error code.
  if (!out) return GXE_POINTER;
  *out = 0;
  // Only this branch reads `forwardOnly`. With true passed in, type 1003 answers 1 and type 1004
  // still answers 0.
  if (type == GX_JDBC_TYPE_FORWARD_ONLY) {
    *out = forwardOnly ? 1 : 0;
    return GX_OK;
  }
  return type == GX_JDBC_TYPE_SCROLL_INSENSITIVE || type == GX_JDBC_TYPE_SCROLL_SENSITIVE ? GX_OK : GXE_NOTAVAILABLE;
}

}  // namespace

// Each use defines one member that the class must already declare through
// GX_DB_METADATA_OVERRIDES, so a misspelt name does not compile. These answers touch neither the
// connection nor the module and hold even when the object was made without a connection.
#define GX_SYB2_FLAG(name, value) \
  HRESULT GXSYB2DatabaseMetaData::name(char* out) { return GXAnswerFlag(out, value); }
#define GX_SYB2_NUMBER(name, value) \
  HRESULT GXSYB2DatabaseMetaData::name(unsigned long* out) { return GXAnswerNumber(out, value); }
// The value comes first and the caller's buffer and size after it, the reverse of the member's own
// parameter order. The text must outlive the call, which literals and the constants above do.
#define GX_SYB2_TEXT(name, value) \
  HRESULT GXSYB2DatabaseMetaData::name(char* buffer, unsigned long size) { return GXAnswerText(value, buffer, size); }

// Runs two statements on the connection, so the body relies on m_conn, m_module and m_error being
// set by then: Send uses all three. A null connection is accepted and leaves all three product
// members at their defaults. The error object is allocated without throwing and may be null, which
// QueryInterface and DSSYBLogError both allow for.
GXSYB2DatabaseMetaData::GXSYB2DatabaseMetaData(GXSYB2Connection* connection)
    : m_conn(GXPtr<GXSYB2Connection>::Share(connection)),
      m_module(GXPtr<GXSYB2Module>::Share(connection ? connection->Module() : nullptr)),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {
  // The product's name and version, once.
  char name[128] = "", version[128] = "";
  // The null test must come first, since Send dereferences m_conn. Column 3 of a sp_server_info
  // row is the attribute's value, after its id and its name.
  if (!m_conn || ExecuteWithString("exec sp_server_info 1", name, sizeof name, 3) != GX_OK ||
      ExecuteWithString("exec sp_server_info 2", version, sizeof version, 3) != GX_OK)
    return;
  // Reached only when both statements succeeded, so m_haveProduct vouches for name and version
  // together. If the version fails, a name already read is thrown away too.
  m_productName = name;
  m_productVersion = version;
  m_haveProduct = true;
}

// Answers for two objects, this one and its error object, and writes null to `out` before any
// refusal so that the caller never keeps an old pointer.
HRESULT GXSYB2DatabaseMetaData::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXDBDatabaseMetaData) found = this;
  else if ((iid == IID_IGXDBError || iid == IID_IGXError) && m_error) found = m_error.get();
  if (!found) return GXE_NOINTERFACE;
  // The reference is counted on the object handed out, so a caller who asked for an error
  // interface holds the error object and not this one.
  found->AddRef();
  *out = found;
  return GX_OK;
}

unsigned long GXSYB2DatabaseMetaData::Release() {
  // The count is copied to a local because the object may be gone by the time it is returned. The
  // destructor is private, which makes this the place where the object ends.
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// --- The statement runners -----------------------------------------------------------

CS_COMMAND* GXSYB2DatabaseMetaData::Send(const char* sql) {
  // Needs a live m_conn. The null test is left to the callers, as in the constructor.
  CS_CONNECTION* handle = m_conn->Handle();
  // Client-Library refuses a new command while results of another are pending on the same
  // connection. The price is that any result set still being read on this connection loses its
  // remaining rows, even when the caller only asked for a metadata answer.
  ct_cancel(handle, nullptr, CS_CANCEL_ALL);
  CS_COMMAND* command = nullptr;
  if (ct_cmd_alloc(handle, &command) != CS_SUCCEED) return nullptr;
  // Traced before sending, so a statement the server refuses shows in the trace as well.
  m_module->TraceSql("GXSYB2DatabaseMetaData", sql);
  // CS_NULLTERM makes the library measure the text itself. ct_command only stores the text in the
  // command; ct_send is what puts it on the wire, so either step can fail.
  if (ct_command(command, CS_LANG_CMD, const_cast<char*>(sql), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED ||
      ct_send(command) != CS_SUCCEED) {
    // Logged while the messages still belong to the failed step, before the calls in Drop can add
    // others.
    DSSYBLogError(m_module.get(), handle, "GXSYB2DatabaseMetaData send", m_error.get());
    Drop(command);
    return nullptr;
  }
  // From here the caller owns the command and must end it with Drop or hand it to something that
  // will.
  return command;
}

void GXSYB2DatabaseMetaData::Drop(CS_COMMAND* command) {
  // ct_cancel takes a connection or a command, never both. The null connection limits the cancel
  // to this command, where Send cancels the whole connection. It has to precede ct_cmd_drop, which
  // fails on a command with pending results.
  ct_cancel(nullptr, command, CS_CANCEL_ALL);
  ct_cmd_drop(command);
}

// Shared by the text and integer runners, which differ only in `format` and in what `into` points
// to. `into` must have room for format->maxlength bytes. It is written only by a fetch, so a
// statement without rows returns GX_OK and leaves the caller's preset value in place.
HRESULT GXSYB2DatabaseMetaData::ExecuteWithValue(const char* sql, CS_DATAFMT* format, void* into, int column,
                                                const char* label) {
  CS_COMMAND* command = Send(sql);
  if (!command) return GXE_NOTAVAILABLE;
  HRESULT hr = GX_OK;
  CS_INT type = 0;
  // One statement can yield several results, such as the rows of a procedure and then its return
  // status, so types not handled below are passed over. The first failure ends the loop through
  // `hr`.
  while (hr == GX_OK && ct_results(command, &type) == CS_SUCCEED) {
    if (type == CS_ROW_RESULT) {
      // One row per fetch, because `into` has space for a single value.
      format->count = 1;
      // A binding belongs to the current result set, so it is made after ct_results has announced
      // the rows and before the first fetch. Columns count from 1.
      if (ct_bind(command, column, format, into, nullptr, nullptr) != CS_SUCCEED) {
        hr = GXE_NOTAVAILABLE;
        break;
      }
      // The last row's value stays.
      CS_INT rows = 0;
      // Each fetch overwrites `into`. Reading to the end also uses up the result set, which
      // ct_results requires before it can move to the next one.
      while (ct_fetch(command, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows) == CS_SUCCEED) {
      }
    } else if (type == CS_CMD_FAIL) {
      DSSYBLogError(m_module.get(), m_conn->Handle(), label, m_error.get());
      hr = GXE_NOTAVAILABLE;
    }
  }
  // Reached on success and failure alike, including the break above, where unread rows are still
  // pending and the cancel in Drop discards them.
  Drop(command);
  return hr;
}

HRESULT GXSYB2DatabaseMetaData::ExecuteWithString(const char* sql, char* buffer, unsigned long size, int column) {
  // A size of 0 has to be refused here, because `size - 1` below would wrap around and write far
  // outside the buffer.
  if (!buffer || size == 0) return GXE_POINTER;
  // Cleared first so that a statement without rows gives an empty text.
  std::memset(buffer, 0, size);
  CS_DATAFMT format{};
  format.datatype = CS_CHAR_TYPE;
  format.format = CS_FMT_NULLTERM;
  // With CS_FMT_NULLTERM the terminator counts within maxlength: a 128-byte buffer takes up to 127
  // characters. A size of 100000 is bound as 65535.
  format.maxlength = static_cast<CS_INT>(std::min<unsigned long>(size, 65535));
  const HRESULT hr = ExecuteWithValue(sql, &format, buffer, column, "GXSYB2DatabaseMetaData::ExecuteWithString");
  // Ends the text even when the value was cut or a fetch stopped early.
  buffer[size - 1] = 0;
  return hr;
}

// Unlike the text runner this does not preset the result, so the caller must initialise `*value`
// if a statement may return no row.
HRESULT GXSYB2DatabaseMetaData::ExecuteWithInteger(const char* sql, short* value, int column) {
  if (!value) return GXE_POINTER;
  CS_DATAFMT format{};
  format.datatype = CS_SMALLINT_TYPE;
  format.maxlength = sizeof(short);
  return ExecuteWithValue(sql, &format, value, column, "GXSYB2DatabaseMetaData::ExecuteWithInteger");
}

// --- The answers read from the server or the connection ------------------------------------

HRESULT GXSYB2DatabaseMetaData::GetUserName(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  // Without a connection the call succeeds and the buffer keeps what it held.
  if (!m_conn) return GX_OK;
  return GXAnswerText(m_conn->User().c_str(), buffer, size);
}

HRESULT GXSYB2DatabaseMetaData::IsReadOnly(char* out) {
  if (!out) return GXE_POINTER;
  // Preset because the runner leaves it alone when no row comes back; the answer is then 0. A
  // failed statement returns before `*out` is written.
  short status = 0;
  if (HRESULT hr = ExecuteWithInteger("select status from master.dbo.sysdatabases where name = db_name()", &status, 1);
      hr != GX_OK)
    return hr;
  *out = status == 0 || status == 4 ? 0 : 1;
  return GX_OK;
}

HRESULT GXSYB2DatabaseMetaData::GetDatabaseProductName(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  // When the product could not be read at construction this still returns GX_OK, with the buffer
  // untouched, and no new attempt is made.
  return m_haveProduct ? GXAnswerText(m_productName.c_str(), buffer, size) : GX_OK;
}

HRESULT GXSYB2DatabaseMetaData::GetDatabaseProductVersion(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  return m_haveProduct ? GXAnswerText(m_productVersion.c_str(), buffer, size) : GX_OK;
}

// The front end answers these itself.
HRESULT GXSYB2DatabaseMetaData::GetDriverName(char*, unsigned long) { return GX_OK; }
// None of these writes its argument, so the caller's buffer or number stays as it was despite
// GX_OK.
HRESULT GXSYB2DatabaseMetaData::GetDriverVersion(char*, unsigned long) { return GX_OK; }
HRESULT GXSYB2DatabaseMetaData::GetDriverMajorVersion(unsigned long*) { return GX_OK; }
HRESULT GXSYB2DatabaseMetaData::GetDriverMinorVersion(unsigned long*) { return GX_OK; }
HRESULT GXSYB2DatabaseMetaData::GetConnection(IGXDBConnection**) { return GX_OK; }

HRESULT GXSYB2DatabaseMetaData::GetSearchStringEscape(char* buffer, unsigned long size) {
  return GXAnswerText("[]", buffer, size, 3);
}

HRESULT GXSYB2DatabaseMetaData::GetExtraNameCharacters(char* buffer, unsigned long size) {
  return GXAnswerText("#@$", buffer, size, 4);
}

HRESULT GXSYB2DatabaseMetaData::SupportsConvert(unsigned long, unsigned long, char* out) { return GXAnswerFlag(out, false); }

HRESULT GXSYB2DatabaseMetaData::GetMaxColumnsInIndex(unsigned long* out) {
  // Zeroed up front, so a failed statement leaves 0 here, whereas IsReadOnly leaves its argument
  // unwritten.
  if (!out) return GXE_POINTER;
  *out = 0;
  char text[128] = "";
  // The value is fetched as text and converted afterwards: "16" becomes 16, and an empty text, as
  // when no row came back, becomes 0.
  if (HRESULT hr = ExecuteWithString("exec sp_server_info 105", text, sizeof text, 3); hr != GX_OK) return hr;
  *out = std::strtoul(text, nullptr, 10);
  return GX_OK;
}

HRESULT GXSYB2DatabaseMetaData::GetMaxConnections(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  // The module is null when the object was made without a connection. The number is read from the
  // settings at each call and is the same one StartClient gives Client-Library as its connection
  // limit.
  if (!m_module) return GXE_NOTAVAILABLE;
  *out = m_module->Config().CacheMaxConn;
  return GX_OK;
}

HRESULT GXSYB2DatabaseMetaData::SupportsTransactionIsolationLevel(unsigned long, char* out) {
  return GXAnswerFlag(out, true);
}

HRESULT GXSYB2DatabaseMetaData::SupportsResultSetType(unsigned long type, char* out) {
  // Type 1005 and unknown types answer false without an error, unlike the visibility answers
  // below.
  return GXAnswerFlag(out, type == GX_JDBC_TYPE_FORWARD_ONLY || type == GX_JDBC_TYPE_SCROLL_INSENSITIVE);
}

HRESULT GXSYB2DatabaseMetaData::SupportsResultSetConcurrency(unsigned long type, unsigned long concurrency, char* out) {
  // Forward-only goes with read-only or updatable, scroll-insensitive with read-only alone. The
  // types that SupportsResultSetType refuses get false here for either concurrency, so keep the
  // two in step.
  const bool readOnly = concurrency == GX_JDBC_CONCUR_READ_ONLY;
  return GXAnswerFlag(out, (type == GX_JDBC_TYPE_FORWARD_ONLY && (readOnly || concurrency == GX_JDBC_CONCUR_UPDATABLE)) ||
                       (type == GX_JDBC_TYPE_SCROLL_INSENSITIVE && readOnly));
}

// For this group the flag is 0 whatever the type, which decides only between GX_OK and
// GXE_NOTAVAILABLE.
HRESULT GXSYB2DatabaseMetaData::OwnUpdatesAreVisible(unsigned long type, char* out) { return Visible(type, out, false); }
HRESULT GXSYB2DatabaseMetaData::OwnDeletesAreVisible(unsigned long type, char* out) { return Visible(type, out, false); }
HRESULT GXSYB2DatabaseMetaData::UpdatesAreDetected(unsigned long type, char* out) { return Visible(type, out, false); }
HRESULT GXSYB2DatabaseMetaData::DeletesAreDetected(unsigned long type, char* out) { return Visible(type, out, false); }
HRESULT GXSYB2DatabaseMetaData::InsertsAreDetected(unsigned long type, char* out) { return Visible(type, out, false); }
// From here on type 1003 answers 1, while 1004 and 1005 answer 0.
HRESULT GXSYB2DatabaseMetaData::OwnInsertsAreVisible(unsigned long type, char* out) { return Visible(type, out, true); }
HRESULT GXSYB2DatabaseMetaData::OthersUpdatesAreVisible(unsigned long type, char* out) {
  return Visible(type, out, true);
}
HRESULT GXSYB2DatabaseMetaData::OthersDeletesAreVisible(unsigned long type, char* out) {
  return Visible(type, out, true);
}
HRESULT GXSYB2DatabaseMetaData::OthersInsertsAreVisible(unsigned long type, char* out) {
  return Visible(type, out, true);
}

HRESULT GXSYB2DatabaseMetaData::GetUDTs(const char*, const char*, const char*, IGXDBResultSet** out) {
  // Cleared so that a caller who ignores the error code has no stale pointer to release; a null
  // `out` is tolerated.
  if (out) *out = nullptr;
  return GXE_NOTAVAILABLE;
}

// --- The fixed answers ----------------------------------------------------------------------

GX_SYB2_FLAG(AllProceduresAreCallable, false)
GX_SYB2_FLAG(AllTablesAreSelectable, false)
GX_SYB2_FLAG(NullsAreSortedHigh, false)
GX_SYB2_FLAG(NullsAreSortedLow, false)
GX_SYB2_FLAG(NullsAreSortedAtStart, true)
GX_SYB2_FLAG(NullsAreSortedAtEnd, false)
GX_SYB2_FLAG(UsesLocalFiles, true)
GX_SYB2_FLAG(UsesLocalFilePerTable, false)
GX_SYB2_FLAG(SupportsMixedCaseIdentifiers, false)
GX_SYB2_FLAG(StoresUpperCaseIdentifiers, true)
GX_SYB2_FLAG(StoresLowerCaseIdentifiers, false)
GX_SYB2_FLAG(StoresMixedCaseIdentifiers, false)
GX_SYB2_FLAG(SupportsMixedCaseQuotedIdentifiers, false)
GX_SYB2_FLAG(StoresUpperCaseQuotedIdentifiers, true)
GX_SYB2_FLAG(StoresLowerCaseQuotedIdentifiers, false)
GX_SYB2_FLAG(StoresMixedCaseQuotedIdentifiers, false)
GX_SYB2_FLAG(SupportsAlterTableWithAddColumn, true)
GX_SYB2_FLAG(SupportsAlterTableWithDropColumn, false)
GX_SYB2_FLAG(SupportsColumnAliasing, true)
GX_SYB2_FLAG(NullPlusNonNullIsNull, true)
GX_SYB2_FLAG(SupportsTableCorrelationNames, true)
GX_SYB2_FLAG(SupportsDifferentTableCorrelationNames, true)
GX_SYB2_FLAG(SupportsExpressionsInOrderBy, true)
GX_SYB2_FLAG(SupportsOrderByUnrelated, true)
GX_SYB2_FLAG(SupportsGroupBy, true)
GX_SYB2_FLAG(SupportsGroupByUnrelated, true)
GX_SYB2_FLAG(SupportsGroupByBeyondSelect, true)
GX_SYB2_FLAG(SupportsLikeEscapeClause, true)
GX_SYB2_FLAG(SupportsMultipleResultSets, true)
GX_SYB2_FLAG(SupportsMultipleTransactions, true)
GX_SYB2_FLAG(SupportsNonNullableColumns, true)
GX_SYB2_FLAG(SupportsMinimumSQLGrammar, true)
GX_SYB2_FLAG(SupportsCoreSQLGrammar, true)
GX_SYB2_FLAG(SupportsExtendedSQLGrammar, false)
GX_SYB2_FLAG(SupportsANSI92EntryLevelSQL, true)
GX_SYB2_FLAG(SupportsANSI92IntermediateSQL, true)
GX_SYB2_FLAG(SupportsANSI92FullSQL, false)
GX_SYB2_FLAG(SupportsIntegrityEnhancementFacility, false)
GX_SYB2_FLAG(SupportsOuterJoins, true)
GX_SYB2_FLAG(SupportsFullOuterJoins, false)
GX_SYB2_FLAG(SupportsLimitedOuterJoins, true)
GX_SYB2_FLAG(IsCatalogAtStart, true)
GX_SYB2_FLAG(SupportsPositionedDelete, true)
GX_SYB2_FLAG(SupportsPositionedUpdate, true)
GX_SYB2_FLAG(SupportsSelectForUpdate, true)
GX_SYB2_FLAG(SupportsStoredProcedures, true)
GX_SYB2_FLAG(SupportsSubqueriesInComparisons, true)
GX_SYB2_FLAG(SupportsSubqueriesInExists, true)
GX_SYB2_FLAG(SupportsSubqueriesInIns, true)
GX_SYB2_FLAG(SupportsSubqueriesInQuantifieds, true)
GX_SYB2_FLAG(SupportsCorrelatedSubqueries, true)
GX_SYB2_FLAG(SupportsUnion, true)
GX_SYB2_FLAG(SupportsUnionAll, true)
GX_SYB2_FLAG(SupportsOpenCursorsAcrossCommit, true)
GX_SYB2_FLAG(SupportsOpenCursorsAcrossRollback, true)
GX_SYB2_FLAG(SupportsOpenStatementsAcrossCommit, true)
GX_SYB2_FLAG(SupportsOpenStatementsAcrossRollback, true)
GX_SYB2_FLAG(DoesMaxRowSizeIncludeBlobs, false)
GX_SYB2_FLAG(SupportsTransactions, true)
GX_SYB2_FLAG(SupportsDataDefinitionAndDataManipulationTransactions, false)
GX_SYB2_FLAG(SupportsDataManipulationTransactionsOnly, true)
GX_SYB2_FLAG(DataDefinitionCausesTransactionCommit, false)
GX_SYB2_FLAG(DataDefinitionIgnoredInTransactions, false)
GX_SYB2_FLAG(SupportsBatchUpdates, true)
GX_SYB2_FLAG(SupportsSchemasInDataManipulation, true)
GX_SYB2_FLAG(SupportsSchemasInProcedureCalls, true)
GX_SYB2_FLAG(SupportsSchemasInTableDefinitions, true)
GX_SYB2_FLAG(SupportsSchemasInIndexDefinitions, true)
GX_SYB2_FLAG(SupportsSchemasInPrivilegeDefinitions, true)
GX_SYB2_FLAG(SupportsCatalogsInDataManipulation, true)
GX_SYB2_FLAG(SupportsCatalogsInProcedureCalls, true)
GX_SYB2_FLAG(SupportsCatalogsInTableDefinitions, true)
GX_SYB2_FLAG(SupportsCatalogsInIndexDefinitions, true)
GX_SYB2_FLAG(SupportsCatalogsInPrivilegeDefinitions, true)

GX_SYB2_NUMBER(GetMaxBinaryLiteralLength, 2147483647)
GX_SYB2_NUMBER(GetMaxCharLiteralLength, 2147483647)
GX_SYB2_NUMBER(GetMaxColumnNameLength, 32)
GX_SYB2_NUMBER(GetMaxColumnsInGroupBy, 256)
GX_SYB2_NUMBER(GetMaxColumnsInOrderBy, 256)
GX_SYB2_NUMBER(GetMaxColumnsInSelect, 256)
GX_SYB2_NUMBER(GetMaxColumnsInTable, 256)
GX_SYB2_NUMBER(GetMaxCursorNameLength, 1024)
GX_SYB2_NUMBER(GetMaxIndexLength, 1024)
GX_SYB2_NUMBER(GetMaxSchemaNameLength, 1024)
GX_SYB2_NUMBER(GetMaxProcedureNameLength, 1024)
GX_SYB2_NUMBER(GetMaxCatalogNameLength, 1024)
GX_SYB2_NUMBER(GetMaxRowSize, 1960)
GX_SYB2_NUMBER(GetMaxStatementLength, 101024)
GX_SYB2_NUMBER(GetMaxStatements, 256)
GX_SYB2_NUMBER(GetMaxTableNameLength, 96)
GX_SYB2_NUMBER(GetMaxTablesInSelect, 256)
GX_SYB2_NUMBER(GetMaxUserNameLength, 1024)
GX_SYB2_NUMBER(GetDefaultTransactionIsolation, 1)

GX_SYB2_TEXT(GetURL, kURL)
GX_SYB2_TEXT(GetIdentifierQuoteString, "\"")
GX_SYB2_TEXT(GetSQLKeywords, kKeywords)
GX_SYB2_TEXT(GetNumericFunctions, kNumericFunctions)
GX_SYB2_TEXT(GetStringFunctions, kStringFunctions)
GX_SYB2_TEXT(GetSystemFunctions, kSystemFunctions)
GX_SYB2_TEXT(GetTimeDateFunctions, kTimeDateFunctions)
GX_SYB2_TEXT(GetSchemaTerm, "SCHEMA")
GX_SYB2_TEXT(GetProcedureTerm, "PROCEDURE")
GX_SYB2_TEXT(GetCatalogTerm, "SYSTEM TABLES")
GX_SYB2_TEXT(GetCatalogSeparator, "")
