// GXORCL2DatabaseMetaData: the fixed answers, the product texts and the two
// statement runners.
#include "orcl2_db_metadata.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "jdbc/common/metadata_answers.h"
#include "orcl2_error.h"
#include "orcl2_result_set.h"

namespace {

// This list and the four below go out through GXAnswerText from the GX_OMD_TEXT lines near the
// end, so an edit here changes what a JDBC client reads.
constexpr char kKeywords[] =
    "ACCESS, ADD, ALTER, AUDIT, CLUSTER, COLUMN, COMMENT, COMPRESS, CONNECT, DATE, DROP, EXCLUSIVE, FILE, "
    "IDENTIFIED, IMMEDIATE, INCREMENT, INDEX, INITIAL, INTERSECT, LEVEL, LOCK, LONG, MAXEXTENTS, MINUS, MODE, "
    "NOAUDIT, NOCOMPRESS, NOWAIT, NUMBER, OFFLINE, ONLINE, PCTFREE, PRIOR, all_PL_SQL_reserved_ words";
// The aggregates, from AVG on, are listed with the numeric functions. ROUND and TRUNC stand here
// and in the date list as well, because Oracle has a form of each for both types.
constexpr char kNumericFunctions[] =
    "ABS, CEIL, COS, COSH, EXP, FLOOR, LN, LOG, MOD, POWER, ROUND, SIGN, SIN, SINH, SQRT, TAN, TANH, TRUNC, AVG, "
    "COUNT, GLB, LUB, MAX, MIN, STDDEV, SUM, VARIANCE";
constexpr char kStringFunctions[] =
    "CHR, INITCAP, LOWER, LPAD, LTRIM, NLS,_INITCAP, NLS,_LOWER, NLS,_UPPER, REPLACE, RPAD, RTRIM, SOUNDEX, "
    "SUBSTR, SUBSTRB, TRANSLATE, UPPER, ASCII, INSTR, INSTRB, LENGTH, LENGTHB, NLSSORT, CHARTOROWID, CONVERT, "
    "HEXTORAW, RAWTOHEX, ROWIDTOCHAR, TO_CHAR, TO_DATE, TO_LABEL, TO_MULTI_BYTE, TO_NUMBER, TO_SINGLE_BYTE";
constexpr char kSystemFunctions[] = "DUMP, GREATEST, GREATEST_LB, LEAST, LEAST_UB, NVL, UID, USER, USERENV, VSIZE";
constexpr char kTimeDateFunctions[] = "ADD_MONTHS, LAST_DAY, MONTHS_BETWEEN, NEW_TIME, NEXT_DAY, ROUND, SYSDATE, TRUNC";

// The room of a text a runner reads before it is cut to the caller's buffer.
constexpr int32_t kTextRoom = 4096;

}  // namespace

// `connection` must not be null, since its module is read at once. The two members have to be set
// before the body runs, because the banner query goes through them. A failed query does not fail
// the construction; it only leaves m_haveProduct false.
GXORCL2DatabaseMetaData::GXORCL2DatabaseMetaData(GXORCL2Connection* connection)
    : m_conn(GXPtr<GXORCL2Connection>::Share(connection)),
      m_module(GXPtr<GXORCL2Module>::Share(connection->Module())) {
  // InitVersionNumbers: the banner whole, and from "Release " on as the version.
  char banner[64] = "";
  // v$version has a row for each component, and ExecuteWithString accepts exactly one row, so the
  // LIKE has to narrow the view to the server's own line. At most 63 bytes of it fit beside the
  // terminator.
  if (ExecuteWithString("select banner from v$version where banner like 'Oracle%'", banner, sizeof banner) !=
      GX_OK) {
    // A second record that names the step. With no login passed, only the label is logged; a
    // failed server call has already been logged with its code inside the runner.
    DSORCL2LogError(m_module.get(), nullptr, nullptr, nullptr, "DatabaseMetaData InitVersionNumbers ExecuteWithString",
                    nullptr);
    return;
  }
  m_productName = banner;
  const size_t release = m_productName.find("Release ");
  // "Oracle7 Server Release N" has "Release " at 15, so the version becomes "Release N". A banner
  // without that word serves whole as both texts.
  m_productVersion = release == std::string::npos ? m_productName : m_productName.substr(release);
  m_haveProduct = true;
}

// The three interfaces share one pointer, so a client that compares identities through IUnknown
// sees a single object.
HRESULT GXORCL2DatabaseMetaData::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDBDatabaseMetaData, this}});
}

// --- The statement runners -----------------------------------------------------------

void GXORCL2DatabaseMetaData::LogFailure(cda_def* cursor, const std::string& label) const {
  // The code comes from the cursor's area, or from the login's when `cursor` is null. Call this
  // before oclose, which sets the cursor's return code anew. Nothing is added to an error chain;
  // callers get only the HRESULT.
  DSORCL2LogError(m_module.get(), m_conn->Lda(), m_conn->Hda(), cursor, label.c_str(), nullptr);
}

// On success the caller owns an open, parsed cursor and has to call oclose itself, as the
// unique_ptr frees only the memory. On failure *cursor is null and nothing stays open.
HRESULT GXORCL2DatabaseMetaData::Open(const char* sql, const char* function, const char* label,
                                      std::unique_ptr<cda_def>* cursor) {
  *cursor = std::unique_ptr<cda_def>(new (std::nothrow) cda_def{});
  if (!*cursor) return GXE_OUTOFMEMORY;
  // The null and -1 arguments fill parameters that this call does not use. If the open fails there
  // is no cursor to close, so the area is just freed.
  if (oopen(cursor->get(), m_conn->Lda(), nullptr, -1, -1, nullptr, -1) != 0) {
    LogFailure(cursor->get(), std::string(label) + " oopen()");
    cursor->reset();
    return GXE_NOTAVAILABLE;
  }
  m_module->TraceSql(function, sql);
  // Length -1 means that `sql` ends at its null byte. The parse is asked for as deferred, so a
  // text the server refuses may pass here and fail only at the caller's oexfet or oexec; both
  // callers therefore have to treat those as statement errors too.
  if (oparse(cursor->get(), sql, -1, 1, 1) != 0) {
    LogFailure(cursor->get(), std::string(label) + " oparse()");
    // The order matters: the log reads the area's code, oclose ends the server's cursor, and only
    // then may the area be freed.
    oclose(cursor->get());
    cursor->reset();
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// Runs open, parse, define and one exact fetch, then copies the text out. Once the arguments pass,
// a failure at a later step leaves an empty string in `buffer`, because it is zeroed first and
// written only after a good fetch.
HRESULT GXORCL2DatabaseMetaData::ExecuteWithString(const char* sql, char* buffer, unsigned long size) {
  constexpr char kLabel[] = "DatabaseMetaData ExecuteWithString";
  if (!buffer || size == 0) {
    DSORCL2LogError(m_module.get(), nullptr, nullptr, nullptr, "DatabaseMetaData ExecuteWithString output argument",
                    nullptr);
    return GXE_POINTER;
  }
  std::memset(buffer, 0, size);
  std::unique_ptr<cda_def> cursor;
  if (HRESULT hr = Open(sql, "GXORCL2DatabaseMetaData::ExecuteWithString", kLabel, &cursor); hr != GX_OK) return hr;
  char text[kTextRoom] = "";
  uint16_t length = 0;
  int16_t indicator = 0;
  HRESULT hr = GX_OK;
  // The text arrives without a terminator, so `length`, not a null byte, tells how much came. The
  // indicator is passed but not read; a null column has length 0 and gives an empty string.
  if (odefin(cursor.get(), 1, text, kTextRoom, 1, 0, &indicator, nullptr, -1, -1, &length, nullptr) != 0) {
    LogFailure(cursor.get(), std::string(kLabel) + " odefin()");
    hr = GXE_NOTAVAILABLE;
  } else if (oexfet(cursor.get(), 1, 0, 1) != 0 && !(cursor->rc == 1403 && cursor->rows_processed == 1)) {
    // The exact fetch asks for one row. One row can come with code 1403 (end of data) and
    // rows_processed 1, which counts as success; no row gives 1403 with 0 processed, and a second
    // row gives another code, so both end here.
    LogFailure(cursor.get(), std::string(kLabel) + " oexfet()");
    hr = GXE_NOTAVAILABLE;
  } else {
    // With `size` 64 and a text of 80 bytes, n is the least of 80, 4095 and 63, so 63 bytes are
    // copied and buffer[63] ends them. `size` is at least 1 by now, so size - 1 cannot wrap.
    const size_t n = std::min<size_t>({length, static_cast<size_t>(kTextRoom - 1), size - 1});
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
  }
  // Success and both failures meet here, so the cursor is closed once, after its code has been
  // logged.
  oclose(cursor.get());
  return hr;
}

// Only executes the statement; no row is fetched here. Until the GXCda exists this method must
// close the cursor on each way out; from then on the wrapper does.
HRESULT GXORCL2DatabaseMetaData::ExecuteWithResult(const char* sql, IGXDBResultSet** out) {
  constexpr char kLabel[] = "DatabaseMetaData ExecuteWithResult";
  if (!out) {
    DSORCL2LogError(m_module.get(), nullptr, nullptr, nullptr, "DatabaseMetaData ExecuteWithResult output argument",
                    nullptr);
    return GXE_POINTER;
  }
  *out = nullptr;
  std::unique_ptr<cda_def> cursor;
  if (HRESULT hr = Open(sql, "GXORCL2DatabaseMetaData::ExecuteWithResult", kLabel, &cursor); hr != GX_OK) return hr;
  // A parse that was deferred is settled here, so this can also report a bad statement.
  if (oexec(cursor.get()) != 0) {
    LogFailure(cursor.get(), std::string(kLabel) + " oexec()");
    oclose(cursor.get());
    return GXE_NOTAVAILABLE;
  }
  // The result set holds the cursor through its wrapper: closed when it lets go.
  cda_def* raw = cursor.get();
  // `raw` is taken first because the move empties `cursor`. If the allocation fails, the
  // constructor's arguments are never evaluated, so `cursor` still owns the area and oclose(raw)
  // below works on live memory.
  auto cda = GXPtr<GXCda>::Adopt(new (std::nothrow) GXCda(std::move(cursor), m_conn.get()));
  if (!cda) {
    LogFailure(nullptr, std::string(kLabel) + " cda alloc");
    oclose(raw);
    return GXE_OUTOFMEMORY;
  }
  *out = new (std::nothrow) GXORCL2ResultSet(m_conn.get(), nullptr, cda.get(), "", "");
  // If the result set could not be allocated, the local `cda` is the last holder and closes the
  // cursor on return.
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

// --- Answers read at each call ---------------------------------------------------------

HRESULT GXORCL2DatabaseMetaData::GetUserName(char* buffer, unsigned long size) {
  // user_users holds just the current user's row, which suits the one-row rule. Whatever the
  // runner's failure, even a null buffer, the caller gets GXE_NOTAVAILABLE.
  if (ExecuteWithString("select username from user_users", buffer, size) == GX_OK) return GX_OK;
  DSORCL2LogError(m_module.get(), nullptr, nullptr, nullptr, "DatabaseMetaData GetUserName ExecuteWithString",
                  nullptr);
  return GXE_NOTAVAILABLE;
}

HRESULT GXORCL2DatabaseMetaData::GetMaxConnections(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  // *out is already 0 here, so a refusal still leaves a defined number.
  if (!m_module) return GXE_NOTAVAILABLE;
  *out = m_module->Config().CacheMaxConn;
  return GX_OK;
}

HRESULT GXORCL2DatabaseMetaData::GetDatabaseProductName(char* buffer, unsigned long size) {
  // Checked here as well, because without a banner GXAnswerText is not reached: the answer is then
  // GX_OK and the buffer stays as it was. The version below works alike.
  if (!buffer || size == 0) return GXE_POINTER;
  return m_haveProduct ? GXAnswerText(m_productName.c_str(), buffer, size) : GX_OK;
}

HRESULT GXORCL2DatabaseMetaData::GetDatabaseProductVersion(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  return m_haveProduct ? GXAnswerText(m_productVersion.c_str(), buffer, size) : GX_OK;
}

HRESULT GXORCL2DatabaseMetaData::SupportsConvert(unsigned long, unsigned long, char* out) { return GXAnswerFlag(out, true); }

// Keep this in step with the connection's SetTransactionIsolation, which runs only levels 2 and 8
// and refuses the others.
HRESULT GXORCL2DatabaseMetaData::SupportsTransactionIsolationLevel(unsigned long level, char* out) {
  return GXAnswerFlag(out, level == GX_JDBC_TRANSACTION_READ_COMMITTED || level == GX_JDBC_TRANSACTION_SERIALIZABLE);
}

HRESULT GXORCL2DatabaseMetaData::SupportsResultSetType(unsigned long type, char* out) {
  return GXAnswerFlag(out, type == GX_JDBC_TYPE_FORWARD_ONLY || type == GX_JDBC_TYPE_SCROLL_INSENSITIVE);
}

// Updatable goes with forward-only alone: scroll-insensitive with updatable answers false, and so
// does any other type or an unknown concurrency.
HRESULT GXORCL2DatabaseMetaData::SupportsResultSetConcurrency(unsigned long type, unsigned long concurrency,
                                                              char* out) {
  const bool readOnly = concurrency == GX_JDBC_CONCUR_READ_ONLY;
  return GXAnswerFlag(out, (type == GX_JDBC_TYPE_FORWARD_ONLY && (readOnly || concurrency == GX_JDBC_CONCUR_UPDATABLE)) ||
                       (type == GX_JDBC_TYPE_SCROLL_INSENSITIVE && readOnly));
}

HRESULT GXORCL2DatabaseMetaData::GetBestRowIdentifier(const char*, const char*, const char*, unsigned long, char,
                                                      IGXDBResultSet**) {
  return GX_OK;
}
HRESULT GXORCL2DatabaseMetaData::GetUDTs(const char*, const char*, const char*, IGXDBResultSet**) { return GX_OK; }
HRESULT GXORCL2DatabaseMetaData::GetConnection(IGXDBConnection**) { return GX_OK; }
HRESULT GXORCL2DatabaseMetaData::GetDriverName(char*, unsigned long) { return GX_OK; }
HRESULT GXORCL2DatabaseMetaData::GetDriverVersion(char*, unsigned long) { return GX_OK; }
HRESULT GXORCL2DatabaseMetaData::GetDriverMajorVersion(unsigned long*) { return GX_OK; }
HRESULT GXORCL2DatabaseMetaData::GetDriverMinorVersion(unsigned long*) { return GX_OK; }

// --- The fixed answers, one a line ------------------------------------------------------

#define GX_OMD GXORCL2DatabaseMetaData
// Each macro line defines one whole method. A method declared by GX_DB_METADATA_OVERRIDES but
// given no body fails at link time, and a repeated line fails to compile.
#define GX_OMD_FLAG(Op, value) \
  HRESULT GX_OMD::Op(char* out) { return GXAnswerFlag(out, value); }
// The result set type is ignored, so one answer holds for every type.
#define GX_OMD_TYPED_FLAG(Op, value) \
  HRESULT GX_OMD::Op(unsigned long, char* out) { return GXAnswerFlag(out, value); }
// By JDBC's convention a limit of 0 means that there is none or that it is not known.
#define GX_OMD_NUMBER(Op, value) \
  HRESULT GX_OMD::Op(unsigned long* out) { return GXAnswerNumber(out, value); }
#define GX_OMD_TEXT(Op, text) \
  HRESULT GX_OMD::Op(char* buffer, unsigned long size) { return GXAnswerText(text, buffer, size); }

// Some of these must agree with the connection: the statement length of 65535 is the bound
// DAEPrepare enforces, and the default isolation is the level a new or reused connection starts
// with.
GX_OMD_FLAG(AllProceduresAreCallable, true)
GX_OMD_FLAG(AllTablesAreSelectable, false)
GX_OMD_TEXT(GetURL, "jdbc:brevanta:ORACLE_OCI")
GX_OMD_FLAG(IsReadOnly, false)
GX_OMD_FLAG(NullsAreSortedHigh, true)
GX_OMD_FLAG(NullsAreSortedLow, false)
GX_OMD_FLAG(NullsAreSortedAtStart, false)
GX_OMD_FLAG(NullsAreSortedAtEnd, false)
GX_OMD_FLAG(UsesLocalFiles, true)
GX_OMD_FLAG(UsesLocalFilePerTable, false)
GX_OMD_FLAG(SupportsMixedCaseIdentifiers, false)
GX_OMD_FLAG(StoresUpperCaseIdentifiers, true)
GX_OMD_FLAG(StoresLowerCaseIdentifiers, false)
GX_OMD_FLAG(StoresMixedCaseIdentifiers, false)
GX_OMD_FLAG(SupportsMixedCaseQuotedIdentifiers, false)
GX_OMD_FLAG(StoresUpperCaseQuotedIdentifiers, true)
GX_OMD_FLAG(StoresLowerCaseQuotedIdentifiers, false)
GX_OMD_FLAG(StoresMixedCaseQuotedIdentifiers, false)
GX_OMD_TEXT(GetIdentifierQuoteString, "\"")
GX_OMD_TEXT(GetSQLKeywords, kKeywords)
GX_OMD_TEXT(GetNumericFunctions, kNumericFunctions)
GX_OMD_TEXT(GetStringFunctions, kStringFunctions)
GX_OMD_TEXT(GetSystemFunctions, kSystemFunctions)
GX_OMD_TEXT(GetTimeDateFunctions, kTimeDateFunctions)
GX_OMD_TEXT(GetSearchStringEscape, "")
GX_OMD_TEXT(GetExtraNameCharacters, "$#")
GX_OMD_FLAG(SupportsAlterTableWithAddColumn, true)
GX_OMD_FLAG(SupportsAlterTableWithDropColumn, false)
GX_OMD_FLAG(SupportsColumnAliasing, true)
GX_OMD_FLAG(NullPlusNonNullIsNull, true)
GX_OMD_FLAG(SupportsTableCorrelationNames, true)
GX_OMD_FLAG(SupportsDifferentTableCorrelationNames, true)
GX_OMD_FLAG(SupportsExpressionsInOrderBy, true)
GX_OMD_FLAG(SupportsOrderByUnrelated, true)
GX_OMD_FLAG(SupportsGroupBy, true)
GX_OMD_FLAG(SupportsGroupByUnrelated, true)
GX_OMD_FLAG(SupportsGroupByBeyondSelect, true)
GX_OMD_FLAG(SupportsLikeEscapeClause, true)
GX_OMD_FLAG(SupportsMultipleResultSets, false)
GX_OMD_FLAG(SupportsMultipleTransactions, true)
GX_OMD_FLAG(SupportsNonNullableColumns, true)
GX_OMD_FLAG(SupportsMinimumSQLGrammar, true)
GX_OMD_FLAG(SupportsCoreSQLGrammar, true)
GX_OMD_FLAG(SupportsExtendedSQLGrammar, true)
GX_OMD_FLAG(SupportsANSI92EntryLevelSQL, true)
GX_OMD_FLAG(SupportsANSI92IntermediateSQL, true)
GX_OMD_FLAG(SupportsANSI92FullSQL, false)
GX_OMD_FLAG(SupportsIntegrityEnhancementFacility, false)
GX_OMD_FLAG(SupportsOuterJoins, true)
GX_OMD_FLAG(SupportsFullOuterJoins, false)
GX_OMD_FLAG(SupportsLimitedOuterJoins, true)
GX_OMD_TEXT(GetSchemaTerm, "SCHEMA")
GX_OMD_TEXT(GetProcedureTerm, "PROCEDURE")
GX_OMD_TEXT(GetCatalogTerm, "DATA DICTIONARY")
GX_OMD_FLAG(IsCatalogAtStart, true)
GX_OMD_TEXT(GetCatalogSeparator, "$")
GX_OMD_FLAG(SupportsSchemasInDataManipulation, true)
GX_OMD_FLAG(SupportsSchemasInProcedureCalls, true)
GX_OMD_FLAG(SupportsSchemasInTableDefinitions, true)
GX_OMD_FLAG(SupportsSchemasInIndexDefinitions, true)
GX_OMD_FLAG(SupportsSchemasInPrivilegeDefinitions, true)
GX_OMD_FLAG(SupportsCatalogsInDataManipulation, true)
GX_OMD_FLAG(SupportsCatalogsInProcedureCalls, true)
GX_OMD_FLAG(SupportsCatalogsInTableDefinitions, true)
GX_OMD_FLAG(SupportsCatalogsInIndexDefinitions, true)
GX_OMD_FLAG(SupportsCatalogsInPrivilegeDefinitions, true)
GX_OMD_FLAG(SupportsPositionedDelete, true)
GX_OMD_FLAG(SupportsPositionedUpdate, true)
GX_OMD_FLAG(SupportsSelectForUpdate, true)
GX_OMD_FLAG(SupportsStoredProcedures, true)
GX_OMD_FLAG(SupportsSubqueriesInComparisons, true)
GX_OMD_FLAG(SupportsSubqueriesInExists, true)
GX_OMD_FLAG(SupportsSubqueriesInIns, true)
GX_OMD_FLAG(SupportsSubqueriesInQuantifieds, true)
GX_OMD_FLAG(SupportsCorrelatedSubqueries, true)
GX_OMD_FLAG(SupportsUnion, true)
GX_OMD_FLAG(SupportsUnionAll, true)
GX_OMD_FLAG(SupportsOpenCursorsAcrossCommit, false)
GX_OMD_FLAG(SupportsOpenCursorsAcrossRollback, false)
GX_OMD_FLAG(SupportsOpenStatementsAcrossCommit, false)
GX_OMD_FLAG(SupportsOpenStatementsAcrossRollback, false)
GX_OMD_NUMBER(GetMaxBinaryLiteralLength, 1000)
GX_OMD_NUMBER(GetMaxCharLiteralLength, 2000)
GX_OMD_NUMBER(GetMaxColumnNameLength, 30)
GX_OMD_NUMBER(GetMaxColumnsInGroupBy, 0)
GX_OMD_NUMBER(GetMaxColumnsInIndex, 16)
GX_OMD_NUMBER(GetMaxColumnsInOrderBy, 0)
GX_OMD_NUMBER(GetMaxColumnsInSelect, 0)
GX_OMD_NUMBER(GetMaxColumnsInTable, 254)
GX_OMD_NUMBER(GetMaxCursorNameLength, 0)
GX_OMD_NUMBER(GetMaxIndexLength, 0)
GX_OMD_NUMBER(GetMaxSchemaNameLength, 30)
GX_OMD_NUMBER(GetMaxProcedureNameLength, 30)
GX_OMD_NUMBER(GetMaxCatalogNameLength, 30)
GX_OMD_NUMBER(GetMaxRowSize, 0)
GX_OMD_FLAG(DoesMaxRowSizeIncludeBlobs, true)
GX_OMD_NUMBER(GetMaxStatementLength, 65535)
GX_OMD_NUMBER(GetMaxStatements, 0)
GX_OMD_NUMBER(GetMaxTableNameLength, 30)
GX_OMD_NUMBER(GetMaxTablesInSelect, 0)
GX_OMD_NUMBER(GetMaxUserNameLength, 30)
GX_OMD_NUMBER(GetDefaultTransactionIsolation, GX_JDBC_TRANSACTION_READ_COMMITTED)
GX_OMD_FLAG(SupportsTransactions, true)
GX_OMD_FLAG(SupportsDataDefinitionAndDataManipulationTransactions, false)
GX_OMD_FLAG(SupportsDataManipulationTransactionsOnly, true)
GX_OMD_FLAG(DataDefinitionCausesTransactionCommit, true)
GX_OMD_FLAG(DataDefinitionIgnoredInTransactions, false)
GX_OMD_TYPED_FLAG(OwnUpdatesAreVisible, false)
GX_OMD_TYPED_FLAG(OwnDeletesAreVisible, false)
GX_OMD_TYPED_FLAG(OwnInsertsAreVisible, true)
GX_OMD_TYPED_FLAG(OthersUpdatesAreVisible, true)
GX_OMD_TYPED_FLAG(OthersDeletesAreVisible, true)
GX_OMD_TYPED_FLAG(OthersInsertsAreVisible, true)
GX_OMD_TYPED_FLAG(UpdatesAreDetected, false)
GX_OMD_TYPED_FLAG(DeletesAreDetected, false)
GX_OMD_TYPED_FLAG(InsertsAreDetected, false)
GX_OMD_FLAG(SupportsBatchUpdates, true)
