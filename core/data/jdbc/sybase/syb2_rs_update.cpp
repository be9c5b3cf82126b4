// GXSYB2ResultSet's row changes: the update record's setters, the new row
// (an INSERT on a second command of the connection), the cursor's current
// row changed or deleted through the cursor (CS_CURSOR_UPDATE,
// CS_CURSOR_DELETE), and TEXT and IMAGE values: written as NULL by the
// statement, the row found again, each column's I/O descriptor read, then
// the caller's pieces sent with ct_send_data.
#include <algorithm>
#include <cstring>
#include <new>

#include "driver_kit/query_text.h"
#include "syb2_error.h"
#include "syb2_result_set.h"
#include "syb2_row_values.h"
#include "syb2_statement.h"

namespace {

constexpr uint32_t GXM_SYB2_NOTLONG = 0x80310041;
constexpr uint32_t GXM_SYB2_NOTFINDABLE = 0x803100E8;
constexpr uint32_t GXM_SYB2_NOTANAME = 0x803100E9;
constexpr uint32_t GXM_SYB2_OUTOFRANGE = 0x803100EA;
constexpr HRESULT GXE_VALUE_RANGE = 0x80240011;

// A column counts as part of the row's key when the server marked it as a key or as a version key;
// either bit is enough.
bool KeyColumn(const syb2::GXSYB2Column& c) { return (c.server.status & (CS_KEY | CS_VERSION_KEY)) != 0; }

// Client-Library takes its text arguments as non-const pointers. The pointer belongs to the
// string, which must stay alive and unchanged until the call that uses it is over.
char* Text(const std::string& text) { return const_cast<char*>(text.c_str()); }

}  // namespace

// --- The record ------------------------------------------------------------------------

bool GXSYB2ResultSet::AllocUpdateBuffer() {
  // The record is made at the first setter call and kept afterwards, so a result set that is
  // merely read pays nothing for it. The names are copied with slot 0 left empty, which keeps them
  // indexed by the one-based column number.
  if (m_update) return true;
  try {
    m_update = std::make_unique<syb2::GXSYB2UpdateRecord>(ColumnCount());
    m_columnNames.assign(m_columns.size(), std::string());
    for (size_t c = 1; c < m_columns.size(); ++c) m_columnNames[c] = m_columns[c].name;
  } catch (const std::bad_alloc&) {
    // The record may already exist when copying the names runs out of memory. Dropping it makes
    // the next call start over; otherwise the early return above would accept a record without its
    // names.
    m_update.reset();
    Refuse(GXM_SYB2_NOMEMORY, GXE_OUTOFMEMORY, "GXSYB2ResultSet::AllocUpdateBuffer");
    return false;
  }
  return true;
}

// The setters end here. A value is recorded for the column and nothing goes to the server until
// InsertRow or UpdateRow. The column number is checked before the record is created, so a bad
// number does not allocate one.
HRESULT GXSYB2ResultSet::Store(unsigned long column, syb2::UpdateValue value) {
  if (!Valid(column)) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::Update");
  if (!AllocUpdateBuffer()) return GXE_OUTOFMEMORY;
  m_update->Set(column, std::move(value));
  return GX_OK;
}

HRESULT GXSYB2ResultSet::UpdateNull(unsigned long column) { return Store(column, {}); }

// The boolean, byte, short and int setters come through here too. A value that does not fit is
// refused before Store, so whatever was recorded for the column earlier stays in place.
HRESULT GXSYB2ResultSet::UpdateLong(unsigned long column, long value) {
  syb2::UpdateValue v;
  if (!syb2::IntegerValue(value, &v)) return Refuse(GXM_SYB2_OUTOFRANGE, GXE_VALUE_RANGE, "GXSYB2ResultSet::UpdateLong");
  return Store(column, std::move(v));
}

HRESULT GXSYB2ResultSet::UpdateBoolean(unsigned long column, char value) {
  // Whether plain char is signed depends on the platform; the cast makes the byte 0xFF arrive as
  // -1 on each of them.
  return UpdateLong(column, static_cast<signed char>(value));
}
HRESULT GXSYB2ResultSet::UpdateByte(unsigned long column, unsigned char value) { return UpdateLong(column, value); }
HRESULT GXSYB2ResultSet::UpdateShort(unsigned long column, short value) { return UpdateLong(column, value); }
HRESULT GXSYB2ResultSet::UpdateInt(unsigned long column, int value) { return UpdateLong(column, value); }

HRESULT GXSYB2ResultSet::UpdateFloat(unsigned long column, float value) {
  syb2::UpdateValue v;
  v.kind = syb2::UpdateValue::kFloat;
  v.single = value;
  return Store(column, std::move(v));
}

HRESULT GXSYB2ResultSet::UpdateDouble(unsigned long column, double value) {
  syb2::UpdateValue v;
  v.kind = syb2::UpdateValue::kDouble;
  v.real = value;
  return Store(column, std::move(v));
}

HRESULT GXSYB2ResultSet::UpdateString(unsigned long column, const char* value) {
  if (!value) return GXE_CF_POINTER;
  syb2::UpdateValue v;
  v.kind = syb2::UpdateValue::kText;
  v.bytes = value;
  return Store(column, std::move(v));
}

HRESULT GXSYB2ResultSet::UpdateBytes(unsigned long column, const unsigned char* value) {
  if (!value) return GXE_CF_POINTER;
  syb2::UpdateValue v;
  v.kind = syb2::UpdateValue::kBytes;
  v.bytes = reinterpret_cast<const char*>(value);  // up to the first zero: no length comes
  return Store(column, std::move(v));
}

HRESULT GXSYB2ResultSet::StoreDate(unsigned long column, int year, int month, int day, int hour, int minute,
                                   int second, int millisecond) {
  syb2::UpdateValue v;
  v.kind = syb2::UpdateValue::kDateTime;
  // The fields are checked as one civil date and time, so an impossible part refuses the whole
  // value and leaves the record as it was.
  if (!syb2::MakeDateTime(year, month, day, hour, minute, second, millisecond, &v.when))
    return Refuse(GXM_SYB2_OUTOFRANGE, GXE_VALUE_RANGE, "GXSYB2ResultSet::UpdateDate");
  return Store(column, std::move(v));
}

namespace {

// A field counted from `base` as a civil one; out of int's range as -1
// (refused by the range check).
int Civil(int32_t field, int base) {
  // The sum is made in 64 bits because a field near INT32_MAX plus 1900 would overflow an int. A
  // year field of 124 with base 1900 gives 2024; a field of -1901 gives -1, and so does
  // 2000000000.
  const int64_t v = static_cast<int64_t>(field) + base;
  return v >= 0 && v <= 100000 ? static_cast<int>(v) : -1;
}

}  // namespace

HRESULT GXSYB2ResultSet::UpdateDate(unsigned long column, tagGXDate* value) {
  if (!value) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::UpdateDate");
  // The year field counts from 1900 and the month field from 0, while the day is already a civil
  // one: 124, 2, 5 is stored as 5 March 2024 at midnight.
  return StoreDate(column, Civil(value->year, 1900), Civil(value->month, 1), value->day, 0, 0, 0, 0);
}

HRESULT GXSYB2ResultSet::UpdateTime(unsigned long column, tagGXTime* value) {
  if (!value) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::UpdateTime");
  // A DATETIME cannot hold a time alone, so the time is placed on 1 January 1900.
  return StoreDate(column, 1900, 1, 1, value->hour, value->minute, value->second, 0);
}

HRESULT GXSYB2ResultSet::UpdateTimestamp(unsigned long column, tagGXTimestamp* value) {
  if (!value) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::UpdateTimestamp");
  // The fraction is in nanoseconds: 123456789 becomes 123 ms, the rest being cut off. A negative
  // fraction is turned into -1 explicitly, because dividing -5 by 1000000 would give 0 and pass as
  // valid.
  const int ms = value->fraction >= 0 ? value->fraction / 1000000 : -1;
  return StoreDate(column, Civil(value->year, 1900), Civil(value->month, 1), value->day, value->hour,
                   value->minute, value->second, ms);
}

// Records the announced length alone. The bytes come later through UpdateBlobPiece, once the row
// has been written and its descriptors read.
HRESULT GXSYB2ResultSet::StoreStream(unsigned long column, unsigned long length, bool text) {
  if (!Valid(column)) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::Update");
  // Only a TEXT or IMAGE column has a descriptor to write through.
  if (!m_columns[column].longData) return Refuse(GXM_SYB2_NOTLONG, GXE_NOTAVAILABLE);
  // The length ends up in the descriptor's total_txtlen, a signed 32-bit CS_INT, so anything above
  // 0x7fffffff is turned away here.
  if (length > 0x7fffffffUL) return Refuse(GXM_SYB2_OUTOFRANGE, GXE_VALUE_RANGE, "GXSYB2ResultSet::UpdateStream");
  syb2::UpdateValue v;
  v.kind = text ? syb2::UpdateValue::kTextStream : syb2::UpdateValue::kBinaryStream;
  v.length = length;
  return Store(column, std::move(v));
}

HRESULT GXSYB2ResultSet::UpdateAsciiStream(unsigned long column, unsigned long length) {
  return StoreStream(column, length, true);
}

HRESULT GXSYB2ResultSet::UpdateBinaryStream(unsigned long column, unsigned long length) {
  return StoreStream(column, length, false);
}

HRESULT GXSYB2ResultSet::RefreshRow() { return GXE_JDBC_NOTSUPPORTED; }

// Drops the marks of what was changed but keeps the record itself for the next row; without a
// record there is nothing to do.
HRESULT GXSYB2ResultSet::CancelRowUpdates() {
  if (m_update) m_update->ClearChanged();
  return GX_OK;
}

// Switching between the new row and the current one discards the recorded changes in both
// directions, so that values meant for one row are not written to the other.
HRESULT GXSYB2ResultSet::MoveToInsertRow() {
  m_insertRow = true;
  return CancelRowUpdates();
}

HRESULT GXSYB2ResultSet::MoveToCurrentRow() {
  m_insertRow = false;
  return CancelRowUpdates();
}

// --- Commands ---------------------------------------------------------------------------

gxsyb::GXCda* GXSYB2ResultSet::Second() {
  // The cursor occupies the statement's own command, so other statements run on this one, created
  // at first use on the same connection. If it cannot be made the answer is null and a later call
  // tries again.
  if (!m_second && m_conn) {
    m_second = GXPtr<gxsyb::GXCda>::Adopt(new (std::nothrow) gxsyb::GXCda(m_conn->Handle(), m_conn.get()));
    if (m_second && !m_second->Valid()) {
      ClientFailed("GXSYB2ResultSet second command");
      m_second.reset();
    }
  }
  return m_second.get();
}

namespace {

// Sends what `command` holds and reads its results: to the first row
// result when `rows`, else to their end (rows passed over). False for a
// failed send, a failed statement or an end other than CS_END_RESULTS.
bool SendAndDrain(CS_CONNECTION* connection, CS_COMMAND* command, bool rows) {
  const CS_RETCODE sent = ct_send(command);
  if (sent == CS_PENDING) {
    // An asynchronous command is not finished when ct_send returns; its outcome is the one the
    // wait reports.
    const CS_RETCODE status = syb2::BusyWait(connection);
    if (status != CS_SUCCEED && status != CS_PENDING) return false;
  } else if (sent != CS_SUCCEED) {
    return false;
  }
  CS_INT type = 0;
  CS_RETCODE rc;
  bool failed = false;
  while ((rc = ct_results(command, &type)) == CS_SUCCEED) {
    switch (type) {
      // A failure is noted but reading goes on, so that the remaining results are consumed and the
      // command can be used again.
      case CS_CMD_FAIL: failed = true; break;
      case CS_ROW_RESULT:
        // Returns with the rows still unread: the caller has to fetch them and cancel the rest.
        // After a failed statement the rows are discarded like the other results below.
        if (rows && !failed) return true;
        [[fallthrough]];
      case CS_PARAM_RESULT: case CS_STATUS_RESULT: case CS_COMPUTE_RESULT: case CS_CURSOR_RESULT:
        ct_cancel(nullptr, command, CS_CANCEL_CURRENT);
        break;
      default: break;
    }
  }
  // A caller that asked for rows and got here saw no usable row result, which counts as a failure
  // even when the results ended normally.
  return !failed && !rows && rc == CS_END_RESULTS;
}

}  // namespace

HRESULT GXSYB2ResultSet::RunSecond(const char* label, const std::string& text,
                                   const std::vector<syb2::UpdateParam>& params, bool rows) {
  gxsyb::GXCda* cda = Second();
  if (!cda) return GXE_NOTAVAILABLE;
  CS_COMMAND* command = cda->Command();
  // The second command is reused, and a descriptor query or an unfinished piece may have left
  // something on it that would make the next ct_command fail.
  ct_cancel(nullptr, command, CS_CANCEL_ALL);
  m_module->TraceSql(label, text.c_str());
  // The order is fixed by Client-Library: the text first, then the parameters it refers to, then
  // the send.
  if (ct_command(command, CS_LANG_CMD, Text(text), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED ||
      !syb2::SendUpdateParams(command, params) || !SendAndDrain(m_conn->Handle(), command, rows)) {
    ClientFailed(label);
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// Sends what was just set up on the cursor's own command and reads it to its end. The cursor's
// position lives on that command, so positioned changes cannot go through RunSecond.
HRESULT GXSYB2ResultSet::SendCursorCommand(const char* label) {
  if (!SendAndDrain(m_conn->Handle(), m_cda->Command(), false)) return ClientFailed(label);
  return GX_OK;
}

// Table, cursor and column names are joined into the SQL as they stand, unlike values, which
// travel as parameters. Names that a statement will use must therefore pass as identifiers first.
// The cursor name is checked just for the positioned commands.
HRESULT GXSYB2ResultSet::NamesUsable(const char* label, bool cursor) {
  auto refuse = [&](const std::string& name) {
    m_module->LogNonDBError(m_error.get(), GXM_SYB2_NOTANAME, GX_SYB2_ERROR, GX_MSGARG_STRING, label,
                            GX_MSGARG_STRING, name.substr(0, 200).c_str(), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  };
  if (!m_conn || !m_cda || !m_cda->Command()) return GXE_NOTAVAILABLE;
  if (!GXIsIdentifier(m_tableName.c_str())) return refuse(m_tableName);
  if (cursor && !GXIsIdentifier(m_cursorName.c_str())) return refuse(m_cursorName);
  // Changed columns appear in the statement and key columns in the WHERE clause; others are left
  // unchecked. An identity column is addressed by the syb_identity keyword, so its own name is not
  // needed there. Without a record there are no column names to check.
  for (size_t c = 1; m_update && c < m_columns.size(); ++c)
    if ((m_update->Changed(c) || KeyColumn(m_columns[c])) && !GXIsIdentifier(m_columnNames[c].c_str()))
      return refuse(m_columnNames[c]);
  return GX_OK;
}

// --- New rows and the cursor's row --------------------------------------------------------

HRESULT GXSYB2ResultSet::InsertRow(unsigned long* needData) {
  if (!needData) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "insertRow");
  *needData = 2;
  // With no recorded change no statement is sent and the call succeeds. The 2 set above means that
  // no pieces are due; it becomes 1 once the descriptors of the new row are ready.
  if (!m_update || !m_update->AnyChanged()) return GX_OK;
  if (HRESULT hr = NamesUsable("GXSYB2ResultSet::InsertRow", false); hr != GX_OK) return hr;
  m_params.clear();
  m_pending.clear();
  if (m_update->InsertText(m_tableName, m_columnNames, &m_text, &m_params, &m_pending) != GX_OK) {
    m_pending.clear();
    return GXE_NOTAVAILABLE;
  }
  // Asked before the INSERT: afterwards the row would exist with its long columns NULL and no way
  // to reach them.
  if (!m_pending.empty() && !Findable()) {
    m_pending.clear();
    return Refuse(GXM_SYB2_NOTFINDABLE, GXE_NOTAVAILABLE, "GXSYB2ResultSet::InsertRow");
  }
  if (HRESULT hr = RunSecond("GXSYB2ResultSet::InsertRow", m_text, m_params); hr != GX_OK) {
    m_pending.clear();
    return hr;
  }
  if (m_pending.empty()) return GX_OK;
  // The new row's long columns need an UPDATE to NULL first. In Sybase that gives a column the
  // text pointer which a NULL from an INSERT does not create, and ct_send_data writes through that
  // pointer.
  if (HRESULT hr = FindPending(true); hr != GX_OK) return hr;
  *needData = 1;
  return GX_OK;
}

HRESULT GXSYB2ResultSet::UpdateRow(unsigned long* needData) {
  if (!needData) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "updateRow");
  if (!m_update || !m_update->AnyChanged()) return GX_OK;
  if (HRESULT hr = NamesUsable("GXSYB2ResultSet::UpdateRow", true); hr != GX_OK) return hr;
  m_params.clear();
  m_pending.clear();
  if (m_update->UpdateText(m_tableName, m_cursorName, m_columnNames, &m_text, &m_params, &m_pending) != GX_OK) {
    m_pending.clear();
    return GXE_NOTAVAILABLE;
  }
  // Checked before the change is sent, so a row that could not be found again keeps its old
  // values.
  if (!m_pending.empty() && !Findable()) {
    m_pending.clear();
    return Refuse(GXM_SYB2_NOTFINDABLE, GXE_NOTAVAILABLE, "GXSYB2ResultSet::UpdateRow");
  }
  m_module->TraceSql("GXSYB2ResultSet::UpdateRow", m_text.c_str());
  CS_COMMAND* command = m_cda->Command();
  // The position comes from the open cursor, so the text carries no search condition of its own.
  // Table name, text and parameters are all set up on the cursor's command before
  // SendCursorCommand sends them.
  if (ct_cursor(command, CS_CURSOR_UPDATE, Text(m_tableName), CS_NULLTERM, Text(m_text), CS_NULLTERM, CS_UNUSED) !=
          CS_SUCCEED ||
      !syb2::SendUpdateParams(command, m_params)) {
    m_pending.clear();
    return ClientFailed("updateRow ");
  }
  if (HRESULT hr = SendCursorCommand("GXSYB2ResultSet::UpdateRow"); hr != GX_OK) {
    m_pending.clear();
    return hr;
  }
  if (m_pending.empty()) return GX_OK;
  *needData = 1;
  // No second UPDATE is needed here: the cursor update has itself set the pending columns to NULL.
  return FindPending(false);
}

HRESULT GXSYB2ResultSet::DeleteRow() {
  if (HRESULT hr = NamesUsable("GXSYB2ResultSet::DeleteRow", true); hr != GX_OK) return hr;
  // The cursor's current row is deleted by table name alone. The update record plays no part, so
  // this works when no setter was ever called.
  if (ct_cursor(m_cda->Command(), CS_CURSOR_DELETE, Text(m_tableName), CS_NULLTERM, nullptr, CS_UNUSED, CS_UNUSED) !=
      CS_SUCCEED)
    return ClientFailed("deleteRow ");
  return SendCursorCommand("GXSYB2ResultSet::DeleteRow");
}

// --- Finding the row again ------------------------------------------------------------------

bool GXSYB2ResultSet::Findable() const {
  // The tests here follow the choices BuildWhereClause makes, and the two have to be changed
  // together. A new row with an identity column can be found by the number the server gave it,
  // whatever its keys are.
  if (m_identity && m_insertRow) return true;
  bool key = false;
  for (size_t c = 1; c < m_columns.size(); ++c) {
    if (!KeyColumn(m_columns[c])) continue;
    // A new row's key is what the caller gave it.
    if (m_insertRow && !m_update->Changed(c)) return false;
    key = true;
  }
  // Without a key, a current row can still be found by its identity value, provided the fetched
  // page that holds this value is there.
  return key || (m_identity && !m_insertRow && m_page);
}

HRESULT GXSYB2ResultSet::BuildWhereClause(std::string* clause, std::vector<syb2::UpdateParam>* params) {
  if (!clause || !params) return GXE_NOTAVAILABLE;
  clause->assign(" WHERE ");
  if (m_identity && m_insertRow) {
    long id = 0;
    // @@identity is the last identity value generated on this connection, so it has to be read
    // before another INSERT runs there. It goes through the second command, as the INSERT did.
    if (syb2::ExecuteWithInteger(m_conn.get(), Second(), "select @@identity", &id,
                                 "GXSYB2ResultSet::BuildWhereClause") != GX_OK)
      return ClientFailed("GXSYB2ResultSet::BuildWhereClause");
    syb2::UpdateValue v;
    v.kind = syb2::UpdateValue::kInt;
    v.integer = static_cast<CS_INT>(id);
    clause->append("syb_identity = ");
    return syb2::AppendParam(v, clause, params);
  }
  // The current row's value of a column as the page holds it, in its
  // bind format.
  auto current = [&](unsigned long c) {
    // An indicator of -1 means SQL NULL, which needs IS NULL because a comparison with = does not
    // match it reliably.
    if (Indicator(c) == -1) {
      clause->append(" IS NULL");
      return;
    }
    const auto* value = Value(c);
    CS_INT length = std::max<CS_INT>(Copied(c), 0);
    // Character data ends at its first zero byte or at the smaller of the copied length and the
    // column's width, so a missing terminator is harmless. With 6 bytes copied, width 30 and
    // "ABCDE" plus a zero, the length is 5.
    if (BindType(c) == CS_CHAR_TYPE)
      length = static_cast<CS_INT>(strnlen(reinterpret_cast<const char*>(value),
                                           static_cast<size_t>(std::min(length, m_widths[c]))));
    clause->append(" = ");
    syb2::AppendBytes(BindType(c), value, length, clause, params);
  };
  bool key = false;
  for (unsigned long c = 1; c < m_columns.size(); ++c) {
    if (!KeyColumn(m_columns[c])) continue;
    if (key) clause->append(" AND ");
    key = true;
    clause->append(m_columnNames[c]);
    // The statement has already run, so a changed key column is searched by its new value. A
    // streamed one was written as NULL and is searched as that. For instance, a key moved from 7
    // to 9 is looked for as 9.
    if (m_update->Changed(c)) {
      const syb2::UpdateValue& v = m_update->Value(c);
      if (v.kind == syb2::UpdateValue::kNull || v.Stream()) {
        clause->append(" IS NULL");
      } else {
        clause->append(" = ");
        if (HRESULT hr = syb2::AppendParam(v, clause, params); hr != GX_OK) return hr;
      }
    } else if (!m_insertRow && m_page) {
      // An untouched key column still has the value that was fetched with the row.
      current(c);
    } else {
      return Refuse(GXM_SYB2_NOTFINDABLE, GXE_NOTAVAILABLE, "GXSYB2ResultSet::BuildWhereClause");
    }
  }
  if (key) return GX_OK;
  // The last resort for a current row without key columns: its identity value from the page,
  // compared through the syb_identity keyword.
  if (m_identity && !m_insertRow && m_page) {
    for (unsigned long c = 1; c < m_columns.size(); ++c) {
      if (!m_columns[c].identity) continue;
      clause->append("syb_identity");
      current(c);
      return GX_OK;
    }
  }
  return Refuse(GXM_SYB2_NOTFINDABLE, GXE_NOTAVAILABLE, "GXSYB2ResultSet::BuildWhereClause");
}

HRESULT GXSYB2ResultSet::UpdateBlobToNull(const std::string& clause, const std::vector<syb2::UpdateParam>& params) {
  std::string text = "UPDATE " + m_tableName + " SET ";
  for (unsigned long c : m_pending) text.append(m_columnNames[c]).append(" = NULL,");
  // Removes the comma after the last column, which presumes that at least one column is pending.
  // Two columns a and b give "SET a = NULL,b = NULL" before the clause.
  text.pop_back();
  text.append(clause);
  return RunSecond("GXSYB2ResultSet::UpdateBlobToNull", text, params);
}

HRESULT GXSYB2ResultSet::GetIODesc(const std::string& clause, const std::vector<syb2::UpdateParam>& params) {
  // The select list follows the order of m_pending, so item k + 1 of the row belongs to
  // m_pending[k] and to m_descriptors[k].
  std::string text = "SELECT ";
  for (unsigned long c : m_pending) text.append(m_columnNames[c]).push_back(',');
  text.back() = ' ';
  text.append("FROM ").append(m_tableName).append(clause);
  if (HRESULT hr = RunSecond("GXSYB2ResultSet::GetIODesc", text, params, true); hr != GX_OK) return hr;
  CS_COMMAND* command = m_second->Command();
  // Each way out after the query was sent goes through this, because unread rows would block the
  // second command for the pieces that follow.
  auto end = [&](HRESULT hr) {
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    return hr;
  };
  CS_INT rows = 0;
  CS_RETCODE rc = ct_fetch(command, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows);
  if (rc == CS_END_DATA)
    return end(Refuse(GXM_SYB2_NORECORD, GXE_NOTAVAILABLE, "GXSYB2ResultSet::GetIODesc: No data is selected"));
  if (rc != CS_SUCCEED && rc != CS_ROW_FAIL) return end(ClientFailed("GXSYB2ResultSet::GetIODesc"));
  m_descriptors.assign(m_pending.size(), CS_IODESC{});
  for (size_t k = 0; k < m_pending.size(); ++k) {
    const auto item = static_cast<CS_INT>(k + 1);
    char scratch[1];
    // Client-Library has a column's descriptor ready after a ct_get_data on that column. A read of
    // zero bytes is enough and transfers none of the value.
    rc = ct_get_data(command, item, scratch, 0, nullptr);
    if ((rc != CS_SUCCEED && rc != CS_END_ITEM && rc != CS_END_DATA) ||
        ct_data_info(command, CS_GET, item, &m_descriptors[k]) != CS_SUCCEED)
      return end(ClientFailed("GXSYB2ResultSet::GetIODesc"));
    // The length announced for the column, as the statement was made.
    m_descriptors[k].total_txtlen = static_cast<CS_INT>(m_update->Value(m_pending[k]).length);
  }
  // A second fetch tests whether the clause matched one row. Further rows are merely logged as a
  // warning, and the pieces go to the first row.
  rc = ct_fetch(command, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows);
  if (rc == CS_SUCCEED)
    Refuse(GXM_SYB2_NORECORD, GX_OK, "GXSYB2ResultSet::GetIODesc: Multiple rows are selected", GX_SYB2_WARNING);
  else if (rc != CS_END_DATA && rc != CS_END_ITEM)
    return end(ClientFailed("GXSYB2ResultSet::GetIODesc"));
  m_piece = 0;
  return end(GX_OK);
}

// Runs the steps that lead from a written row to writable descriptors, and the order matters: the
// clause, the NULLs when asked for, then the descriptors. On a failure the pending list is
// emptied, so GetBlobColumn reports no column.
HRESULT GXSYB2ResultSet::FindPending(bool nullFirst) {
  std::string clause;
  std::vector<syb2::UpdateParam> params;
  HRESULT hr = BuildWhereClause(&clause, &params);
  if (hr == GX_OK && nullFirst) hr = UpdateBlobToNull(clause, params);
  if (hr == GX_OK) hr = GetIODesc(clause, params);
  if (hr != GX_OK) m_pending.clear();
  return hr;
}

// --- The pieces -----------------------------------------------------------------------------

HRESULT GXSYB2ResultSet::GetBlobColumn(unsigned long* column) {
  if (!column) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "getBlobColumn");
  *column = 0;
  // Column 0 tells the caller that no further long value is due. Columns are handed out in the
  // order of m_pending, and m_piece moves on when UpdateBlobPiece finishes one, not here; calling
  // this again beforehand starts the same column anew.
  if (m_piece >= m_pending.size() || !m_second) return GX_OK;
  const unsigned long c = m_pending[m_piece];
  CS_COMMAND* command = m_second->Command();
  ct_cancel(nullptr, command, CS_CANCEL_ALL);
  if (ct_command(command, CS_SEND_DATA_CMD, nullptr, CS_UNUSED, CS_COLUMN_DATA) != CS_SUCCEED)
    return ClientFailed("GetBlobColumn");
  // The descriptor must be set after ct_command and before the first ct_send_data. log_on_update
  // asks the server to record the write in the transaction log; it is set on a copy, so the stored
  // descriptor stays as it was read.
  CS_IODESC descriptor = m_descriptors[m_piece];
  descriptor.log_on_update = CS_TRUE;
  if (ct_data_info(command, CS_SET, CS_UNUSED, &descriptor) != CS_SUCCEED) return ClientFailed("GetBlobColumn");
  *column = c;
  return GX_OK;
}

HRESULT GXSYB2ResultSet::UpdateBlobPiece(const unsigned char* data, int length) {
  if (!data) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "updateBlobPiece");
  if (m_piece >= m_pending.size() || !m_second)
    return Refuse(GXM_SYB2_NORECORD, GXE_NOTAVAILABLE, "GXSYB2ResultSet::UpdateBlobPiece: no column is due");
  CS_COMMAND* command = m_second->Command();
  // A positive length adds a piece; zero or less ends the column. The pieces must add up to the
  // length announced with the stream setter, since the server was told that total. The data
  // pointer has to be non-null for the ending call too.
  if (length >= 1) {
    if (ct_send_data(command, const_cast<unsigned char*>(data), length) != CS_SUCCEED)
      return ClientFailed("UpdateBlobPiece");
    return GX_OK;
  }
  // The column's last piece: its bytes go to the server.
  if (!SendAndDrain(m_conn->Handle(), command, false)) {
    // m_piece has not moved at this point, so after a failure GetBlobColumn offers the same column
    // again.
    ClientFailed("GXSYB2ResultSet::UpdateBlobPiece");
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    return GXE_NOTAVAILABLE;
  }
  ++m_piece;
  return GX_OK;
}
