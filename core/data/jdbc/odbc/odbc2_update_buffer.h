// The update buffer of an updatable result set: one new value per column,
// with a set flag, and the statements made from it: "INSERT INTO t (a,b)
// VALUES (?,?)", "UPDATE t SET a=?,b=? WHERE CURRENT OF "cursor"" and
// "DELETE FROM t WHERE CURRENT OF "cursor"". Every value goes as a
// parameter (AppendValue writes its marker and records how it binds); no
// value is ever written into the text. Table and column names must be
// plain identifiers, the cursor name is written quoted.
//
// Dates and times come as the update operations take them (the year from
// 1900, the month from 0) and go as ODBC structures; a timestamp keeps the
// fraction the DBMS kind stores: none on Oracle, Access and Informix,
// milliseconds on SQL Server, microseconds elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gx/records.h"
#include "odbc2_api.h"

struct GXODBC2UpdateColumn {
  std::string name;
  SQLSMALLINT sqlType = 0;
  unsigned long kind = 0;  // SQLTypeToDBType
  SQLULEN precision = 0;
  SQLSMALLINT scale = 0;
};

struct GXODBC2UpdateValue {
  enum Kind { kNone, kNull, kLong, kDouble, kText, kBytes, kDate, kTime, kTimestamp, kStream };
  Kind kind = kNone;
  int64_t number = 0;
  double real = 0;
  std::string bytes;  // a text or a byte block
  DATE_STRUCT date{};
  TIME_STRUCT time{};
  TIMESTAMP_STRUCT timestamp{};
  SQLSMALLINT digits = 0;   // of a timestamp's fraction
  SQLULEN streamLength = 0;
  SQLSMALLINT streamCType = 0;
};

// One marker of a generated statement and its binding. `data` points into
// `storage`, or is the column's ordinal for a stream (data at execution:
// SQLParamData hands the ordinal back).
struct GXODBC2UpdateParam {
  unsigned long ordinal = 0;
  SQLSMALLINT cType = 0;
  SQLSMALLINT sqlType = 0;
  SQLULEN columnSize = 0;
  SQLSMALLINT digits = 0;
  std::vector<uint8_t> storage;
  SQLPOINTER data = nullptr;
  SQLLEN bufferLength = 0;
  SQLLEN indicator = 0;
  SQLULEN streamLength = 0;
  bool atExecution = false;
};

// Appends "?" for `value` of `column` (ordinal `ordinal`) to `text` and its
// binding to `params`. 0x80240011 for a value that cannot be bound.
HRESULT AppendValue(std::string* text, const GXODBC2UpdateValue& value, const GXODBC2UpdateColumn& column,
                    unsigned long ordinal, std::vector<GXODBC2UpdateParam>* params);

// The ODBC forms of the update operations' dates (fields wrapped into
// their ranges as the literals of the older form did: year + 1900 modulo
// 9999, month + 1 modulo 13, day modulo 32, hours modulo 24, minutes and
// seconds modulo 60).
DATE_STRUCT GXODBC2UpdateDate(const tagGXDate& date);
TIME_STRUCT GXODBC2UpdateTime(const tagGXTime& time);
// `digits` (0, 3 or 6 by DBMS kind) of the fraction kept.
TIMESTAMP_STRUCT GXODBC2UpdateTimestamp(const tagGXTimestamp& timestamp, SQLSMALLINT digits);
SQLSMALLINT GXODBC2FractionDigits(int32_t dbmsKind);

class GXODBC2UpdateBuffer {
 public:
  explicit GXODBC2UpdateBuffer(std::vector<GXODBC2UpdateColumn> columns)
      : m_columns(std::move(columns)), m_values(m_columns.size()), m_set(m_columns.size(), false) {}

  size_t Count() const { return m_columns.size(); }
  // Null outside 1..Count().
  const GXODBC2UpdateColumn* Column(unsigned long ordinal) const {
    return ordinal >= 1 && ordinal <= m_columns.size() ? &m_columns[ordinal - 1] : nullptr;
  }
  // Stores the column's new value and sets its flag (ordinal checked by the caller).
  void Set(unsigned long ordinal, GXODBC2UpdateValue value) {
    m_values[ordinal - 1] = std::move(value);
    m_set[ordinal - 1] = true;
  }
  void ClearFlags() { m_set.assign(m_set.size(), false); }
  bool AnySet() const;
  bool IsSet(unsigned long ordinal) const { return m_set[ordinal - 1]; }

  // The statements, with their parameters in marker order. 0; on a name
  // that cannot stand in SQL, GXE_NOTAVAILABLE with the name in `*badName`.
  HRESULT InsertText(const std::string& table, std::string* text, std::vector<GXODBC2UpdateParam>* params,
                     std::string* badName) const;
  HRESULT UpdateText(const std::string& table, const std::string& cursor, std::string* text,
                     std::vector<GXODBC2UpdateParam>* params, std::string* badName) const;
  static HRESULT DeleteText(const std::string& table, const std::string& cursor, std::string* text,
                            std::string* badName);

 private:
  // The flagged columns' names checked; false with the bad one named.
  bool NamesUsable(const std::string& table, std::string* badName) const;

  std::vector<GXODBC2UpdateColumn> m_columns;
  std::vector<GXODBC2UpdateValue> m_values;
  std::vector<bool> m_set;
};

// `name` between double quotes, each double quote in it doubled.
std::string GXODBC2QuotedName(const std::string& name);
