/*
 * Turns the pending column values of an updatable result set into parameterised statements. Values
 * are first brought into ODBC form, dates and times through the conversion functions, and stored
 * by ordinal; the text builders then check the names, walk the flagged columns in ascending order
 * and let AppendValue add one marker and one binding for each. That shared walk keeps the markers
 * and the parameter list in step. Nothing is executed here, and each parameter's `data` pointer is
 * left null for the code that binds it.
 */
#include "odbc2_update_buffer.h"

#include <algorithm>
#include <cstring>

#include "driver_kit/query_text.h"
#include "driver_kit/sql_values.h"
#include "gx/results.h"

namespace {

// The remainder in C++ takes the sign of the dividend, so a negative one is shifted up: -1 in a
// range of 24 gives 23. This matters because most of the ODBC fields filled from it are unsigned.
int Wrap(int64_t value, int64_t range) {
  const int64_t r = value % range;
  return static_cast<int>(r < 0 ? r + range : r);
}

bool IsTextType(SQLSMALLINT t) {
  return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_LONGVARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR ||
         t == SQL_WLONGVARCHAR;
}

bool IsBinaryType(SQLSMALLINT t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }

// Copies the bytes of `value`, so T must be a plain number or structure without pointers to own.
// Buffer length and indicator both become its size.
template <class T>
void Store(GXODBC2UpdateParam* p, const T& value) {
  p->storage.resize(sizeof value);
  std::memcpy(p->storage.data(), &value, sizeof value);
  p->bufferLength = static_cast<SQLLEN>(sizeof value);
  p->indicator = static_cast<SQLLEN>(sizeof value);
}

}  // namespace

// Year 124, month 1, day 29 becomes 2024-02-29. Year and month are widened to 64 bits before the
// addition, so extreme input cannot overflow.
DATE_STRUCT GXODBC2UpdateDate(const tagGXDate& d) {
  DATE_STRUCT out{};
  out.year = static_cast<SQLSMALLINT>(Wrap(int64_t{d.year} + 1900, 9999));
  out.month = static_cast<SQLUSMALLINT>(Wrap(int64_t{d.month} + 1, 13));
  out.day = static_cast<SQLUSMALLINT>(Wrap(d.day, 32));
  return out;
}

TIME_STRUCT GXODBC2UpdateTime(const tagGXTime& t) {
  TIME_STRUCT out{};
  out.hour = static_cast<SQLUSMALLINT>(Wrap(t.hour, 24));
  out.minute = static_cast<SQLUSMALLINT>(Wrap(t.minute, 60));
  out.second = static_cast<SQLUSMALLINT>(Wrap(t.second, 60));
  return out;
}

TIMESTAMP_STRUCT GXODBC2UpdateTimestamp(const tagGXTimestamp& ts, SQLSMALLINT digits) {
  const DATE_STRUCT d = GXODBC2UpdateDate(tagGXDate{ts.year, ts.month, ts.day});
  const TIME_STRUCT t = GXODBC2UpdateTime(tagGXTime{ts.hour, ts.minute, ts.second});
  TIMESTAMP_STRUCT out{};
  out.year = d.year;
  out.month = d.month;
  out.day = d.day;
  out.hour = t.hour;
  out.minute = t.minute;
  out.second = t.second;
  const int64_t fraction = Wrap(ts.fraction, 1000000000);
  int64_t unit = 1000000000;
  // Cuts the fraction, without rounding: with 3 digits `unit` falls to 1000000 and 123456789
  // becomes 123000000. With 0 digits it stays at 1000000000 and the whole fraction goes. The test
  // on `unit` stops it at 1, so the remainder below never divides by zero.
  for (SQLSMALLINT i = 0; i < digits && unit > 1; ++i) unit /= 10;
  out.fraction = static_cast<SQLUINTEGER>(fraction - fraction % unit);
  return out;
}

// The count is needed twice, for cutting the fraction and as the value's `digits`, from which
// AppendValue sizes the column; both should get the same number.
SQLSMALLINT GXODBC2FractionDigits(int32_t dbmsKind) {
  switch (dbmsKind) {
    case GX_DBMS_ORACLE: case GX_DBMS_ACCESS: case GX_DBMS_INFORMIX: return 0;
    case GX_DBMS_SQLSERVER: return 3;
    default: return 6;
  }
}

std::string GXODBC2QuotedName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// `text` and `params` are appended to only at the end, so a value that cannot be bound leaves both
// as they were.
HRESULT AppendValue(std::string* text, const GXODBC2UpdateValue& value, const GXODBC2UpdateColumn& column,
                    unsigned long ordinal, std::vector<GXODBC2UpdateParam>* params) {
  GXODBC2UpdateParam p;
  p.ordinal = ordinal;
  p.sqlType = column.sqlType;
  // Column defaults, which several kinds below replace. A precision of 0 is raised to 1, since
  // drivers may refuse a column size of 0.
  p.columnSize = std::max<SQLULEN>(column.precision, 1);
  p.digits = column.scale;
  switch (value.kind) {
    case GXODBC2UpdateValue::kNull:
      p.cType = SQL_C_CHAR;
      // The single byte gives the binding a real buffer; the indicator alone makes the value NULL.
      p.storage.assign(1, 0);
      p.bufferLength = 1;
      p.indicator = SQL_NULL_DATA;
      break;
    case GXODBC2UpdateValue::kLong:
      p.cType = SQL_C_SBIGINT;
      Store(&p, static_cast<SQLBIGINT>(value.number));
      break;
    case GXODBC2UpdateValue::kDouble:
      p.cType = SQL_C_DOUBLE;
      Store(&p, static_cast<SQLDOUBLE>(value.real));
      break;
    case GXODBC2UpdateValue::kText:
    case GXODBC2UpdateValue::kBytes: {
      const bool text = value.kind == GXODBC2UpdateValue::kText;
      p.cType = text ? SQL_C_CHAR : SQL_C_BINARY;
      p.storage.assign(value.bytes.begin(), value.bytes.end());
      // The terminator counts in the buffer length but not in the indicator: "abc" is stored in 4
      // bytes with an indicator of 3.
      if (text) p.storage.push_back(0);
      p.bufferLength = static_cast<SQLLEN>(p.storage.size());
      p.indicator = static_cast<SQLLEN>(value.bytes.size());
      // For text and binary columns the value's own length replaces the declared precision. A text
      // meant for another type, say a decimal, keeps the column's precision and scale.
      if (IsTextType(column.sqlType) || IsBinaryType(column.sqlType)) {
        p.columnSize = std::max<SQLULEN>(value.bytes.size(), 1);
        p.digits = 0;
      }
      break;
    }
    case GXODBC2UpdateValue::kDate:
      p.cType = SQL_C_DATE;
      p.columnSize = 10;
      p.digits = 0;
      Store(&p, value.date);
      break;
    case GXODBC2UpdateValue::kTime:
      p.cType = SQL_C_TIME;
      p.columnSize = 8;
      p.digits = 0;
      Store(&p, value.time);
      break;
    case GXODBC2UpdateValue::kTimestamp:
      p.cType = SQL_C_TIMESTAMP;
      p.digits = value.digits;
      // The size in characters: 19 for "yyyy-mm-dd hh:mm:ss", then one for the point and one per
      // digit, so 3 digits give 23 and 6 give 26.
      p.columnSize = value.digits ? 20 + static_cast<SQLULEN>(value.digits) : 19;
      Store(&p, value.timestamp);
      break;
    case GXODBC2UpdateValue::kStream:
      p.cType = value.streamCType;
      p.columnSize = std::max<SQLULEN>(value.streamLength, 1);
      p.digits = 0;
      p.streamLength = value.streamLength;
      p.atExecution = true;
      // No bytes are stored for a stream. The macro codes the length as a negative indicator (500
      // becomes -600), which tells the driver to ask for the data during execution.
      p.indicator = SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(value.streamLength));
      break;
    default: return GXE_CF_FAIL;  // nothing set: no value to bind
  }
  text->push_back('?');
  params->push_back(std::move(p));
  return GX_OK;
}

// --- Statements ----------------------------------------------------------------------

bool GXODBC2UpdateBuffer::AnySet() const { return std::find(m_set.begin(), m_set.end(), true) != m_set.end(); }

// Names go into the text unquoted and cannot be parameters, hence the check. A column without its
// flag is skipped, so an odd name there does not block the statement.
bool GXODBC2UpdateBuffer::NamesUsable(const std::string& table, std::string* badName) const {
  if (!GXIsIdentifier(table.c_str())) {
    *badName = table;
    return false;
  }
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (m_set[i] && !GXIsIdentifier(m_columns[i].name.c_str())) {
      *badName = m_columns[i].name;
      return false;
    }
  return true;
}

// At least one column should be flagged, see AnySet, or both lists come out empty. Use `params`
// only on success: a value that fails midway leaves the earlier bindings in it while `text` is
// empty.
HRESULT GXODBC2UpdateBuffer::InsertText(const std::string& table, std::string* text,
                                        std::vector<GXODBC2UpdateParam>* params, std::string* badName) const {
  text->clear();
  params->clear();
  if (!NamesUsable(table, badName)) return GXE_NOTAVAILABLE;
  std::string names, values;
  for (size_t i = 0; i < m_columns.size(); ++i) {
    if (!m_set[i]) continue;
    if (!names.empty()) {
      names += ',';
      values += ',';
    }
    names += m_columns[i].name;
    // The ordinal is the column's place, not the marker's: with columns 1 and 3 flagged, the two
    // markers carry ordinals 1 and 3.
    if (HRESULT hr = AppendValue(&values, m_values[i], m_columns[i], static_cast<unsigned long>(i + 1), params);
        hr != GX_OK)
      return GXE_NOTAVAILABLE;
  }
  *text = "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")";
  return GX_OK;
}

// Acts on the row where the named cursor stands, so the cursor must be open and positioned when
// the statement runs. The WHERE part adds no marker; the parameters are those of the SET list
// alone.
HRESULT GXODBC2UpdateBuffer::UpdateText(const std::string& table, const std::string& cursor, std::string* text,
                                        std::vector<GXODBC2UpdateParam>* params, std::string* badName) const {
  text->clear();
  params->clear();
  if (!NamesUsable(table, badName)) return GXE_NOTAVAILABLE;
  std::string sets;
  for (size_t i = 0; i < m_columns.size(); ++i) {
    if (!m_set[i]) continue;
    if (!sets.empty()) sets += ',';
    sets += m_columns[i].name + "=";
    if (AppendValue(&sets, m_values[i], m_columns[i], static_cast<unsigned long>(i + 1), params) != GX_OK)
      return GXE_NOTAVAILABLE;
  }
  *text = "UPDATE " + table + " SET " + sets + " WHERE CURRENT OF " + GXODBC2QuotedName(cursor);
  return GX_OK;
}

// Static, as it needs no column values; it therefore checks the table name itself and has no
// parameters to hand out.
HRESULT GXODBC2UpdateBuffer::DeleteText(const std::string& table, const std::string& cursor, std::string* text,
                                        std::string* badName) {
  text->clear();
  if (!GXIsIdentifier(table.c_str())) {
    *badName = table;
    return GXE_NOTAVAILABLE;
  }
  *text = "DELETE FROM " + table + " WHERE CURRENT OF " + GXODBC2QuotedName(cursor);
  return GX_OK;
}
