// Return codes and their texts, and how SQLite's failures map onto them.
#pragma once

#include <cstdint>
#include <string>

namespace gxoci {

enum Code : uint16_t {
  kOk = 0,
  kUniqueViolated = 1,
  kMaxProcesses = 20,
  kResourceBusy = 54,
  kInterruptHandlers = 568,
  kInvalidSql = 900,
  kInvalidColumn = 904,
  kInvalidCharacter = 911,
  kInconsistentTypes = 932,
  kNotProperlyEnded = 933,
  kNoTable = 942,
  kNameUsed = 955,
  kInvalidCursor = 1001,
  kFetchSequence = 1002,
  kNoStatement = 1003,
  kNotInSelect = 1007,
  kNotAllBound = 1008,
  kInvalidOperation = 1010,
  kNotLoggedOn = 1012,
  kCancelled = 1013,
  kInvalidLogin = 1017,
  kIllegalVariable = 1036,
  kStringTooLong = 1489,
  kNoData = 1403,
  kNullValue = 1405,
  kTruncated = 1406,
  kCannotInsertNull = 1400,
  kExactFetch = 1422,
  kIntegerOverflow = 1455,
  kInvalidHex = 1465,
  kInvalidRowid = 1410,
  kOuterJoinTwoTables = 1416,
  kEscapeLength = 1425,
  kSetTransactionFirst = 1453,
  kReadOnlyTransaction = 1456,
  kOuterJoinOnePredicate = 1468,
  kOuterJoinOr = 1719,
  kSubordinateCommit = 2089,
  kWouldBlock = 3123,
  kQuoteNotTerminated = 1756,
  kInvalidNumber = 1722,
  kBadDate = 1861,
  kDateOutOfRange = 1841,
  kDataCorrupt = 1578,
  kIoError = 1114,
  kSequenceMissing = 2289,
  kCheckViolated = 2290,
  kParentKeyMissing = 2291,
  kNeedPiece = 3129,
  kPiecePending = 3130,
  kUnsupportedType = 3115,
  kOutOfMemory = 4030,
  kTriggerMissing = 4080,
  kValueError = 6502,
  kPlsqlError = 6550,
  kCurrvalUndefined = 8002,
  kSequenceExhausted = 8004,
  kCannotSerialize = 8177,
  kTooLarge = 12899,
  kUnknownAlias = 12154,
  kNameLookup = 12545,
  kDedicatedServer = 12500,
  kUserDefined = 20000,
};

// The standard text of a code, without the "ORA-nnnnn: " prefix; null when
// the library has none.
const char* code_text(int code);

// "ORA-nnnnn: " followed by `text` (or the standard text when `text` is empty).
std::string format_message(int code, const std::string& text);

// Code for a failed SQLite call: its extended result code and message. A
// message that starts with "ORA-nnnnn: " (raised by the library's own SQL
// functions) gives that code.
int code_for_sqlite(int extended_rc, const char* message);

}  // namespace gxoci
