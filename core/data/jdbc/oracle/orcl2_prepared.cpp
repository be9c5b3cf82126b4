// The prepared statements: binding, executions, batches, long pieces.
#include "orcl2_prepared.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gx/value.h"
#include "orcl2_error.h"
#include "orcl2_result_set.h"
#include "orcl2_statement.h"
#include "orcl_values.h"

namespace {
// The cursor's return code when a statement still waits for a piece of a long value: a request to
// go on, not a failure.
constexpr int32_t kNeedPiece = 3129;
}  // namespace

namespace orcl2 {

// Derives Oracle's types and sizes from the kind of value now stored. Bind calls it for each
// parameter before every execution, so a parameter may change its kind between two runs. A pure
// output keeps the types it has, as it holds no input value to derive them from.
HRESULT SetParamVals(GXBoundVal* value) {
  if (!value) return GXE_POINTER;
  if (value->direction == GX_BOUND_DIR_OUT) return GX_OK;
  auto set = [&](int32_t cType, int32_t sqlType, uint32_t length, uint32_t size) {
    value->cType = cType;
    value->sqlType = sqlType;
    value->dataLength = length;
    value->columnSize = size;
    value->scale = 0;
    return GX_OK;
  };
  switch (value->valueType) {
    case 0:
    case GX_BOUND_NULL:
      value->dataLength = 10;
      value->columnSize = 2000;
      value->scale = 0;
      // Only a type of 0 is replaced: a null in a parameter that already has a type is sent with
      // that type.
      if (value->cType == 0) value->cType = 5;  // a null text until its type is known
      return GX_OK;
    case GX_BOUND_SHORT:
    // Oracle's type 3 is a signed integer of any of these widths, so the length alone tells them
    // apart: 2 bytes here, 4 for an int, 1 for a boolean or a byte.
    case 18: return set(3, 3, 2, 2);
    case GX_BOUND_INT:
    case 19: return set(3, 3, 4, 4);
    case GX_BOUND_FLOAT: return set(4, 4, 4, 4);
    case GX_BOUND_DOUBLE: return set(4, 4, 8, 8);
    case GX_BOUND_BOOLEAN:
    case GX_BOUND_BYTE: return set(3, 3, 1, 1);
    case 16: return set(1, 1, 1, 2000);
    case GX_BOUND_TEXT:
    case 31: return set(5, 1, GX_BOUND_TEXT_SLOT, GX_BOUND_TEXT_SLOT);
    case GX_BOUND_BYTES:
      // The length is left alone: a single block is bound with the dataLength already stored, and
      // a batch gets its width from PackBytes.
      value->cType = 23;
      value->sqlType = 23;
      value->scale = 0;
      return GX_OK;
    // Nothing to derive: SetBinaryStream has already stored type 24 and the length.
    case GX_ORCL2_BINARY_STREAM: return GX_OK;
    case GX_BOUND_DATE:
    case GX_BOUND_TIMESTAMP:
    // All three share type 12, since an Oracle DATE holds the day and the time of day together.
    case GX_BOUND_TIME: return set(12, 12, GX_BOUND_ORACLE_DATE, 0);
    case GX_ORCL2_ASCII_STREAM: value->cType = 8; return GX_OK;
    default: return 0x80240011;
  }
}

// Takes the types from a declared JDBC type instead of a stored value, so it also serves where no
// value exists yet. DECIMAL with scale 2, for example, becomes an 8-byte float (type 4) with scale
// 2. columnSize changes for INTEGER alone; for the other types it stays as it was.
HRESULT SetParamVals(GXBoundVal* value, unsigned long jdbcType, unsigned long scale) {
  if (!value) return GXE_POINTER;
  value->scale = static_cast<uint16_t>(scale);
  auto set = [&](int32_t cType, int32_t sqlType, uint32_t length) {
    value->cType = cType;
    value->sqlType = sqlType;
    value->dataLength = length;
    return GX_OK;
  };
  switch (jdbcType) {
    case GX_JDBC_CHAR: return set(1, 1, 2000);
    case GX_JDBC_NUMERIC:
    case GX_JDBC_DECIMAL:
    case GX_JDBC_FLOAT:
    case GX_JDBC_REAL:
    case GX_JDBC_DOUBLE: return set(4, 4, 8);
    case GX_JDBC_INTEGER:
      value->columnSize = 4;
      return set(3, 3, 4);
    case GX_JDBC_SMALLINT: return set(3, 3, 2);
    case GX_JDBC_VARCHAR: return set(1, 9, 2000);
    case GX_JDBC_DATE:
    case GX_JDBC_TIME:
    case GX_JDBC_TIMESTAMP: return set(12, 12, 64);
    case GX_JDBC_LONGVARCHAR: return set(8, 8, 2000);
    case GX_JDBC_BINARY: return set(23, 23, 2000);
    case GX_JDBC_VARBINARY: return set(23, 15, 2000);
    case GX_JDBC_LONGVARBINARY: return set(24, 24, 2000);
    case GX_JDBC_TINYINT: return set(3, 3, 2);
    case GX_JDBC_BIT: return set(3, 23, 4);
    default: return GXE_NOTAVAILABLE;
  }
}

}  // namespace orcl2

template <class Face>
GXORCL2PreparedBase<Face>::GXORCL2PreparedBase(GXORCL2Connection* connection, GXCda* cda, const std::string& sql,
                                               IGXValList* params, int type, int concurrency, bool callable)
    : m_callable(callable),
      m_conn(GXPtr<GXORCL2Connection>::Share(connection)),
      m_module(GXPtr<GXORCL2Module>::Share(connection->Module())),
      m_cda(GXPtr<GXCda>::Share(cda)),
      m_params(GXPtr<IGXValList>::Share(params)),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_sql(sql),
      m_set(type, concurrency) {
  const unsigned long count = params ? params->GetCount() : 0;
  m_bound = std::make_unique<GXBoundArray>(count, m_error.get(), callable ? 1 : 0, 2);
  // Parameters count from 1, so element 0 of both vectors stays unused: a statement with 3
  // parameters has 4 elements, and Bind walks 1 to 3.
  m_bindings.resize(count + 1);
  m_packed.resize(count + 1);
  if (callable) {
    // A call keeps the type it was asked for; its results are read only.
    m_set.type = type;
    m_set.concurrency = GX_JDBC_CONCUR_READ_ONLY;
  }
}

template <class Face>
GXORCL2PreparedBase<Face>::~GXORCL2PreparedBase() {
  Close();
}

template <class Face>
unsigned long GXORCL2PreparedBase<Face>::Release() {
  // The count is copied to a local because the object, its counter included, is gone after the
  // delete.
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

template <class Face>
HRESULT GXORCL2PreparedBase<Face>::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  // The callable interface is offered only by a statement made as a call. The error interfaces are
  // answered by the separate m_error object, so the reference added below is counted there and not
  // on the statement.
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXDBStatement || iid == IID_IGXDBPreparedStatement ||
      (m_callable && iid == IID_IGXDBCallableStatement))
    found = static_cast<Face*>(this);
  else if ((iid == IID_IGXDBError || iid == IID_IGXError) && m_error) found = m_error.get();
  if (!found) return GXE_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

template <class Face>
HRESULT GXORCL2PreparedBase<Face>::OracleFailed(const char* label) {
  DSORCL2LogError(m_module.get(), m_conn->Lda(), m_conn->Hda(), Cursor(), label, m_error.get());
  return GXE_NOTAVAILABLE;
}

// Logs an error of the driver itself, where OracleFailed logs the client library's. The caller
// picks the result, so a refusal may still answer GX_OK, as ExecuteBatch does without a batch.
template <class Face>
HRESULT GXORCL2PreparedBase<Face>::Refuse(uint32_t id, HRESULT result) {
  m_module->LogNonDBError(m_error.get(), id, GX_ORCL2_ERROR, GX_MSGARG_END);
  return result;
}

template <class Face>
void GXORCL2PreparedBase<Face>::CancelWork() {
  if (cda_def* cursor = Cursor()) ocan(cursor);
}

// Spreads byte blocks stored end to end into rows of equal width, and returns that width. Lengths
// 3, 0 and 5 give a stride of 5 and a total of 8; the buffer becomes 15 bytes, with the rows at 0,
// 5 and 10 and zeros behind the short ones. The answer 0 means either a refusal or that there are
// no bytes at all; Bind tells the two apart by whether any values are stored.
template <class Face>
uint32_t GXORCL2PreparedBase<Face>::PackBytes(unsigned long parameter, const GXBoundVal& value) {
  std::vector<uint8_t>& packed = m_packed[parameter];
  // An indicator takes two bytes, so the byte count halved is the number of rows.
  const uint32_t rows = static_cast<uint32_t>(value.indicators.size() / 2);
  uint64_t stride = 0, total = 0;
  for (uint32_t row = 0; row < rows; ++row) {
    const uint64_t length = static_cast<uint64_t>(m_bound->LengthAt(value, row));
    stride = std::max(stride, length);
    total += length;
  }
  // The lengths must account for the stored bytes exactly, else nothing is read.
  if (total != value.values.size() || stride * rows > (uint64_t{1} << 31)) return 0;
  // This may move the buffer, so its address must be taken after this call, as Bind does.
  packed.assign(static_cast<size_t>(stride * rows), 0);
  const uint8_t* from = value.values.data();
  for (uint32_t row = 0; row < rows; ++row) {
    const size_t length = static_cast<size_t>(m_bound->LengthAt(value, row));
    if (length) std::memcpy(packed.data() + row * stride, from, length);
    // The source advances by the row's own length while the target advances by the full stride;
    // rows of length 0 leave the source where it is.
    from += length;
  }
  return static_cast<uint32_t>(stride);
}

// Brings Oracle's bindings up to date with the stored parameters. Each one gets its types, is
// packed if it is a batch of byte blocks, and is compared with what was last bound; only a
// difference costs a call to the client library. DAEExecute has already checked that the cursor
// exists. A failure can leave the earlier parameters bound, which the caller must then forget.
template <class Face>
HRESULT GXORCL2PreparedBase<Face>::Bind() {
  cda_def* cursor = Cursor();
  for (unsigned long n = 1; n < m_bindings.size(); ++n) {
    GXBoundVal* value = m_bound->GetVal(n);
    if (orcl2::SetParamVals(value) != GX_OK) return Refuse(GXM_ORCL2_BADPARAMTYPE, GXE_NOTAVAILABLE);
    // A call sends nothing in pieces (a LONG output is an ordinary bind).
    const bool piecewise = !m_callable && (value->cType == 8 || value->cType == 24);
    // Byte blocks of a batch are stored each at its own length: Oracle
    // reads the rows at one stride, that of the longest.
    const bool packed = value->valueType == GX_BOUND_BYTES && value->indicators.size() > 2;
    uint32_t width = value->dataLength;
    const void* values = value->values.data();
    if (packed) {
      width = PackBytes(n, *value);
      if (width == 0 && !value->values.empty()) return Refuse(GXM_ORCL2_BINDFAILED, GXE_NOTAVAILABLE);
      values = m_packed[n].data();
    }
    // The columns may have moved (a longer batch, another value type): a
    // binding over the old ones would read freed memory. A call binds its
    // input and output parameters again every time.
    Bound& was = m_bindings[n];
    const Bound now{true, value->valueType, value->cType, width, values, value->indicators.data(),
                    value->lengths.data()};
    const bool again = m_callable && value->direction == GX_BOUND_DIR_INOUT;
    // New contents at the same addresses need no new binding, because the library reads the bound
    // memory when the statement runs. A piecewise binding hands over no addresses, so for it only
    // the types and the length count.
    if (!again && was.done && was.valueType == now.valueType && was.cType == now.cType &&
        was.dataLength == now.dataLength &&
        (piecewise || (was.values == now.values && was.indicators == now.indicators && was.lengths == now.lengths)))
      continue;
    // Parameter 2 is bound as ":2", so the prepared text must name its placeholders this way.
    const std::string name = ":" + std::to_string(n);
    if (piecewise) {
      // The parameter's number travels as the context pointer. ogetpi later returns that pointer,
      // and this is how GetBlobColumn knows which parameter wants data; it is never dereferenced.
      if (obindps(cursor, 0, name.c_str(), -1, reinterpret_cast<void*>(static_cast<uintptr_t>(n)),
                  static_cast<int32_t>(value->dataLength), value->cType, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0,
                  0, nullptr, nullptr, 0, 0) != 0)
        return OracleFailed("DAEExecute obindps()");
    } else {
      // An unset parameter binds a null.
      static int16_t nullIndicator = -1;
      void* data = value->values.empty() ? nullptr : const_cast<void*>(values);
      auto* indicators = value->indicators.empty() ? &nullIndicator
                                                   : reinterpret_cast<int16_t*>(value->indicators.data());
      auto* lengths = value->lengths.empty() ? nullptr : reinterpret_cast<uint16_t*>(value->lengths.data());
      if (obndra(cursor, name.c_str(), -1, data, static_cast<int32_t>(width), value->cType, value->scale,
                 indicators, lengths, nullptr, 0, nullptr, nullptr, -1, -1) != 0)
        return OracleFailed("DAEExecute obndra()");
    }
    // Recorded only once the bind has succeeded, so a failed one is never taken for current.
    was = now;
  }
  return GX_OK;
}

// Runs between Bind and the execution. It overwrites the columns in place and never resizes them,
// because Oracle already holds their addresses. Parameters that are both input and output are
// skipped, or their input would be wiped before the call reads it.
template <class Face>
void GXORCL2PreparedBase<Face>::ClearOutputs() {
  for (unsigned long n = 1; n < m_bindings.size(); ++n) {
    GXBoundVal* value = m_bound->GetVal(n);
    if (value->direction != GX_BOUND_DIR_OUT) continue;
    // A shorter value written after a longer one must not read the longer
    // one's tail: the server does not terminate every type it writes.
    std::fill(value->values.begin(), value->values.end(), 0);
    std::fill(value->indicators.begin(), value->indicators.end(), 0);
  }
}

// The one path by which every kind of execution reaches the server. With `out` the cursor stays
// open for the result set to read; without it the cursor is cancelled as soon as the row count is
// taken. GX_OK may also mean that the statement is waiting for long data: m_piecePending is then
// set and no result set is given.
template <class Face>
HRESULT GXORCL2PreparedBase<Face>::DAEExecute(IGXDBResultSet** out) {
  if (out) *out = nullptr;
  cda_def* cursor = Cursor();
  if (m_closed || !cursor) return GXE_NOTAVAILABLE;
  ocan(cursor);  // ends the rows of the previous query
  if (HRESULT hr = Bind(); hr != GX_OK) {
    // Some parameters may have been bound before the one that failed. Forgetting them all makes
    // the next execution bind each of them afresh.
    for (Bound& b : m_bindings) b.done = false;
    CancelWork();
    return hr;
  }
  if (m_callable) ClearOutputs();
  m_module->TraceSql(Label("DAEExecute").c_str(), m_sql.c_str());
  // A batch is one execution over arrays: with 3 rows added, oexn runs the statement 3 times in a
  // single call.
  const int32_t iterations = m_bound->BatchUsed() ? static_cast<int32_t>(m_bound->BatchRows()) : 1;
  if (oexn(cursor, iterations, 0) != 0) {
    // The statement is not finished here. The caller asks GetBlobColumn for the parameter and
    // feeds UpdateBlobPiece until the server wants no more, so the cursor must not be cancelled.
    if (!m_callable && cursor->rc == kNeedPiece) {
      m_updateCount = cursor->rows_processed;
      m_piecePending = true;
      m_pieceType = GXOCI_FIRST_PIECE;
      return GX_OK;
    }
    // The error is logged before the cancel, since a further call on the cursor can overwrite its
    // return code.
    OracleFailed(Label("DAEExecute()").c_str());
    CancelWork();
    return GXE_NOTAVAILABLE;
  }
  m_updateCount = cursor->rows_processed;
  if (out)
    *out = new (std::nothrow)
        GXORCL2ResultSet(m_conn.get(), this, m_cda.get(), m_callable ? std::string() : m_tableName, "");
  else
    ocan(cursor);
  return GX_OK;
}

template <class Face>
HRESULT GXORCL2PreparedBase<Face>::GetBlobColumn(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = 0;
  // Parameter numbers start at 1, so the answer 0 tells the caller that no data is awaited.
  if (!m_piecePending) return GX_OK;
  void* context = nullptr;
  uint32_t iteration = 0, index = 0;
  if (ogetpi(Cursor(), &m_pieceType, &context, &iteration, &index) != 0)
    return OracleFailed("getBlobColumn ogetpi()");
  *out = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(context));
  return GX_OK;
}

// Sends one piece and resumes the waiting execution. Code 3129 means more is wanted, for this
// parameter or the next one, and ogetpi then fetches the kind of the coming piece; 0 means the
// statement is complete, and only then is the final row count known.
template <class Face>
HRESULT GXORCL2PreparedBase<Face>::UpdateBlobPiece(const unsigned char* bytes, int length) {
  cda_def* cursor = Cursor();
  if (!m_piecePending || !cursor) return GXE_NOTAVAILABLE;
  uint8_t piece = m_pieceType;
  // A negative length marks the end of the data: an empty piece is sent as the last one. Any other
  // length goes out with the piece kind that ogetpi or DAEExecute left.
  uint32_t size = length < 0 ? 0 : static_cast<uint32_t>(length);
  if (length < 0) piece = GXOCI_LAST_PIECE;
  if (osetpi(cursor, piece, const_cast<unsigned char*>(bytes), &size) != 0)
    return OracleFailed("updateBlobPiece osetpi()");
  const int32_t rc = oexec(cursor);
  if (cursor->rc == kNeedPiece || rc == -kNeedPiece) {
    void* context = nullptr;
    uint32_t iteration = 0, index = 0;
    if (ogetpi(cursor, &m_pieceType, &context, &iteration, &index) != 0)
      return OracleFailed("updateBlobPiece ogetpi()");
    return GX_OK;
  }
  if (rc == 0) {
    m_piecePending = false;
    m_updateCount = cursor->rows_processed;
    return GX_OK;
  }
  return OracleFailed("updateBlobPiece oexec()");
}

template <class Face>
HRESULT GXORCL2PreparedBase<Face>::ExecuteQuery(const char*, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // DAEExecute passes this name to the result set, so it must be set before the run. It is cleared
  // afterwards so that no later execution inherits it.
  m_tableName = m_set.concurrency == GX_JDBC_CONCUR_UPDATABLE ? orcl2::GetOrclTableName(m_sql) : "";
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = DAEExecute(&rs);
  m_tableName.clear();
  if (hr != GX_OK || !rs) return GXE_NOTAVAILABLE;
  *out = rs;
  return GX_OK;
}

template <class Face>
HRESULT GXORCL2PreparedBase<Face>::ExecuteUpdate(const char*, unsigned long* rowCount) {
  if (!rowCount) return GXE_POINTER;
  *rowCount = 0;
  if (DAEExecute(nullptr) != GX_OK) return GXE_NOTAVAILABLE;
  *rowCount = m_updateCount;
  return GX_OK;
}

template <class Face>
HRESULT GXORCL2PreparedBase<Face>::Execute(const char* sql, char* hasResultSet) {
  if (!hasResultSet) return GXE_POINTER;
  *hasResultSet = 0;
  // The text given here serves only to find the table's name; what runs is the statement already
  // prepared on the cursor.
  m_tableName = m_set.concurrency == GX_JDBC_CONCUR_UPDATABLE && sql ? orcl2::GetOrclTableName(sql) : "";
  // Only a query gives rows: anything else would answer an empty result set.
  // A call reports no result set.
  const bool query = !m_callable && Cursor() && Cursor()->sql_kind == GXOCI_SQL_SELECT;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = DAEExecute(query ? &rs : nullptr);
  m_tableName.clear();
  if (hr != GX_OK) return GXE_NOTAVAILABLE;
  // Takes over the reference without adding one. After anything but a query this stores null, so
  // GetResultSet cannot hand out the rows of an earlier query.
  m_resultSet = GXPtr<IGXDBResultSet>::Adopt(rs);
  *hasResultSet = rs ? 1 : 0;
  return GX_OK;
}

template <class Face>
HRESULT GXORCL2PreparedBase<Face>::GetResultSet(IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = m_resultSet.get();
  // The caller gets a reference of its own and must release it; the statement keeps its own until
  // the next Execute or Close. Null with GX_OK means there is no result set.
  if (*out) (*out)->AddRef();
  return GX_OK;
}

template <class Face>
HRESULT GXORCL2PreparedBase<Face>::GetUpdateCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_updateCount;
  return GX_OK;
}

template <class Face>
HRESULT GXORCL2PreparedBase<Face>::Close() {
  if (m_closed) return GX_OK;
  // Set before the work, so that the destructor's call after an explicit Close does nothing. The
  // result set is let go before the cursor it reads from is closed.
  m_closed = true;
  m_resultSet.reset();
  m_params.reset();
  if (m_cda) m_cda->Close();
  m_cda.reset();
  return GX_OK;
}

template <class Face> HRESULT GXORCL2PreparedBase<Face>::SetEscapeProcessing(char) { return GX_OK; }
template <class Face> HRESULT GXORCL2PreparedBase<Face>::Cancel() { return GXE_NOTAVAILABLE; }
template <class Face> HRESULT GXORCL2PreparedBase<Face>::ClearWarnings() { return GX_OK; }
template <class Face> HRESULT GXORCL2PreparedBase<Face>::GetMoreResults(char*) { return GXE_NOTAVAILABLE; }

template <class Face>
HRESULT GXORCL2PreparedBase<Face>::SetCursorName(const char* name) {
  m_cursorName = name ? name : "";
  return GX_OK;
}

// The text is ignored: a batch collects rows of parameters for the one prepared statement.
template <class Face>
HRESULT GXORCL2PreparedBase<Face>::AddBatch(const char*) { return m_bound->AddBatch(); }
template <class Face>
HRESULT GXORCL2PreparedBase<Face>::ClearBatch() { return m_bound->ClearBatch(); }

// Runs the collected rows at once and lists a count for each, under the keys "0", "1" and so on.
// The cursor reports only one total, which goes to the first entry: 3 rows that change 3 records
// give 3, 0, 0, so only the sum is meaningful. Without a batch the answer is GX_OK with a null
// list, which callers must check.
template <class Face>
HRESULT GXORCL2PreparedBase<Face>::ExecuteBatch(IGXValList** results) {
  if (results) *results = nullptr;
  if (!m_bound->BatchUsed()) return Refuse(GXM_ORCL2_NOBATCH, GX_OK);
  // Made before the execution, so that running out of memory here leaves the database unchanged.
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_NOTAVAILABLE;
  unsigned long rows = 0;
  if (HRESULT hr = ExecuteUpdate(nullptr, &rows); hr != GX_OK) return hr;
  for (uint32_t i = 0; i < m_bound->BatchRows(); ++i)
    GXSetValListInt(list.get(), std::to_string(i).c_str(), i == 0 ? static_cast<int32_t>(rows) : 0);
  if (results) *results = list.detach();
  return GX_OK;
}

// Notes only the type and the announced length; no data is taken yet. For a statement that is not
// a call, the bytes follow through UpdateBlobPiece once an execution has asked for them.
template <class Face>
HRESULT GXORCL2PreparedBase<Face>::SetStream(unsigned long parameter, unsigned long length, uint32_t valueType,
                                            int32_t cType) {
  GXBoundVal* value = m_bound->GetVal(parameter);
  if (!value) return GXE_NOTAVAILABLE;
  value->valueType = valueType;
  value->cType = cType;
  value->dataLength = static_cast<uint32_t>(length);
  return GX_OK;
}

template <class Face>
HRESULT GXORCL2PreparedBase<Face>::SetAsciiStream(unsigned long p, unsigned long length) {
  // Types 8 (LONG) and, below, 24 (LONG RAW) are the two that Bind binds piecewise.
  return SetStream(p, length, GX_ORCL2_ASCII_STREAM, 8);
}
template <class Face>
HRESULT GXORCL2PreparedBase<Face>::SetBinaryStream(unsigned long p, unsigned long length) {
  return SetStream(p, length, GX_ORCL2_BINARY_STREAM, 24);
}

GX_BOUND_SETTERS_IMPL(template <class Face>, GXORCL2PreparedBase<Face>, GX_BOUND_FORMAT_ORACLE)
template <class Face>
HRESULT GXORCL2PreparedBase<Face>::ClearParameters() { return m_bound->ClearParameters(); }

GX_STATEMENT_SETTINGS_IMPL_AS(template <class Face>, GXORCL2PreparedBase<Face>,
                          (Label("GetFetchDirection").c_str()))

template class GXORCL2PreparedBase<IGXDBPreparedStatement>;
// The member bodies live in this source file, so other sources can link only against the
// instantiations named here; a further interface type would need its own line.
template class GXORCL2PreparedBase<IGXDBCallableStatement>;
