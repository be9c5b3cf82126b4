/*
 * Runs prepared statements and calls over ODBC from one template that serves both interfaces.
 * Setters store values in a bound array, and an execution turns each parameter into an ODBC
 * buffer, binds it and runs the statement. A batch runs as one array execution or row by row,
 * depending on the data source. A parameter marked as a stream is bound without data: the
 * execution then stops with SQL_NEED_DATA, and the caller alternates GetBlobColumn and
 * UpdateBlobPiece until GetBlobColumn gives 0. The driver reads the buffers during SQLExecute,
 * after the binding method has returned, so they live in the object.
 */
#include "odbc2_prepared.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdint>
#include <new>

#include "driver_kit/query_text.h"
#include "driver_kit/sql_values.h"
#include "gx/log_args.h"
#include "gx/value.h"
#include "jdbc/common/query_timeout.h"
#include "odbc2_result_set.h"
#include "odbc2_sql_text.h"
#include "odbc2_types.h"

namespace {

// The SQL Server connection option that keeps prepared statements off temporary procedures.
constexpr SQLUSMALLINT kSqlServerNoTempProcedures = 1202;
// The first row of a single execution: the one being filled.
constexpr uint32_t kCurrentRow = UINT32_MAX;

// Clamps instead of cutting off high bits, because the batch count lists hold 32-bit integers:
// 3000000000 becomes 2147483647, while -1 stays -1.
int32_t CountOf(SQLLEN n) {
  return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
}

}  // namespace

template <class Face>
GXODBC2PreparedBase<Face>::GXODBC2PreparedBase(GXODBC2Connection* connection, std::string sql, IGXValList* names,
                                               int type, int concurrency, bool callable, SQLHSTMT kept)
    : Base(connection, type, concurrency, kept),
      m_callable(callable),
      m_sql(std::move(sql)),
      m_names(GXPtr<IGXValList>::Share(names)) {
  // A null name list means a statement without parameters. The count must be known before the
  // bound array and the per-parameter vectors below are sized.
  m_count = names ? names->GetCount() : 0;
  // A constructor cannot return an error, so a failed allocation leaves m_params null; the setters
  // and ExecuteBase test for that and answer GXE_OUTOFMEMORY.
  m_params = std::unique_ptr<GXBoundArray>(new (std::nothrow)
                                               GXBoundArray(m_count, this->m_error.get(), callable ? 1 : 0, sizeof(SQLLEN)));
  // These three vectors run in parallel with one slot per parameter. Parameters count from 1, so
  // parameter i sits at index i - 1.
  m_streams.resize(m_count);
  m_buffers.resize(m_count);
  m_boundAs.resize(m_count);
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::QueryInterface(const GUID& iid, void** out) {
  // The callable interface is granted only to a statement created as a call; a plain prepared
  // statement passes that request on to the base.
  if (out && (iid == IID_IGXDBPreparedStatement || (m_callable && iid == IID_IGXDBCallableStatement))) {
    *out = static_cast<IGXDBPreparedStatement*>(this);
    // The caller receives a counted reference and has to release it.
    this->AddRef();
    return GX_OK;
  }
  return Base::QueryInterface(iid, out);
}

// The result 0 means that no date format is known for the DBMS. The date, time and timestamp
// setters test for it and answer GXE_NOTAVAILABLE without storing anything.
template <class Face>
unsigned short GXODBC2PreparedBase<Face>::DateFormat() const {
  switch (this->m_conn->DbmsKind()) {
    case GX_DBMS_SQLSERVER: return GX_BOUND_FORMAT_SQLSERVER;
    case GX_DBMS_INFORMIX: return GX_BOUND_FORMAT_INFORMIX;
    case GX_DBMS_DB2: return GX_BOUND_FORMAT_DB2;
    default: return 0;
  }
}

// --- Parameters ------------------------------------------------------------------------

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::Set(unsigned long parameter, HRESULT hr) {
  // A value that was stored replaces an earlier stream on the same parameter; a failed setter
  // leaves the stream in place. The range test keeps parameter 0 from indexing before the start of
  // the vector.
  if (hr == GX_OK && parameter >= 1 && parameter <= m_count) m_streams[parameter - 1].on = false;
  return hr;
}

// The call argument is expanded inside the return statement, after the null test, so m_params is
// not dereferenced when its allocation failed.
#define GX_PREPARED_SETTER(name, type, call)                                      \
  template <class Face>                                                          \
  HRESULT GXODBC2PreparedBase<Face>::name(unsigned long parameter, type value) { \
    if (!m_params) return GXE_OUTOFMEMORY;                                       \
    return Set(parameter, call);                                                 \
  }
GX_PREPARED_SETTER(SetNull, unsigned long, m_params->SetNull(parameter, value))
GX_PREPARED_SETTER(SetBoolean, char, m_params->SetBoolean(parameter, value, 0))
GX_PREPARED_SETTER(SetByte, unsigned char, m_params->SetByte(parameter, value, 0))
GX_PREPARED_SETTER(SetShort, unsigned short, m_params->SetShort(parameter, value, 0))
GX_PREPARED_SETTER(SetInt, unsigned long, m_params->SetInt(parameter, value, 0))
GX_PREPARED_SETTER(SetLong, long, m_params->SetLong(parameter, value, 0))
GX_PREPARED_SETTER(SetFloat, float, m_params->SetFloat(parameter, value, 0))
GX_PREPARED_SETTER(SetDouble, double, m_params->SetDouble(parameter, value, 0))
GX_PREPARED_SETTER(SetString, const char*, m_params->SetString(parameter, value, 0))
GX_PREPARED_SETTER(SetDate, tagGXDate*, DateFormat() ? m_params->SetDate(parameter, value, 0, DateFormat())
                                                     : GXE_NOTAVAILABLE)
GX_PREPARED_SETTER(SetTime, tagGXTime*, DateFormat() ? m_params->SetTime(parameter, value, 0, DateFormat())
                                                     : GXE_NOTAVAILABLE)
GX_PREPARED_SETTER(SetTimestamp, tagGXTimestamp*,
                   DateFormat() ? m_params->SetTimestamp(parameter, value, 0, DateFormat()) : GXE_NOTAVAILABLE)
#undef GX_PREPARED_SETTER

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::SetBytes(unsigned long parameter, const unsigned char* bytes,
                                            unsigned long length) {
  // Written out by hand because the bytes come with a length, and the macro above carries a single
  // value.
  if (!m_params) return GXE_OUTOFMEMORY;
  return Set(parameter, m_params->SetBytes(parameter, bytes, length, 0));
}

// Takes no data, only the promise of how much will come. The length is given to the driver at
// binding and is the limit that UpdateBlobPiece enforces. While the mark is on, BindParameter
// prefers the stream to a value stored for the same parameter.
template <class Face>
HRESULT GXODBC2PreparedBase<Face>::SetAsciiStream(unsigned long parameter, unsigned long length) {
  if (parameter < 1 || parameter > m_count) return GXE_NOTAVAILABLE;
  m_streams[parameter - 1] = {true, SQL_C_CHAR, SQL_LONGVARCHAR, static_cast<SQLULEN>(length)};
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::SetBinaryStream(unsigned long parameter, unsigned long length) {
  if (parameter < 1 || parameter > m_count) return GXE_NOTAVAILABLE;
  m_streams[parameter - 1] = {true, SQL_C_BINARY, SQL_LONGVARBINARY, static_cast<SQLULEN>(length)};
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::ClearParameters() {
  return m_params ? m_params->ClearParameters() : GX_OK;
}

// Moves a stopped execution on to its next stream. SQLParamData hands back the token given at
// binding, which is the parameter's number, so streams on parameters 2 and 5 would be reported as
// 2, then 5, then 0 once the statement has run.
template <class Face>
HRESULT GXODBC2PreparedBase<Face>::GetBlobColumn(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = 0;
  if (!this->Handle()) return GXE_NOTAVAILABLE;
  SQLPOINTER token = nullptr;
  const SQLRETURN rc = this->Odbc()->SQLParamData(this->Handle(), &token);
  if (rc == SQL_NEED_DATA) {
    *out = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(token));
    // UpdateBlobPiece checks its pieces against this parameter, so the fed byte count starts again
    // at zero with each new stream.
    m_feeding = *out;
    m_fed = 0;
    return GX_OK;
  }
  m_feeding = 0;
  // SQL_NO_DATA means the statement ran but touched no rows, which counts as success.
  // m_dataPending stays set here, and GetUpdateCount clears it.
  if (GXOdbcOk(rc) || rc == SQL_NO_DATA) return GX_OK;
  // The execution is over after a failure, so later calls must not wait for more stream data.
  m_dataPending = false;
  return this->Failed("getBlobColumn SQLParamData()");
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::UpdateBlobPiece(const unsigned char* bytes, int length) {
  if (!bytes) return GXE_CF_POINTER;
  // A length of -1 is accepted as an empty piece: nothing is sent and the fed count does not move.
  // Other negative lengths are refused below, before the cast to unsigned.
  if (length == -1) return GX_OK;
  if (length < 0 || !this->Handle()) return GXE_NOTAVAILABLE;
  if (m_feeding >= 1 && m_feeding <= m_count) {
    const Stream& s = m_streams[m_feeding - 1];
    // The sum is made in 64 bits and tested before anything is sent. With a declared length of 10
    // and 8 bytes fed, a piece of 2 passes, while a piece of 3 gives 11 and is refused.
    if (m_fed + static_cast<uint64_t>(length) > s.length) {
      this->m_module->LogNonDBError(this->m_error.get(), GXM_ODBC2_STREAMPASTLENGTH, GX_ODBC2_ERROR,
                                    GX_MSGARG_NUMBER, static_cast<long>(m_feeding), GX_MSGARG_NUMBER,
                                    static_cast<long>(s.length), GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    }
  }
  if (!GXOdbcOk(this->Odbc()->SQLPutData(this->Handle(), const_cast<unsigned char*>(bytes), length)))
    return this->Failed("updateBlobPiece SQLPutData()");
  // Counted only after the driver took the piece, so a failed one does not use up the declared
  // length.
  m_fed += static_cast<uint64_t>(length);
  return GX_OK;
}

// --- Executions ------------------------------------------------------------------------

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::BindParameter(unsigned long i, uint32_t first, uint32_t count) {
  // Handles one parameter in a fixed order: a stream first, then an output of a call, then input
  // rows. The number i counts from 1; first counts rows from 0, or is kCurrentRow for a single
  // execution.
  const odbc2_vector_t* v = this->Odbc();
  const Stream& s = m_streams[i - 1];
  // Stream bindings are not recorded, so the old record is dropped. Otherwise a later plain value
  // could match it and run with the stream still bound.
  m_boundAs[i - 1].valid = s.on ? false : m_boundAs[i - 1].valid;
  if (s.on) {
    std::vector<SQLLEN>& indicator = m_buffers[i - 1].lengths;
    // The ODBC macro encodes the length as a negative number below -100, so 5000 is stored as
    // -5100. The vector belongs to the object because the driver reads it at SQLExecute.
    indicator.assign(1, SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(s.length)));
    // The parameter's number is its token: SQLParamData hands it back.
    const SQLRETURN rc = v->SQLBindParameter(this->Handle(), static_cast<SQLUSMALLINT>(i), SQL_PARAM_INPUT, s.cType,
                                             s.sqlType, s.length, 0,
                                             reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(i)), 0,
                                             indicator.data());
    if (!GXOdbcOk(rc)) return this->Failed("PreparedCall Execute: SQLBindParameter call failed");
    // Tells ExecuteUpdate and Execute that the statement has not finished and has no counts or
    // columns to ask for yet.
    m_dataPending = true;
    return GX_OK;
  }
  GXBoundVal* value = m_params->GetVal(i);
  // Past this test there is at least one row, so value->rows - 1 further down cannot wrap. With
  // two rows batched and a value that also has two, the single execution takes min(2, 1), which is
  // row 1.
  if (!value || value->rows == 0) {
    if (m_callable)
      this->m_module->LogNonDBError(this->m_error.get(), GXM_ODBC2_PARAMNOTGIVEN, GX_ODBC2_ERROR, GX_MSGARG_NUMBER,
                                    static_cast<long>(i), GX_MSGARG_END);
    else
      this->m_module->LogNonDBError(this->m_error.get(), GXM_ODBC2_NOPARAMVALUE, GX_ODBC2_ERROR, GX_MSGARG_STRING,
                                    std::to_string(i).c_str(), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // Informix takes every parameter of a call as input.
  if (m_callable && this->m_conn->DbmsKind() != GX_DBMS_INFORMIX &&
      (value->direction == GX_BOUND_DIR_OUT || value->direction == GX_BOUND_DIR_INOUT))
    return BindOutput(i, *value,
                      value->direction == GX_BOUND_DIR_OUT ? SQL_PARAM_OUTPUT : SQL_PARAM_INPUT_OUTPUT);
  // A single execution takes the row being filled, else the last one set.
  if (first == kCurrentRow) first = std::min(m_params->BatchRows(), value->rows - 1);
  GXODBC2ParamBuffer& b = m_buffers[i - 1];
  if (GXODBC2BindRows(*m_params, *value, first, count, this->m_conn->DbmsKind(), this->m_conn->Db2VersionKind(),
                      &b) != GX_OK) {
    this->m_module->LogNonDBError(this->m_error.get(), GXM_ODBC2_NOPARAMVALUE, GX_ODBC2_ERROR, GX_MSGARG_STRING,
                                  std::to_string(i).c_str(), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // Has to come before the comparison below, since it changes the SQL type and column size that
  // the binding record holds.
  if (m_callable && b.cType == SQL_C_CHAR && this->m_conn->DbmsKind() == GX_DBMS_DB2) Db2Text(&b);
  // The data source reads the buffers at each execution: a binding the
  // same as the last one (types, sizes and the same buffers) stands.
  const BoundAs now{true, b.cType, b.sqlType, b.columnSize, b.scale, b.data, b.bufferLength, b.lengths.data()};
  if (m_boundAs[i - 1] == now) return GX_OK;
  // Cleared before the attempt and set again only on success, so a failed binding is not mistaken
  // for a standing one at the next execution.
  m_boundAs[i - 1] = BoundAs{};
  if (!GXOdbcOk(v->SQLBindParameter(this->Handle(), static_cast<SQLUSMALLINT>(i), SQL_PARAM_INPUT, b.cType,
                                    b.sqlType,
                                    b.columnSize, b.scale, b.data, b.bufferLength, b.lengths.data())))
    return this->Failed("PreparedCall Execute: SQLBindParameter call failed");
  m_boundAs[i - 1] = now;
  return GX_OK;
}

// Decides whether a cursor must be closed before the statement runs again. m_resultColumns is
// negative until the first question and then holds 0 or 1, so the text is examined once; 1 means
// rows are possible and is not a column count.
template <class Face>
bool GXODBC2PreparedBase<Face>::MayHaveCursor() {
  // A call may return results whatever its description says.
  if (m_callable) return true;
  // Read from the text: asking the data source for the description of a
  // statement not yet run costs some of them a round trip, and changes the
  // way others run it.
  if (m_resultColumns < 0) m_resultColumns = GXODBC2ChangesWithoutRows(m_sql) ? 0 : 1;
  return m_resultColumns != 0;
}

// Binds text as CHAR with the terminator counted. With elements of 8 bytes, the lengths 3 and 7
// become 4 and 8 and the column size becomes 8; a length already at 8 is not raised.
template <class Face>
void GXODBC2PreparedBase<Face>::Db2Text(GXODBC2ParamBuffer* b) {
  b->sqlType = SQL_CHAR;
  // Starting at 1 keeps the column size above zero when every row is NULL.
  SQLULEN longest = 1;
  for (SQLLEN& length : b->lengths) {
    // Negative entries are indicators such as SQL_NULL_DATA, and adding one would change their
    // meaning.
    if (length < 0) continue;
    if (length < b->bufferLength) ++length;  // the terminator is inside the element
    longest = std::max<SQLULEN>(longest, static_cast<SQLULEN>(length));
  }
  // The column size covers every row (the first row's length would cut a
  // longer one); the buffer length stays the element stride of the array.
  b->columnSize = longest;
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::BindOutput(unsigned long i, const GXBoundVal& value, SQLUSMALLINT direction) {
  // An output buffer is rebuilt for each execution, so its binding is never reused.
  m_boundAs[i - 1] = BoundAs{};
  GXODBC2ParamBuffer& b = m_buffers[i - 1];
  SQLLEN dataLength = 0;
  if (SetParamVals(value.valueType, &b.cType, &b.sqlType, &b.bufferLength, &dataLength, &b.columnSize, &b.scale, 0,
                   static_cast<unsigned long>(this->m_conn->DbmsKind()),
                   static_cast<unsigned long>(this->m_conn->Db2VersionKind())) != GX_OK)
    return this->Failed("PreparedCall Execute: SQLBindParameter call failed");
  // The output's room: what the parameter holds (its registered size, or
  // the value set), and never less than the C type's size.
  const size_t holds = std::max<size_t>(value.lastSize ? value.lastSize : value.values.size(), 1);
  // For example, a value that holds 1 byte but is bound as a type of 4 bytes gets 4, so the driver
  // can write the whole number. Text and binary keep the size they hold.
  const size_t size = std::max<size_t>(holds, b.cType == SQL_C_CHAR || b.cType == SQL_C_BINARY
                                                  ? 1
                                                  : static_cast<size_t>(b.bufferLength));
  // The zero fill pads a shorter value, which also gives the search for a text's end below a
  // terminator to find.
  b.converted.assign(size, 0);
  // Values lie row after row, and the last one set is wanted: 12 bytes of values with 4 per row
  // give offset 8.
  const size_t row = value.values.size() >= holds ? value.values.size() - holds : 0;
  std::memcpy(b.converted.data(), value.values.data() + row, std::min(holds, value.values.size()));
  // The number has to be widened, not just padded: on a big-endian machine a first byte of 1
  // followed by zeros would be read as 16777216 through a 4-byte type.
  if (value.valueType == GX_BOUND_BOOLEAN || value.valueType == GX_BOUND_BYTE) {
    // Kept as one byte, bound wider.
    const uint8_t one = b.converted[0];
    std::fill(b.converted.begin(), b.converted.end(), 0);
    if (b.cType == SQL_C_LONG) {
      const int32_t w = one;
      std::memcpy(b.converted.data(), &w, 4);
    } else if (b.cType == SQL_C_SHORT) {
      const int16_t w = one;
      std::memcpy(b.converted.data(), &w, 2);
    }
  }
  int16_t indicator = 0;
  // Each row has a 16-bit indicator, and the last two bytes belong to the last row. They are
  // copied out because a byte vector promises no alignment; a negative value means NULL.
  if (value.indicators.size() >= 2) std::memcpy(&indicator, &value.indicators[value.indicators.size() - 2], 2);
  SQLLEN length = static_cast<SQLLEN>(size);
  if (b.cType == SQL_C_CHAR)
    length = static_cast<SQLLEN>(std::find(b.converted.begin(), b.converted.end(), 0) - b.converted.begin());
  else if (b.cType == SQL_C_BINARY && value.lengths.size() >= 8)
    length = static_cast<SQLLEN>(std::min<int64_t>(m_params->LengthAt(value, value.rows - 1), size));
  // A pure output has no input value and starts as NULL; the driver overwrites this entry when the
  // call runs.
  b.lengths.assign(1, direction == SQL_PARAM_OUTPUT || indicator < 0 ? SQL_NULL_DATA : length);
  b.bufferLength = static_cast<SQLLEN>(size);
  // Raises the declared size to the buffer's room, so the data source may return as much as fits.
  if (b.columnSize < size && (b.cType == SQL_C_CHAR || b.cType == SQL_C_BINARY)) b.columnSize = size;
  b.data = b.converted.data();
  if (b.cType == SQL_C_CHAR && this->m_conn->DbmsKind() == GX_DBMS_DB2) {
    // DB2 takes call texts as CHAR with the terminator counted; the
    // output's room stays what its buffer holds.
    b.sqlType = SQL_CHAR;
    // Text "abc" goes from 3 to 4. A text that fills the buffer has no terminator inside it and
    // keeps its length.
    if (b.lengths[0] >= 0 && b.lengths[0] < b.bufferLength) ++b.lengths[0];
  }
  if (!GXOdbcOk(this->Odbc()->SQLBindParameter(this->Handle(), static_cast<SQLUSMALLINT>(i), direction, b.cType,
                                               b.sqlType, b.columnSize, b.scale, b.data, b.bufferLength,
                                               b.lengths.data())))
    return this->Failed("PreparedCall Execute: SQLBindParameter call failed");
  return GX_OK;
}

// Copies what the call returned from the ODBC buffers back into the bound values, replacing
// whatever rows they held.
template <class Face>
void GXODBC2PreparedBase<Face>::TakeOutputs(SQLRETURN rc) {
  bool truncated = false;
  for (unsigned long i = 1; i <= m_count; ++i) {
    GXBoundVal* value = m_params->GetVal(i);
    GXODBC2ParamBuffer& b = m_buffers[i - 1];
    // Skips inputs, and any parameter whose buffer does not have the shape BindOutput gives it:
    // data in converted and exactly one length.
    if (!value || (value->direction != GX_BOUND_DIR_OUT && value->direction != GX_BOUND_DIR_INOUT) ||
        b.data != b.converted.data() || b.lengths.size() != 1)
      continue;
    const SQLLEN n = b.lengths[0];
    // Text needs room for its terminator and binary does not. In a buffer of 10, text of length 10
    // counts as truncated because 10 > 9, while 10 binary bytes fit.
    if (n != SQL_NULL_DATA && n >= b.bufferLength && (b.cType == SQL_C_CHAR || b.cType == SQL_C_BINARY))
      truncated = truncated || n > b.bufferLength - (b.cType == SQL_C_CHAR ? 1 : 0);
    // Row 0 becomes the output: element, length, indicator.
    value->values = b.converted;
    value->lastSize = static_cast<uint32_t>(b.converted.size());
    // On truncation the driver reports the full length, so it is capped at the room; the stored
    // length then never reaches past the bytes held.
    const int64_t length = n == SQL_NULL_DATA ? 0 : std::min<int64_t>(n, b.bufferLength);
    value->lengths.assign(sizeof(SQLLEN), 0);
    std::memcpy(value->lengths.data(), &length, sizeof length);
    // The same convention BindOutput reads, so an input-output parameter that came back NULL goes
    // in as NULL when the call is repeated.
    const int16_t indicator = n == SQL_NULL_DATA ? -1 : 0;
    value->indicators.assign(2, 0);
    std::memcpy(value->indicators.data(), &indicator, 2);
    value->rows = 1;
  }
  // Truncation is logged but does not fail the call; run still returns GX_OK.
  if (truncated && rc == SQL_SUCCESS_WITH_INFO)
    this->m_conn->LogError(this->Handle(), "Execute: output value truncated", this->m_error.get());
}

// The common path of all executions. A null counts means a single execution of the current row;
// otherwise every batched row runs and counts receives the row counts where the data source's
// branch below lists them.
template <class Face>
HRESULT GXODBC2PreparedBase<Face>::ExecuteBase(IGXValList* counts) {
  if (!this->Handle()) return GXE_NOTAVAILABLE;
  if (!m_params) return GXE_OUTOFMEMORY;
  const odbc2_vector_t* v = this->Odbc();
  const int32_t kind = this->m_conn->DbmsKind();
  const uint32_t rows = counts ? m_params->BatchRows() : 1;
  m_dataPending = false;
  m_feeding = 0;
  // The object lives until this method returns, so it spans the binding and every SQLExecute
  // below, including those of a batch run row by row.
  GXQueryTimeOut timeOut(this->m_module.get(), this, this->m_queryTimeout, this->EventMgr());

  // SQL Server: identity insert on around an INSERT, on a handle of its own.
  GXODBC2HandlePtr identity;
  std::string table;
  if (kind == GX_DBMS_SQLSERVER) {
    v->SQLSetConnectOption(this->m_conn->Handle(), kSqlServerNoTempProcedures, 0);
    table = GetODBC2TableName(m_sql);
    // The name becomes part of the SET statement's text, so only one that GXIsIdentifier accepts
    // is used; otherwise the statement runs without the switch.
    if (!table.empty() && GXIsIdentifier(table.c_str())) {
      SQLHSTMT h = SQL_NULL_HSTMT;
      if (!GXOdbcOk(v->SQLAllocStmt(this->m_conn->Handle(), &h)) || !h) {
        this->m_conn->LogError(SQL_NULL_HSTMT, "Execute: SQLAllocStmt", this->m_error.get());
        return GXE_NOTAVAILABLE;
      }
      identity = std::make_shared<GXODBC2Handle>(v, h);
      const std::string on = "SET IDENTITY_INSERT " + table + " ON";
      // SQL Server refuses this for a table without an identity column, so a failure does not stop
      // the execution. Dropping the handle also skips the OFF statement at the end.
      if (!GXOdbcOk(v->SQLExecDirect(h, (SQLCHAR*)on.c_str(), SQL_NTS))) identity.reset();
    }
  }
  HRESULT result = BeforeBinding();
  if (result != GX_OK) return result;
  auto run = [&]() -> HRESULT {
    // SQLExecute fails while a cursor from the last run is open. SQL_CLOSE discards only the
    // cursor; the prepared statement and its bindings stay.
    if (MayHaveCursor() && !GXOdbcOk(v->SQLFreeStmt(this->Handle(), SQL_CLOSE)))
      return this->Failed("Execute: SQLFreeStmt");
    const SQLRETURN rc = v->SQLExecute(this->Handle());
    // SQL_NEED_DATA is no failure: it is how an execution with streams stops to wait for
    // GetBlobColumn.
    if (!this->Ran(rc) && rc != SQL_NEED_DATA) return this->Failed("PreparedCall Execute: SQLExecute call failed");
    if (m_callable) TakeOutputs(rc);
    return GX_OK;
  };
  auto bindAll = [&](uint32_t first, uint32_t count) -> HRESULT {
    for (unsigned long i = 1; i <= m_count; ++i)
      if (HRESULT hr = BindParameter(i, first, count); hr != GX_OK) return hr;
    return GX_OK;
  };
  // Row by row, each row's count listed (Informix), or where the data
  // source takes no parameter arrays: no row of a batch is left out.
  auto rowByRow = [&](bool listCounts) -> HRESULT {
    for (uint32_t r = 0; r < rows; ++r) {
      v->SQLFreeStmt(this->Handle(), SQL_RESET_PARAMS);
      // The driver has just dropped its bindings, so the records must go too. Otherwise
      // BindParameter could find a match, skip the binding and leave the parameter unbound.
      m_boundAs.assign(m_boundAs.size(), BoundAs{});
      if (HRESULT hr = bindAll(r, 1); hr != GX_OK) return hr;
      // A failing row ends the batch, and the rows before it have already run.
      if (HRESULT hr = run(); hr != GX_OK) return hr;
      if (!listCounts) continue;
      SQLLEN count = 0;
      if (!GXOdbcOk(v->SQLRowCount(this->Handle(), &count))) return this->Failed("ExecuteBatch SQLRowCount()");
      GXSetValListInt(counts, std::to_string(r).c_str(), CountOf(count));
    }
    return GX_OK;
  };
  // Informix batches come first, even with one row, so they never try a parameter array. For the
  // others SQLParamOptions is called only for more than one row, and its refusal selects the
  // row-by-row path without counts.
  if (kind == GX_DBMS_INFORMIX && counts) {
    result = rowByRow(true);
  } else if (rows > 1 && !GXOdbcOk(v->SQLParamOptions(this->Handle(), rows, &m_processed))) {
    result = rowByRow(false);
  } else if ((result = bindAll(counts ? 0 : kCurrentRow, rows)) == GX_OK) {
    result = run();
    if (result == GX_OK && counts && kind == GX_DBMS_DB2) {
      uint32_t r = 0;
      // Each result of the array carries one row count, and the first is available without
      // SQLMoreResults, hence the test at the end. Three results fill the keys 0, 1 and 2.
      do {
        SQLLEN count = 0;
        if (!GXOdbcOk(v->SQLRowCount(this->Handle(), &count))) {
          result = this->Failed("ExecuteBatch SQLRowCount()");
          break;
        }
        GXSetValListInt(counts, std::to_string(r++).c_str(), CountOf(count));
      } while (GXOdbcOk(v->SQLMoreResults(this->Handle())));
    } else if (result == GX_OK && counts && kind == GX_DBMS_SQLSERVER) {
      SQLLEN count = 0;
      if (!GXOdbcOk(v->SQLRowCount(this->Handle(), &count))) result = this->Failed("ExecuteBatch SQLRowCount()");
      else {
        // One count is read for the whole array and stored under the first row, and the rest get 0
        // so the list has an entry per row: a count of 5 over three rows is listed as 5, 0, 0.
        GXSetValListInt(counts, "0", CountOf(count));
        for (uint32_t r = 1; r < rows; ++r) GXSetValListInt(counts, std::to_string(r).c_str(), 0);
      }
    }
    // Later executions bind one row again (and the driver keeps no pointer
    // to the count of rows processed).
    if (rows > 1) v->SQLParamOptions(this->Handle(), 1, nullptr);
  }
  // The setting belongs to the session and would outlast this statement, so it is also turned off
  // after a failed run. A failure here is reported only when the run succeeded, which keeps the
  // first error as the result.
  if (identity) {
    const std::string off = "SET IDENTITY_INSERT " + table + " OFF";
    if (!GXOdbcOk(v->SQLExecDirect(identity->Get(), (SQLCHAR*)off.c_str(), SQL_NTS)) && result == GX_OK) {
      this->m_conn->LogError(identity->Get(), "Execute: SQLExecDirect", this->m_error.get());
      result = GXE_NOTAVAILABLE;
    }
  }
  return result;
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::ExecuteQuery(const char*, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // The cursor's concurrency has to be set before the statement runs; SQL_CONCUR_LOCK makes its
  // rows updatable by locking them.
  if (this->m_concurrency == GX_JDBC_CONCUR_UPDATABLE && this->Handle() &&
      !GXOdbcOk(this->Odbc()->SQLSetStmtOption(this->Handle(), SQL_CONCURRENCY, SQL_CONCUR_LOCK)))
    return this->Failed("ExecuteQuery: SQLSetStmtOption");
  if (HRESULT hr = ExecuteBase(nullptr); hr != GX_OK) return hr;
  if (this->m_concurrency == GX_JDBC_CONCUR_UPDATABLE) this->m_tableName = GetODBCTableName(m_sql);
  *out = this->NewResultSet();
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::ExecuteUpdate(const char*, unsigned long* rowCount) {
  if (!rowCount) return GXE_POINTER;
  *rowCount = 0;
  if (HRESULT hr = ExecuteBase(nullptr); hr != GX_OK) return hr;
  if (m_dataPending) return GX_OK;  // counted once the streams are fed
  SQLLEN count = 0;
  if (!GXOdbcOk(this->Odbc()->SQLRowCount(this->Handle(), &count))) return this->Failed("ExecuteUpdate SQLRowCount()");
  // ODBC gives -1 when the number of rows is unknown; it becomes 0 here, as the unsigned result
  // would show it as a huge count.
  m_updateCount = static_cast<unsigned long>(count < 0 ? 0 : count);
  *rowCount = m_updateCount;
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::Execute(const char*, char* hasResultSet) {
  if (!hasResultSet) return GXE_POINTER;
  *hasResultSet = 0;
  if (HRESULT hr = ExecuteBase(nullptr); hr != GX_OK) return hr;
  // With streams still to be fed there are no result columns to describe, so the caller gets 0 for
  // now.
  if (m_dataPending) return GX_OK;
  SQLSMALLINT columns = 0;
  if (!GXOdbcOk(this->Odbc()->SQLNumResultCols(this->Handle(), &columns)))
    return this->Failed("Execute SQLNumResultCols()");
  *hasResultSet = columns > 0 ? 1 : 0;
  if (this->m_concurrency == GX_JDBC_CONCUR_UPDATABLE) this->m_tableName = GetODBCTableName(m_sql);
  // An update count exists only without a result set. Failing to read it is not an error, because
  // the statement itself has run.
  if (!columns) {
    SQLLEN count = 0;
    if (GXOdbcOk(this->Odbc()->SQLRowCount(this->Handle(), &count)))
      m_updateCount = static_cast<unsigned long>(count < 0 ? 0 : count);
  }
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::GetUpdateCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  // The answer has two meanings. Normally it is the stored update count; on the first call after
  // an execution with streams it is 1 or 0 for whether there are result columns, and clearing the
  // flag returns later calls to the stored count.
  if (!m_dataPending) {
    *out = m_updateCount;
    return GX_OK;
  }
  SQLSMALLINT columns = 0;
  if (!GXOdbcOk(this->Odbc()->SQLNumResultCols(this->Handle(), &columns)))
    return this->Failed("Execute SQLNumResultCols()");
  *out = columns > 0 ? 1 : 0;
  m_dataPending = false;
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::AddBatch(const char*) {
  if (!m_params) return GXE_OUTOFMEMORY;
  return m_params->AddBatch();
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::ClearBatch() {
  return m_params ? m_params->ClearBatch() : GX_OK;
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::ExecuteBatch(IGXValList** results) {
  if (!results) return GXE_POINTER;
  *results = nullptr;
  // An empty batch is refused here, so ExecuteBase has at least one row whenever it is given a
  // list.
  if (!m_params || m_params->BatchRows() == 0) return GXE_NOTAVAILABLE;
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_OUTOFMEMORY;
  const HRESULT hr = ExecuteBase(list.get());
  // The batch is emptied even when it failed, so a caller who tries again has to add its rows
  // anew.
  m_params->ClearBatch();
  if (hr != GX_OK) return hr;
  *results = list.detach();
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2PreparedBase<Face>::Close() {
  // Empty entries replace the old ones and the vectors keep their size, so indexing by parameter
  // still holds. The binding records go with the buffers because they contain addresses inside
  // them.
  m_buffers.assign(m_buffers.size(), GXODBC2ParamBuffer{});
  m_boundAs.assign(m_boundAs.size(), BoundAs{});
  return Base::Close();
}

// The member definitions are in this source file, so other sources link against these two
// instantiations; another interface type would need its own line here.
template class GXODBC2PreparedBase<IGXDBPreparedStatement>;
template class GXODBC2PreparedBase<IGXDBCallableStatement>;
