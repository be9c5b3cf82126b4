// The row changes of an updatable result set (GXODBC2ResultSet): the
// update buffer's operations and the statements made from it.
#include <cstdint>
#include <cstring>
#include <new>

#include "gx/log_args.h"
#include "odbc2_prepared.h"
#include "odbc2_result_set.h"

namespace {

// A change of no rows (SQL_NO_DATA) ran.
bool Ran(SQLRETURN rc) { return GXOdbcOk(rc) || rc == SQL_NO_DATA; }

}  // namespace

// Copies the described columns in their order, so an update ordinal counts result columns and
// bypasses the column map. A second call keeps the existing buffer and the values in it.
void GXODBC2ResultSet::AllocUpdateBuffer() {
  if (m_update) return;
  try {
    std::vector<GXODBC2UpdateColumn> columns;
    columns.reserve(m_columns.size());
    for (const Column& c : m_columns) columns.push_back({c.name, c.sqlType, c.kind, c.precision, c.scale});
    // Assigned only once the whole list is built. If memory runs out, m_update stays null, and the
    // operations that store or run a change then answer GXE_NOTAVAILABLE.
    m_update = std::make_unique<GXODBC2UpdateBuffer>(std::move(columns));
  } catch (const std::bad_alloc&) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NAMEMEMORY, GX_ODBC2_ERROR, GX_MSGARG_END);
  }
}

HRESULT GXODBC2ResultSet::Target(unsigned long ordinal, const GXODBC2UpdateColumn** out) const {
  *out = nullptr;
  if (!m_update) return GXE_NOTAVAILABLE;
  *out = m_update->Column(ordinal);
  return *out ? GX_OK : GXE_CF_POINTER;
}

HRESULT GXODBC2ResultSet::Store(unsigned long ordinal, GXODBC2UpdateValue value) {
  const GXODBC2UpdateColumn* column = nullptr;
  if (HRESULT hr = Target(ordinal, &column); hr != GX_OK) return hr;
  // Reached only with an ordinal Target has accepted. Storing sends nothing to the data source;
  // InsertRow or UpdateRow does that later.
  m_update->Set(ordinal, std::move(value));
  return GX_OK;
}

// --- Update operations -------------------------------------------------------------

HRESULT GXODBC2ResultSet::UpdateNull(unsigned long ordinal) {
  GXODBC2UpdateValue v;
  v.kind = GXODBC2UpdateValue::kNull;
  return Store(ordinal, std::move(v));
}

// The integer setters all end here, so the buffer knows a single integer kind, and fitting it to
// the column's SQL type is left to the statement builders and the driver.
HRESULT GXODBC2ResultSet::UpdateLong(unsigned long ordinal, long value) {
  GXODBC2UpdateValue v;
  v.kind = GXODBC2UpdateValue::kLong;
  v.number = value;
  return Store(ordinal, std::move(v));
}

HRESULT GXODBC2ResultSet::UpdateInt(unsigned long ordinal, int value) { return UpdateLong(ordinal, value); }
HRESULT GXODBC2ResultSet::UpdateShort(unsigned long ordinal, short value) { return UpdateLong(ordinal, value); }
HRESULT GXODBC2ResultSet::UpdateBoolean(unsigned long ordinal, char value) {
  // Whether plain char is signed depends on the platform. The cast fixes it, so the byte 0xFF is
  // stored as -1 everywhere, whereas UpdateByte stores it as 255.
  return UpdateLong(ordinal, static_cast<signed char>(value));
}
HRESULT GXODBC2ResultSet::UpdateByte(unsigned long ordinal, unsigned char value) { return UpdateLong(ordinal, value); }

HRESULT GXODBC2ResultSet::UpdateDouble(unsigned long ordinal, double value) {
  GXODBC2UpdateValue v;
  v.kind = GXODBC2UpdateValue::kDouble;
  v.real = value;
  return Store(ordinal, std::move(v));
}

// Widening is exact, so the stored double shows the float's own rounding: 0.1f goes in as about
// 0.100000001.
HRESULT GXODBC2ResultSet::UpdateFloat(unsigned long ordinal, float value) { return UpdateDouble(ordinal, value); }

HRESULT GXODBC2ResultSet::UpdateString(unsigned long ordinal, const char* value) {
  // Only a null pointer means NULL. An empty string goes on as a text value of no characters.
  if (!value) return UpdateNull(ordinal);
  GXODBC2UpdateValue v;
  v.kind = GXODBC2UpdateValue::kText;
  v.bytes = value;
  return Store(ordinal, std::move(v));
}

HRESULT GXODBC2ResultSet::UpdateBytes(unsigned long ordinal, const unsigned char* value) {
  if (!value) return UpdateNull(ordinal);
  GXODBC2UpdateValue v;
  v.kind = GXODBC2UpdateValue::kBytes;
  // No length comes with the pointer, so the value is measured like a C string: 41 00 42 stores
  // the single byte 41. The caller's array must contain a zero byte.
  v.bytes = reinterpret_cast<const char*>(value);
  return Store(ordinal, std::move(v));
}

// The date forms of a date column, and of a timestamp column (the time as given, or midnight).
#define GX_RS_DATE_CHECK(what)                                                                     \
  const GXODBC2UpdateColumn* column = nullptr;                                                     \
  if (HRESULT hr = Target(ordinal, &column); hr != GX_OK) return hr;                               \
  if (!value) return GXE_POINTER;                                                                  \
  auto refuse = [&] {                                                                              \
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOTDATECOLUMN, GX_ODBC2_ERROR, GX_MSGARG_STRING, \
                            what, GX_MSGARG_END);                                                  \
    return GXE_NOTAVAILABLE;                                                                       \
  };                                                                                               \
  GXODBC2UpdateValue v

HRESULT GXODBC2ResultSet::UpdateDate(unsigned long ordinal, tagGXDate* value) {
  // The macro checks the ordinal before the pointer, so a bad column is reported even when value
  // is null too. It also declares column, refuse and v, used below.
  GX_RS_DATE_CHECK("Date");
  if (column->kind == GXDT_DATE) {
    v.kind = GXODBC2UpdateValue::kDate;
    v.date = GXODBC2UpdateDate(*value);
  } else if (column->kind == GXDT_DATETIME) {
    v.kind = GXODBC2UpdateValue::kTimestamp;
    v.digits = GXODBC2FractionDigits(m_dbmsKind);
    // The fields are passed on unshifted, in the same form UpdateTimestamp receives from its
    // caller, with a time of midnight. The same digits go to the conversion and into the value, so
    // the two agree on the fraction.
    v.timestamp = GXODBC2UpdateTimestamp(tagGXTimestamp{value->year, value->month, value->day, 0, 0, 0, 0}, v.digits);
  } else {
    return refuse();
  }
  return Store(ordinal, std::move(v));
}

HRESULT GXODBC2ResultSet::UpdateTime(unsigned long ordinal, tagGXTime* value) {
  GX_RS_DATE_CHECK("Time");
  // A timestamp column is accepted here as well, but the value keeps the time kind and no date is
  // added, unlike UpdateDate, which builds a full timestamp.
  if (column->kind != GXDT_TIME && column->kind != GXDT_DATETIME) return refuse();
  v.kind = GXODBC2UpdateValue::kTime;
  v.time = GXODBC2UpdateTime(*value);
  return Store(ordinal, std::move(v));
}

HRESULT GXODBC2ResultSet::UpdateTimestamp(unsigned long ordinal, tagGXTimestamp* value) {
  GX_RS_DATE_CHECK("Timestamp");
  // A date column takes only the day part: 17:30 on 5 March is stored as 5 March. A column of time
  // kind is refused, since there is no branch for it.
  if (column->kind == GXDT_DATE) {
    v.kind = GXODBC2UpdateValue::kDate;
    v.date = GXODBC2UpdateDate(tagGXDate{value->year, value->month, value->day});
  } else if (column->kind == GXDT_DATETIME) {
    v.kind = GXODBC2UpdateValue::kTimestamp;
    v.digits = GXODBC2FractionDigits(m_dbmsKind);
    v.timestamp = GXODBC2UpdateTimestamp(*value, v.digits);
  } else {
    return refuse();
  }
  return Store(ordinal, std::move(v));
}
#undef GX_RS_DATE_CHECK

HRESULT GXODBC2ResultSet::StoreStream(unsigned long ordinal, unsigned long length, bool text) {
  const GXODBC2UpdateColumn* column = nullptr;
  if (HRESULT hr = Target(ordinal, &column); hr != GX_OK) return hr;
  // The column's exact SQL type decides, not its broader kind, so an ordinary text column is
  // refused even though UpdateString would take it.
  const bool fits = text ? column->sqlType == SQL_LONGVARCHAR || column->sqlType == SQL_WLONGVARCHAR
                         : column->sqlType == SQL_LONGVARBINARY;
  if (!fits) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOTLONGCOLUMN, GX_ODBC2_ERROR, GX_MSGARG_STRING,
                            text ? "updateAsciiStream" : "updateBinaryStream", GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // Only the type and the announced length are kept now. The bytes come through UpdateBlobPiece
  // after the row statement has been started. Wide long text is also fed as SQL_C_CHAR, which
  // leaves the conversion to the driver.
  GXODBC2UpdateValue v;
  v.kind = GXODBC2UpdateValue::kStream;
  v.streamCType = text ? SQL_C_CHAR : SQL_C_BINARY;
  v.streamLength = length;
  return Store(ordinal, std::move(v));
}

HRESULT GXODBC2ResultSet::UpdateAsciiStream(unsigned long ordinal, unsigned long length) {
  return StoreStream(ordinal, length, true);
}

HRESULT GXODBC2ResultSet::UpdateBinaryStream(unsigned long ordinal, unsigned long length) {
  return StoreStream(ordinal, length, false);
}

HRESULT GXODBC2ResultSet::RefreshRow() { return GXE_NONZERO_ARG; }

HRESULT GXODBC2ResultSet::CancelRowUpdates() {
  // Drops the marks of the values set so far; the update handle is not touched. Without a buffer
  // there is nothing to drop, and the call still succeeds.
  if (m_update) m_update->ClearFlags();
  return GX_OK;
}

// The cursor does not move for either of these; their one effect is to forget the pending values.
HRESULT GXODBC2ResultSet::MoveToInsertRow() { return CancelRowUpdates(); }
HRESULT GXODBC2ResultSet::MoveToCurrentRow() { return CancelRowUpdates(); }

// --- The statements ------------------------------------------------------------------

HRESULT GXODBC2ResultSet::NotAName(const char* what, const std::string& name) {
  // The logged name is cut to 200 characters, so an overlong refused name cannot swell the
  // message.
  m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOTANAME, GX_ODBC2_ERROR, GX_MSGARG_STRING, what, GX_MSGARG_STRING,
                          name.substr(0, 200).c_str(), GX_MSGARG_END);
  return GXE_NOTAVAILABLE;
}

HRESULT GXODBC2ResultSet::CursorName(const char* what, std::string* name) {
  name->clear();
  // The generated statement has to name its table, so this is checked before the driver is asked
  // for anything.
  if (m_tableName.empty()) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOTABLE, GX_ODBC2_ERROR, GX_MSGARG_STRING, what, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  if (!Handle()) return GXE_NOTAVAILABLE;
  // The array is zero-filled and one byte longer than the size given to the driver, so it stays
  // terminated. The name is measured with strnlen and not by length, because ODBC reports the full
  // length even when it had to cut the name.
  SQLCHAR buffer[257] = "";
  SQLSMALLINT length = 0;
  if (!GXOdbcOk(Odbc()->SQLGetCursorName(Handle(), buffer, 256, &length))) return Failed("UpdateRow");
  name->assign(reinterpret_cast<const char*>(buffer), strnlen(reinterpret_cast<const char*>(buffer), 256));
  if (name->empty()) {
    // A positioned change never runs without its WHERE clause.
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOCURSORNAME, GX_ODBC2_ERROR, GX_MSGARG_STRING, what,
                            GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

void GXODBC2ResultSet::EndPendingData() {
  // While a statement waits for stream data, ODBC accepts little on its handle besides
  // SQLParamData, SQLPutData and SQLCancel. The cancel must therefore come before the handle is
  // closed or reused.
  if (m_updatePending && m_updateHandle) Odbc()->SQLCancel(m_updateHandle->Get());
  m_updatePending = false;
  m_feeding = 0;
  m_fed = 0;
}

HRESULT GXODBC2ResultSet::RunChange(const char* what, const char* trace, const std::string& text,
                                    std::vector<GXODBC2UpdateParam> params, unsigned long* needData) {
  // Checked before the handle is touched: without needData the caller could not learn that pieces
  // have to be fed, and the statement would be left waiting. It also makes the write to *needData
  // further down valid.
  bool streams = false;
  for (const GXODBC2UpdateParam& p : params) streams = streams || p.atExecution;
  if (streams && !needData) return GXE_POINTER;
  m_conn->TraceSql(trace, text);
  const odbc2_vector_t* v = Odbc();
  // Allocated at the first change and then reused. It must be a second handle, because the cursor
  // stays open on the result set's own one and a positioned statement refers to that cursor by
  // name.
  if (!m_updateHandle) {
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!GXOdbcOk(v->SQLAllocStmt(m_conn->Handle(), &h)) || !h) {
      m_conn->LogError(SQL_NULL_HSTMT, what, m_error.get());
      return GXE_NOTAVAILABLE;
    }
    m_updateHandle = std::make_shared<GXODBC2Handle>(v, h);
  }
  SQLHSTMT h = m_updateHandle->Get();
  // A lost connection keeps its own code so that callers can tell it apart; other errors become
  // GXE_NOTAVAILABLE.
  auto failed = [&](const char* context) {
    return m_conn->LogError(h, context, m_error.get()) == GXE_JDBC_CONNLOST ? GXE_JDBC_CONNLOST : GXE_NOTAVAILABLE;
  };
  // The previous statement's parameters stay bound until here.
  EndPendingData();
  v->SQLFreeStmt(h, SQL_CLOSE);
  // The driver still holds the addresses of the last statement's buffers. They are unbound here,
  // before the assignment below frees them.
  v->SQLFreeStmt(h, SQL_RESET_PARAMS);
  // SQLBindParameter stores addresses of the storage and the indicator, and the driver reads them
  // at execution or, with streams, later still. So the parameters live in a member, and the vector
  // must not grow or be replaced while they are bound.
  m_updateParams = std::move(params);
  for (size_t i = 0; i < m_updateParams.size(); ++i) {
    GXODBC2UpdateParam& p = m_updateParams[i];
    // For a stream the column ordinal itself is passed as the pointer and never dereferenced;
    // SQLParamData hands it back as a token. A stream for column 3 bound as parameter 1 thus comes
    // back as 3.
    SQLPOINTER data = p.atExecution ? reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(p.ordinal))
                                    : static_cast<SQLPOINTER>(p.storage.data());
    if (!GXOdbcOk(v->SQLBindParameter(h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType,
                                      p.columnSize, p.digits, data, p.atExecution ? 0 : p.bufferLength,
                                      &p.indicator)))
      return failed(what);
  }
  const SQLRETURN rc = v->SQLExecDirect(h, (SQLCHAR*)text.c_str(), SQL_NTS);
  // The statement has not run yet. It completes in GetBlobColumn once the last stream is fed, so
  // success here says nothing about the row.
  if (rc == SQL_NEED_DATA) {
    m_updatePending = true;
    *needData = 1;
    return GX_OK;
  }
  if (Ran(rc)) return GX_OK;
  return failed(what);
}

HRESULT GXODBC2ResultSet::InsertRow(unsigned long* needData) {
  if (!m_update) return GXE_NOTAVAILABLE;
  // Cleared before the early return, so a caller that gets 0 with no values set does not go on to
  // feed streams.
  if (needData) *needData = 0;
  if (!m_update->AnySet()) return GX_OK;
  if (m_tableName.empty()) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOTABLE, GX_ODBC2_ERROR, GX_MSGARG_STRING, "InsertRow",
                            GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  std::string text, bad;
  std::vector<GXODBC2UpdateParam> params;
  // The builder puts the name it refused into bad, and nothing has been sent at that point.
  if (m_update->InsertText(m_tableName, &text, &params, &bad) != GX_OK) return NotAName("InsertRow", bad);
  return RunChange("InsertRow", "GXODBC2ResultSet::InsertRow", text, std::move(params), needData);
}

HRESULT GXODBC2ResultSet::UpdateRow(unsigned long* needData) {
  if (!m_update) return GXE_NOTAVAILABLE;
  if (needData) *needData = 0;
  // Comes before the cursor name is asked for, so an update without values succeeds even when the
  // result has no table name.
  if (!m_update->AnySet()) return GX_OK;
  std::string cursor;
  if (HRESULT hr = CursorName("UpdateRow", &cursor); hr != GX_OK) return hr;
  std::string text, bad;
  std::vector<GXODBC2UpdateParam> params;
  if (m_update->UpdateText(m_tableName, cursor, &text, &params, &bad) != GX_OK) return NotAName("UpdateRow", bad);
  return RunChange("UpdateRow", "GXODBC2ResultSet::UpdateRow", text, std::move(params), needData);
}

HRESULT GXODBC2ResultSet::DeleteRow() {
  // Deleting uses none of the stored values; the buffer is tested only because its presence marks
  // the result set as updatable.
  if (!m_update) return GXE_NOTAVAILABLE;
  std::string cursor;
  if (HRESULT hr = CursorName("DeleteRow", &cursor); hr != GX_OK) return hr;
  std::string text, bad;
  if (GXODBC2UpdateBuffer::DeleteText(m_tableName, cursor, &text, &bad) != GX_OK) return NotAName("DeleteRow", bad);
  // A delete has no parameters and so no streams, which is why a null needData passes the check in
  // RunChange.
  return RunChange("UpdateRow", "GXODBC2ResultSet::DeleteRow", text, {}, nullptr);
}

// --- Data at execution -------------------------------------------------------------

HRESULT GXODBC2ResultSet::GetBlobColumn(unsigned long* out) {
  if (!out) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NULLARGUMENT, GX_ODBC2_ERROR, GX_MSGARG_STRING, "getBlobColumn",
                            GX_MSGARG_END);
    return GXE_CF_POINTER;
  }
  *out = 0;
  // With no statement waiting the answer is 0 and success, so the caller's feeding loop may ask
  // once more without harm.
  if (!m_updatePending || !m_updateHandle) return GX_OK;
  SQLPOINTER token = nullptr;
  // Each call closes the stream fed before it and asks for the next. With streams for columns 2
  // and 5, in that order, the calls give 2, 5 and then 0. The last one makes the driver run the
  // statement, so errors of the insert or update itself show up here.
  const SQLRETURN rc = Odbc()->SQLParamData(m_updateHandle->Get(), &token);
  if (rc == SQL_NEED_DATA) {
    m_feeding = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(token));
    m_fed = 0;
    *out = m_feeding;
    return GX_OK;
  }
  // The waiting state ends whether the statement worked or failed, so a later call gives 0 instead
  // of asking the driver again.
  m_updatePending = false;
  m_feeding = 0;
  if (Ran(rc)) return GX_OK;
  return m_conn->LogError(m_updateHandle->Get(), "getBlobColumn SQLParamData()", m_error.get()) == GXE_JDBC_CONNLOST
             ? GXE_JDBC_CONNLOST
             : GXE_NOTAVAILABLE;
}

HRESULT GXODBC2ResultSet::UpdateBlobPiece(const unsigned char* bytes, int length) {
  if (!bytes) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NULLARGUMENT, GX_ODBC2_ERROR, GX_MSGARG_STRING,
                            "updateBlobPiece", GX_MSGARG_END);
    return GXE_CF_POINTER;
  }
  // Accepted before the state is looked at, so -1 succeeds even when no column is being fed. The
  // pointer must be non-null all the same.
  if (length == -1) return GX_OK;
  // m_feeding is 0 until GetBlobColumn has named a column, so a piece sent too early is refused
  // before it reaches the driver.
  if (length < 0 || !m_updatePending || m_feeding == 0) return GXE_NOTAVAILABLE;
  for (const GXODBC2UpdateParam& p : m_updateParams) {
    if (!p.atExecution || p.ordinal != m_feeding) continue;
    // Added in 64 bits so that the sum cannot wrap. Reaching the announced length exactly is
    // allowed: with 10 announced and 6 fed, a piece of 4 passes and one of 5 is refused. A refused
    // piece leaves m_fed as it was, so a shorter one may follow.
    if (m_fed + static_cast<uint64_t>(length) > p.streamLength) {
      m_module->LogNonDBError(m_error.get(), GXM_ODBC2_STREAMPASTLENGTH, GX_ODBC2_ERROR, GX_MSGARG_NUMBER,
                              static_cast<long>(m_feeding), GX_MSGARG_NUMBER, static_cast<long>(p.streamLength),
                              GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    }
  }
  // SQLPutData takes a non-const pointer but only reads from it, hence the cast.
  if (!GXOdbcOk(Odbc()->SQLPutData(m_updateHandle->Get(), const_cast<unsigned char*>(bytes), length)))
    return m_conn->LogError(m_updateHandle->Get(), "updateBlobPiece SQLPutData()", m_error.get()) ==
                   GXE_JDBC_CONNLOST
               ? GXE_JDBC_CONNLOST
               : GXE_NOTAVAILABLE;
  // Counted only after the driver took the piece, so a failed call does not use up any of the
  // announced length.
  m_fed += static_cast<uint64_t>(length);
  return GX_OK;
}
