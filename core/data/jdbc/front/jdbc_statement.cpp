// The front end's statement wrappers.
#include "jdbc_statement.h"

#include <climits>
#include <new>

namespace {

// An unsigned long that receives -1 holds ULONG_MAX, 4294967295 where long has 32 bits. Both
// ExecuteUpdate versions turn it into 0, so a caller does not read it as a huge number of rows.
constexpr unsigned long kNoCount = ULONG_MAX;  // a driver's -1 row count
// The largest fetch size a plain statement passes on. A larger one is replaced by
// kFetchSizeDefault, not cut down to this limit.
constexpr int kFetchSizeMax = 32767;
constexpr int kFetchSizeDefault = 10;

}  // namespace

// A null sql becomes an empty string, because std::string must not be built from a null pointer.
// The steps in the body depend on their order: the error object is settled first, and m_reasons is
// then asked from it.
template <class I>
GXStatementWrap<I>::GXStatementWrap(Kind kind, IGXData2Module* module, IGXDBConnection* connection,
                                    const char* sql, I* statement)
    : m_kind(kind),
      m_module(GXPtr<IGXData2Module>::Share(module)),
      m_connection(GXPtr<IGXDBConnection>::Share(connection)),
      m_sql(sql ? sql : ""),
      m_statement(GXPtr<I>::Share(statement)) {
  // The driver statement's own error object is preferred, so refusals logged here are handed the
  // same object the driver uses. The fallback below covers a driver that offers none.
  if (m_statement) m_statement->QueryInterface(IID_IGXDBError, m_error.put_void());
  if (!m_error) m_error = GXPtr<IGXDBError>::Adopt(new (std::nothrow) GXJDBCDataError());
  // m_reasons stays null when the error object does not answer to this class. LogErrors then has
  // no reason code to read and logs nothing.
  if (m_error) m_error->QueryInterface(IID_GXJDBCDataError, m_reasons.put_void());
  if (m_module) {
    m_module->QueryInterface(IID_IGXEventLog, m_log.put_void());
    m_module->QueryInterface(IID_IGXMsgDB, m_msgdb.put_void());
  }
}

// Close does nothing on a statement that is already closed, so destruction after an explicit Close
// does not reach the driver a second time.
template <class I>
GXStatementWrap<I>::~GXStatementWrap() {
  Close();
}

// The kind decides which statement interfaces are answered: a callable wrapper answers all three,
// a prepared one does not answer the callable interface, and a plain one answers only
// IGXDBStatement. The error interfaces lead to the separate object in m_error.
template <class I>
HRESULT GXStatementWrap<I>::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  IUnknown* face = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXDBStatement) face = static_cast<I*>(this);
  else if (iid == IID_IGXDBPreparedStatement && m_kind != Kind::Plain) face = static_cast<I*>(this);
  else if (iid == IID_IGXDBCallableStatement && m_kind == Kind::Callable) face = static_cast<I*>(this);
  else if ((iid == IID_IGXError || iid == IID_IGXDBError) && m_error) face = m_error.get();
  if (!face) return GXE_NOINTERFACE;
  // The reference is taken through face, not this, because face may be the error object, which the
  // caller will release on its own.
  face->AddRef();
  *out = face;
  return GX_OK;
}

// Builds the operation name for log messages, for example "PreparedStatement::SetInt". The
// callable kind takes the default branch.
template <class I>
std::string GXStatementWrap<I>::NameOf(const char* operation) const {
  switch (m_kind) {
    case Kind::Plain: return std::string("GXJDBCStatement::") + operation;
    case Kind::Prepared: return std::string("PreparedStatement::") + operation;
    default: return std::string("CallableStatement::") + operation;
  }
}

template <class I>
HRESULT GXStatementWrap<I>::RefuseClosed(const char* operation) {
  switch (m_kind) {
    case Kind::Plain:
      // The string NameOf returns is a temporary that lives until the end of this full expression,
      // so its c_str() is valid for the whole call but must not be kept beyond it.
      GXLogNonDBError(m_log.get(), m_msgdb.get(), m_error.get(), GXM_DA2_STMT_CLOSED, 2, GX_MSGARG_STRING,
                      NameOf(operation).c_str(), GX_MSGARG_END);
      break;
    case Kind::Prepared:
    case Kind::Callable:
      GXLogNonDBError(m_log.get(), m_msgdb.get(), m_error.get(),
                      m_kind == Kind::Prepared ? GXM_DA2_PREPARED_CLOSED : GXM_DA2_CALLABLE_CLOSED, 2,
                      GX_MSGARG_STRING, m_sql.c_str(), GX_MSGARG_END);
      break;
  }
  return GXE_NOTAVAILABLE;
}

// Maps the reason code in the shared error object to a message id. With a code other than the
// three listed nothing is logged, and the caller still gets the driver's result from the operation
// itself.
template <class I>
void GXStatementWrap<I>::LogErrors(const char* operation) {
  if (!m_reasons) return;
  unsigned long id = 0;
  switch (m_reasons->GetReasonCode()) {
    case GX_JDBC_REASON_INDEX: id = GXM_DA2_PARAM_INDEX; break;
    case GX_JDBC_REASON_TYPE: id = GXM_DA2_PARAM_TYPE; break;
    case GX_JDBC_REASON_BATCH_ROW: id = GXM_DA2_PARAM_BATCHROW; break;
    default: return;
  }
  GXLogNonDBError(m_log.get(), m_msgdb.get(), m_error.get(), id, 2, GX_MSGARG_STRING, NameOf(operation).c_str(),
                  GX_MSGARG_END);
}

// A caller may still hold a reference to the result set. Its object then lives on but is closed,
// so Close has to come before the reference is dropped.
template <class I>
void GXStatementWrap<I>::CloseVirtualRS() {
  if (!m_virtualRS) return;
  m_virtualRS->Close();
  m_virtualRS.reset();
}

// Takes over the reference in driverResultSet whatever hr says, so no return path leaks it. A
// failure is passed on unchanged. GX_OK with a null result set is passed on too, and *out keeps
// the null the callers stored there.
template <class I>
HRESULT GXStatementWrap<I>::WrapResultSet(HRESULT hr, IGXDBResultSet* driverResultSet, IGXDBResultSet** out) {
  GXPtr<IGXDBResultSet> driver = GXPtr<IGXDBResultSet>::Adopt(driverResultSet);
  if (hr != GX_OK || !driver) return hr;
  auto* wrapper = new (std::nothrow) GXJDBCResultSet(m_module.get(), driver.get(), m_statement.get());
  if (!wrapper) return GXE_NOTAVAILABLE;
  m_virtualRS = GXPtr<GXJDBCResultSet>::Adopt(wrapper);
  // The wrapper now has two owners: m_virtualRS has adopted the first reference, and this one
  // belongs to the caller.
  wrapper->AddRef();
  *out = wrapper;
  return GX_OK;
}

// An operation forwarded under the lock, refused once closed.
#define GX_STMT_FORWARD(Class, Name, Params, Args)     \
  template <class I>                                   \
  HRESULT Class<I>::Name Params {                      \
    Hold hold;                                         \
    if (HRESULT hr = this->CheckErrors(hold, #Name); hr != GX_OK) return hr; \
    return this->m_statement->Name Args;               \
  }

// Only a plain statement needs sql here; for the other kinds a null is passed on to the driver.
// The previous result set is closed before the driver runs, so it is gone even when the new query
// fails.
template <class I>
HRESULT GXStatementWrap<I>::ExecuteQuery(const char* sql, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_kind == Kind::Plain && !sql) return GXE_POINTER;
  // Hold starts empty and CheckErrors fills it. Because it is a local of the operation, the lock
  // stays held through the driver call and the wrapping, until return.
  Hold hold;
  if (HRESULT hr = CheckErrors(hold, "ExecuteQuery"); hr != GX_OK) return hr;
  CloseVirtualRS();
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_statement->ExecuteQuery(sql, &rs);
  return WrapResultSet(hr, rs, out);
}

// Insists on sql because only the plain wrapper ends up here; GXPreparedWrap overrides this with a
// version that accepts a null.
template <class I>
HRESULT GXStatementWrap<I>::ExecuteUpdate(const char* sql, unsigned long* rowCount) {
  if (!sql || !rowCount) return GXE_POINTER;
  Hold hold;
  if (HRESULT hr = CheckErrors(hold, "ExecuteUpdate"); hr != GX_OK) return hr;
  CloseVirtualRS();
  const HRESULT hr = m_statement->ExecuteUpdate(sql, rowCount);
  // Runs after a failure as well; hr is returned as the driver gave it.
  if (*rowCount == kNoCount) *rowCount = 0;
  return hr;
}

// Only tells whether there is a result set. The wrapper is made later, when GetResultSet is called
// and finds m_virtualRS empty.
template <class I>
HRESULT GXStatementWrap<I>::Execute(const char* sql, char* hasResultSet) {
  if (m_kind == Kind::Plain && !sql) return GXE_POINTER;
  Hold hold;
  if (HRESULT hr = CheckErrors(hold, "Execute"); hr != GX_OK) return hr;
  CloseVirtualRS();
  return m_statement->Execute(sql, hasResultSet);
}

template <class I>
HRESULT GXStatementWrap<I>::GetResultSet(IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  Hold hold;
  if (HRESULT hr = CheckErrors(hold, "GetResultSet"); hr != GX_OK) return hr;
  // Repeated calls, or a call after ExecuteQuery, get the same wrapper with one more reference.
  // The row position lives in the wrapper, so a second one over the same driver result set would
  // keep a position of its own.
  if (m_virtualRS) {
    m_virtualRS->AddRef();
    *out = m_virtualRS.get();
    return GX_OK;
  }
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = m_statement->GetResultSet(&rs);
  return WrapResultSet(hr, rs, out);
}

// The current result set is closed before the driver moves on, which also empties m_virtualRS, so
// the next GetResultSet asks the driver again.
template <class I>
HRESULT GXStatementWrap<I>::GetMoreResults(char* out) {
  Hold hold;
  if (HRESULT hr = CheckErrors(hold, "GetMoreResults"); hr != GX_OK) return hr;
  CloseVirtualRS();
  return m_statement->GetMoreResults(out);
}

// A batch counts as an execution: the current result set is closed first, even if the batch then
// fails.
template <class I>
HRESULT GXStatementWrap<I>::ExecuteBatch(IGXValList** results) {
  Hold hold;
  if (HRESULT hr = CheckErrors(hold, "ExecuteBatch"); hr != GX_OK) return hr;
  CloseVirtualRS();
  return m_statement->ExecuteBatch(results);
}

// The first call returns the driver's result, and the wrapper is closed even if that is a failure.
// Later calls return GX_OK. It takes the lock itself, as CheckErrors would log and refuse a second
// Close.
template <class I>
HRESULT GXStatementWrap<I>::Close() {
  std::lock_guard<GXReentrantLock> hold(m_lock);
  if (m_closed) return GX_OK;
  m_closed = true;
  if (m_kind == Kind::Plain) CloseVirtualRS();
  else m_virtualRS.reset();  // a result set the caller still holds stays usable
  HRESULT hr = GX_OK;
  if (m_statement) {
    // The driver is closed before m_cancelLock is taken, so a Cancel arriving meanwhile can still
    // reach the driver statement. Only the reset must exclude Cancel, which copies m_statement
    // under that lock.
    hr = m_statement->Close();
    std::lock_guard<std::mutex> cancel(m_cancelLock);
    m_statement.reset();
  }
  // The connection is let go only after the driver statement has been closed and released. A plain
  // wrapper was given none, so nothing happens there.
  m_connection.reset();
  return hr;
}

// A negative count is refused and logged for the plain kind only; the other kinds leave the
// judgement to the driver. Zero is passed on for every kind.
template <class I>
HRESULT GXStatementWrap<I>::SetMaxRows(int rows) {
  Hold hold;
  if (HRESULT hr = CheckErrors(hold, "SetMaxRows"); hr != GX_OK) return hr;
  if (m_kind == Kind::Plain && rows < 0) {
    GXLogNonDBError(m_log.get(), m_msgdb.get(), m_error.get(), GXM_DA2_MAXROWS, 2, GX_MSGARG_STRING,
                    "GXJDBCStatement::SetMaxRows", GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  return m_statement->SetMaxRows(rows);
}

// For a plain statement a size out of range is replaced, not refused: 0 and 32768 both become 10,
// while 32767 passes unchanged. Prepared and callable statements pass the value on as given.
template <class I>
HRESULT GXStatementWrap<I>::SetFetchSize(int rows) {
  Hold hold;
  if (HRESULT hr = CheckErrors(hold, "SetFetchSize"); hr != GX_OK) return hr;
  if (m_kind == Kind::Plain && (rows < 1 || rows > kFetchSizeMax)) rows = kFetchSizeDefault;
  return m_statement->SetFetchSize(rows);
}

// Name serves as the method, the driver call and the logged operation at once. Arguments, null
// pointers included, go to the driver unchecked, and the current result set is left open.
GX_STMT_FORWARD(GXStatementWrap, GetMaxFieldSize, (unsigned long* out), (out))
GX_STMT_FORWARD(GXStatementWrap, SetMaxFieldSize, (unsigned long size), (size))
GX_STMT_FORWARD(GXStatementWrap, GetMaxRows, (int* out), (out))
GX_STMT_FORWARD(GXStatementWrap, SetEscapeProcessing, (char on), (on))
GX_STMT_FORWARD(GXStatementWrap, GetQueryTimeout, (unsigned long* seconds), (seconds))
GX_STMT_FORWARD(GXStatementWrap, SetQueryTimeout, (unsigned long seconds), (seconds))
GX_STMT_FORWARD(GXStatementWrap, ClearWarnings, (), ())
GX_STMT_FORWARD(GXStatementWrap, SetCursorName, (const char* name), (name))
GX_STMT_FORWARD(GXStatementWrap, GetUpdateCount, (unsigned long* out), (out))
GX_STMT_FORWARD(GXStatementWrap, AddBatch, (const char* sql), (sql))
GX_STMT_FORWARD(GXStatementWrap, ClearBatch, (), ())
GX_STMT_FORWARD(GXStatementWrap, SetFetchDirection, (int direction), (direction))
GX_STMT_FORWARD(GXStatementWrap, GetFetchDirection, (int* out), (out))
GX_STMT_FORWARD(GXStatementWrap, GetFetchSize, (int* out), (out))
GX_STMT_FORWARD(GXStatementWrap, GetResultSetConcurrency, (int* out), (out))
GX_STMT_FORWARD(GXStatementWrap, GetResultSetType, (int* out), (out))

// Cancel comes from another thread while the statement executes (the query
// time-out): it does not wait for the statement's lock.
template <class I>
HRESULT GXStatementWrap<I>::Cancel() {
  // The local copy holds its own reference, so the driver statement survives a Close that resets
  // m_statement meanwhile. The driver's Cancel runs after m_cancelLock is released, so Close does
  // not wait for it there. After Close the copy is null and the call is refused without a log
  // entry.
  GXPtr<I> statement;
  {
    std::lock_guard<std::mutex> hold(m_cancelLock);
    statement = m_statement;
  }
  return statement ? statement->Cancel() : GXE_NOTAVAILABLE;
}

// A parameter operation: forwarded under the lock, its failure logged by
// the reason the driver left.
#define GX_PARAM_FORWARD(Class, Name, Params, Args)                         \
  template <class I>                                                        \
  HRESULT Class<I>::Name Params {                                           \
    Hold hold;                                                              \
    HRESULT hr = this->CheckErrors(hold, #Name);                            \
    if (hr == GX_OK) hr = this->m_statement->Name Args;                     \
    if (hr != GX_OK) this->LogErrors(#Name);                                \
    return hr;                                                              \
  }

// Unlike the plain version, the closed check comes before the pointer check, so a closed statement
// is logged even when rowCount is null. The count is zeroed before the driver runs, so it reads 0
// if the driver fails without setting it.
template <class I>
HRESULT GXPreparedWrap<I>::ExecuteUpdate(const char* sql, unsigned long* rowCount) {
  Hold hold;
  if (HRESULT hr = this->CheckErrors(hold, "ExecuteUpdate"); hr != GX_OK) return hr;
  if (!rowCount) return GXE_POINTER;
  this->CloseVirtualRS();
  *rowCount = 0;
  const HRESULT hr = this->m_statement->ExecuteUpdate(sql, rowCount);
  if (*rowCount == kNoCount) *rowCount = 0;
  return hr;
}

// Written out for the null check: a null value is refused before the lock and without a log entry,
// and is not taken as an SQL NULL.
template <class I>
HRESULT GXPreparedWrap<I>::SetString(unsigned long parameter, const char* value) {
  if (!value) return GXE_POINTER;
  Hold hold;
  HRESULT hr = this->CheckErrors(hold, "SetString");
  if (hr == GX_OK) hr = this->m_statement->SetString(parameter, value);
  if (hr != GX_OK) this->LogErrors("SetString");
  return hr;
}

// Only the pointer is checked. A length of 0 with a valid pointer goes on to the driver.
template <class I>
HRESULT GXPreparedWrap<I>::SetBytes(unsigned long parameter, const unsigned char* bytes, unsigned long length) {
  if (!bytes) return GXE_POINTER;
  Hold hold;
  HRESULT hr = this->CheckErrors(hold, "SetBytes");
  if (hr == GX_OK) hr = this->m_statement->SetBytes(parameter, bytes, length);
  if (hr != GX_OK) this->LogErrors("SetBytes");
  return hr;
}

// Takes no lock itself; the overload it calls does.
template <class I>
HRESULT GXPreparedWrap<I>::AddBatch() {
  return AddBatch(nullptr);
}

// AddBatch is in this group so that a bad batch row is logged by its reason, which the base
// class's AddBatch does not do. ClearParameters and the two blob operations use the plain forward:
// their failures are returned without a reason being logged.
GX_PARAM_FORWARD(GXPreparedWrap, SetNull, (unsigned long parameter, unsigned long sqlType), (parameter, sqlType))
GX_PARAM_FORWARD(GXPreparedWrap, SetBoolean, (unsigned long parameter, char value), (parameter, value))
GX_PARAM_FORWARD(GXPreparedWrap, SetByte, (unsigned long parameter, unsigned char value), (parameter, value))
GX_PARAM_FORWARD(GXPreparedWrap, SetShort, (unsigned long parameter, unsigned short value), (parameter, value))
GX_PARAM_FORWARD(GXPreparedWrap, SetInt, (unsigned long parameter, unsigned long value), (parameter, value))
GX_PARAM_FORWARD(GXPreparedWrap, SetLong, (unsigned long parameter, long value), (parameter, value))
GX_PARAM_FORWARD(GXPreparedWrap, SetFloat, (unsigned long parameter, float value), (parameter, value))
GX_PARAM_FORWARD(GXPreparedWrap, SetDouble, (unsigned long parameter, double value), (parameter, value))
GX_PARAM_FORWARD(GXPreparedWrap, SetDate, (unsigned long parameter, tagGXDate* value), (parameter, value))
GX_PARAM_FORWARD(GXPreparedWrap, SetTime, (unsigned long parameter, tagGXTime* value), (parameter, value))
GX_PARAM_FORWARD(GXPreparedWrap, SetTimestamp, (unsigned long parameter, tagGXTimestamp* value), (parameter, value))
GX_PARAM_FORWARD(GXPreparedWrap, SetAsciiStream, (unsigned long parameter, unsigned long length), (parameter, length))
GX_PARAM_FORWARD(GXPreparedWrap, SetBinaryStream, (unsigned long parameter, unsigned long length), (parameter, length))
GX_PARAM_FORWARD(GXPreparedWrap, AddBatch, (const char* sql), (sql))
GX_STMT_FORWARD(GXPreparedWrap, ClearParameters, (), ())
GX_STMT_FORWARD(GXPreparedWrap, GetBlobColumn, (unsigned long* out), (out))
GX_STMT_FORWARD(GXPreparedWrap, UpdateBlobPiece, (const unsigned char* bytes, int length), (bytes, length))

template class GXStatementWrap<IGXDBStatement>;
// The template members are defined only in this source file, so other files can link only to the
// instantiations listed here. These lines must stay below the member definitions, as an
// instantiation covers only what is defined by then.
template class GXStatementWrap<IGXDBPreparedStatement>;
template class GXStatementWrap<IGXDBCallableStatement>;
template class GXPreparedWrap<IGXDBPreparedStatement>;
template class GXPreparedWrap<IGXDBCallableStatement>;

// The callable wrapper's own operations.
#define GX_CALL_FORWARD(Name, Params, Args, Logged)                 \
  HRESULT GXJDBCCallableStatement::Name Params {                    \
    Hold hold;                                                      \
    HRESULT hr = CheckErrors(hold, #Name);                          \
    if (hr == GX_OK) hr = m_statement->Name Args;                   \
    if (hr != GX_OK && (Logged)) LogErrors(#Name);                  \
    return hr;                                                      \
  }

// The last argument chooses whether a failure is also logged by its reason. SetByte passes false
// and so replaces the inherited version, which would log. A getter passes true: GetInt failing
// with the index reason logs GXM_DA2_PARAM_INDEX with "CallableStatement::GetInt". A call on a
// closed statement is logged by CheckErrors either way.
GX_CALL_FORWARD(SetByte, (unsigned long parameter, unsigned char value), (parameter, value), false)
GX_CALL_FORWARD(RegisterOutParameter, (unsigned long parameter, unsigned long sqlType, unsigned long scale),
                (parameter, sqlType, scale), false)
GX_CALL_FORWARD(WasNull, (char* out), (out), false)
GX_CALL_FORWARD(GetString, (unsigned long parameter, char* buffer, unsigned long size), (parameter, buffer, size), true)
GX_CALL_FORWARD(GetBoolean, (unsigned long parameter, char* out), (parameter, out), true)
GX_CALL_FORWARD(GetByte, (unsigned long parameter, unsigned char* out), (parameter, out), true)
GX_CALL_FORWARD(GetShort, (unsigned long parameter, short* out), (parameter, out), true)
GX_CALL_FORWARD(GetInt, (unsigned long parameter, unsigned long* out), (parameter, out), true)
GX_CALL_FORWARD(GetLong, (unsigned long parameter, long* out), (parameter, out), true)
GX_CALL_FORWARD(GetFloat, (unsigned long parameter, float* out), (parameter, out), true)
GX_CALL_FORWARD(GetDouble, (unsigned long parameter, double* out), (parameter, out), true)
GX_CALL_FORWARD(GetBytes, (unsigned long parameter, IGXBuffer** out), (parameter, out), true)
GX_CALL_FORWARD(GetDate, (unsigned long parameter, tagGXDate* out), (parameter, out), true)
GX_CALL_FORWARD(GetTime, (unsigned long parameter, tagGXTime* out), (parameter, out), true)
GX_CALL_FORWARD(GetTimestamp, (unsigned long parameter, tagGXTimestamp* out), (parameter, out), true)
