/*
 * Turns result codes into message text and SQLite failures into result codes. The two directions
 * share the Code enum: code_for_sqlite() picks a code from what SQLite reported, and
 * format_message() gives a code its prefix and its text, falling back on the table that
 * code_text() searches. There is no state beyond the constant table, so the order of calls does
 * not matter.
 */
#include "ora_codes.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace gxoci {
namespace {

// One row of kTexts. The text is a string literal, so the pointer that code_text() hands out stays
// valid for the whole run and must not be freed.
struct CodeText {
  int code;
  const char* text;
};

// The texts callers see through oerhms for the codes this library sets.
constexpr CodeText kTexts[] = {
    {kOk, "normal, successful completion"},
    {kNoStatement, "no statement parsed"},
    {kUniqueViolated, "unique constraint violated"},
    {kMaxProcesses, "maximum number of processes exceeded"},
    {kResourceBusy, "resource busy and acquire with NOWAIT specified"},
    {kInterruptHandlers, "maximum number of interrupt handlers exceeded"},
    {kInvalidSql, "invalid SQL statement"},
    {kInvalidColumn, "invalid column name"},
    {kInvalidCharacter, "invalid character"},
    {kInconsistentTypes, "inconsistent datatypes"},
    {kNotProperlyEnded, "SQL command not properly ended"},
    {kNoTable, "table or view does not exist"},
    {kNameUsed, "name is already used by an existing object"},
    {kInvalidCursor, "invalid cursor"},
    {kFetchSequence, "fetch out of sequence"},
    {kNotInSelect, "variable not in select list"},
    {kNotAllBound, "not all variables bound"},
    {kInvalidOperation, "invalid call in this state"},
    {kNotLoggedOn, "not logged on"},
    {kCancelled, "user requested cancel of current operation"},
    {kInvalidLogin, "invalid username/password; logon denied"},
    {kIllegalVariable, "illegal variable name/number"},
    {kStringTooLong, "result of string concatenation is too long"},
    {kNoData, "no data found"},
    {kNullValue, "fetched column value is NULL"},
    {kTruncated, "fetched column value was truncated"},
    {kCannotInsertNull, "cannot insert NULL"},
    {kExactFetch, "exact fetch returns more than requested number of rows"},
    {kIntegerOverflow, "converting column overflows integer datatype"},
    {kInvalidHex, "invalid hex number"},
    {kInvalidRowid, "invalid ROWID"},
    {kOuterJoinTwoTables, "two tables cannot be outer-joined to each other"},
    {kEscapeLength, "escape character must be character string of length 1"},
    {kSetTransactionFirst, "SET TRANSACTION must be first statement of transaction"},
    {kReadOnlyTransaction, "may not perform insert/delete/update operation inside a READ ONLY transaction"},
    {kOuterJoinOnePredicate, "a predicate may reference only one outer-joined table"},
    {kOuterJoinOr, "outer join operator (+) not allowed in operand of OR or IN"},
    {kSubordinateCommit, "COMMIT is not allowed in a subordinate session"},
    {kWouldBlock, "operation would block"},
    {kQuoteNotTerminated, "quoted string not properly terminated"},
    {kInvalidNumber, "invalid number"},
    {kBadDate, "literal does not match format string"},
    {kDateOutOfRange, "year must be between 1 and 9999"},
    {kDataCorrupt, "data block corrupted"},
    {kIoError, "I/O error on the database file"},
    {kSequenceMissing, "sequence does not exist"},
    {kCheckViolated, "check constraint violated"},
    {kParentKeyMissing, "integrity constraint violated - parent key not found"},
    {kNeedPiece, "the next piece to be inserted is required"},
    {kPiecePending, "the buffer for the next piece to be fetched is required"},
    {kUnsupportedType, "unsupported datatype or representation"},
    {kOutOfMemory, "out of process memory"},
    {kTriggerMissing, "trigger does not exist"},
    {kValueError, "PL/SQL: numeric or value error"},
    {kPlsqlError, "PL/SQL: statement ignored"},
    {kCurrvalUndefined, "sequence CURRVAL is not yet defined in this session"},
    {kSequenceExhausted, "sequence NEXTVAL exceeds its limit and cannot be instantiated"},
    {kCannotSerialize, "can't serialize access for this transaction"},
    {kTooLarge, "value too large for column"},
    {kUnknownAlias, "TNS:could not resolve service name"},
    {kNameLookup, "TNS:name lookup failure"},
    {kDedicatedServer, "TNS:listener failed to start a dedicated server process"},
};

}  // namespace

// A linear search in table order; with a duplicate code the first row would win. A code without a
// row, such as kUserDefined, gives null, which format_message() handles.
const char* code_text(int code) {
  for (const auto& t : kTexts)
    if (t.code == code) return t.text;
  return nullptr;
}

// The number is padded with zeros to five digits: 942 with an empty text gives "ORA-00942: table
// or view does not exist". A code without a row still gives a readable message: 20000 with an
// empty text ends in "message 20000 not found".
std::string format_message(int code, const std::string& text) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
  if (!text.empty()) return prefix + text;
  const char* stock = code_text(code);
  if (stock) return prefix + std::string(stock);
  char unknown[64];
  std::snprintf(unknown, sizeof unknown, "message %d not found", code);
  return prefix + std::string(unknown);
}

// Goes from the most exact evidence to the vaguest: a code written in the message, then the
// extended result code, then the primary code, then words in the message. It has no branch for
// success, so SQLITE_OK would come out as kInvalidSql; call it for failures only.
int code_for_sqlite(int extended_rc, const char* message) {
  if (message && std::strncmp(message, "ORA-", 4) == 0) {
    int code = 0;
    const char* p = message + 4;
    // At most five digits are read, so the value cannot overflow. "ORA-01722: x" gives 1722, while
    // "ORA-942: x" and "ORA-123456: x" do not fit the form and fall through to the result code.
    int digits = 0;
    while (*p >= '0' && *p <= '9' && digits < 5) code = code * 10 + (*p++ - '0'), ++digits;
    // Zero is turned down because it equals kOk and would report a failure as success.
    if (digits == 5 && *p == ':' && code > 0) return code;
  }
  // A null message becomes an empty one, so the searches at the end find nothing instead of
  // reading through null.
  const std::string msg = message ? message : "";
  auto has = [&](const char* s) { return msg.find(s) != std::string::npos; };
  // These extended codes need their own answer before the mask below drops the detail.
  // SQLITE_BUSY_SNAPSHOT, for one, would otherwise become plain SQLITE_BUSY and be reported as
  // kResourceBusy.
  switch (extended_rc) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
      return kUniqueViolated;
    case SQLITE_CONSTRAINT_NOTNULL:
      return kCannotInsertNull;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
      return kParentKeyMissing;
    case SQLITE_CONSTRAINT_CHECK:
      return kCheckViolated;
    // SQLite sets this when a trigger calls RAISE(); a message in the "ORA-nnnnn:" form has
    // already returned its own code above.
    case SQLITE_CONSTRAINT_TRIGGER:
      return kUserDefined;
    case SQLITE_BUSY_SNAPSHOT:
      return kCannotSerialize;
    case SQLITE_ABORT_ROLLBACK:
      return kFetchSequence;  // a query whose transaction was rolled back under it
    default:
      break;
  }
  // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 & 0xff
  // is 10, SQLITE_IOERR. One case thus covers a whole family of extended codes.
  switch (extended_rc & 0xff) {
    // The constraint kinds not singled out above end here.
    case SQLITE_CONSTRAINT:
      return kCheckViolated;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kResourceBusy;
    case SQLITE_NOMEM:
      return kOutOfMemory;
    case SQLITE_TOOBIG:
      return kStringTooLong;
    case SQLITE_MISMATCH:
      return kInconsistentTypes;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return kDataCorrupt;
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
      return kIoError;
    // SQLite gives this for a bind index that the statement does not have.
    case SQLITE_RANGE:
      return kIllegalVariable;
    case SQLITE_INTERRUPT:
      return kCancelled;
    default:
      break;
  }
  // Errors in the SQL itself mostly arrive as the general SQLITE_ERROR, so the wording is all that
  // tells them apart. The search is case-sensitive and depends on SQLite's own message texts; if
  // those change, the result falls back to kInvalidSql.
  if (has("no such table") || has("no such view")) return kNoTable;
  if (has("no such column")) return kInvalidColumn;
  if (has("already exists")) return kNameUsed;
  if (has("no such trigger")) return kTriggerMissing;
  if (has("ESCAPE expression must be a single character")) return kEscapeLength;
  return kInvalidSql;
}

}  // namespace gxoci
