// GXSYB2PreparedStatement: executions of a dynamic statement, its
// parameters, its streams.
#include "syb2_prepared.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "syb2_error.h"
#include "syb2_result_set.h"
#include "syb2_sql_text.h"
#include "syb2_statement.h"

namespace {

// The longest stream value collected for one parameter.
constexpr unsigned long kStreamMax = 16ul << 20;

// A date, time or timestamp the bound array holds as text of format 56
// ("MM-DD-YYYY[ HH:MM:SS.mmm]" or "HH:MM:SS") as a CS_DATETIME built from
// its fields; false for a text that holds none or a field out of range.
bool DateText(const char* text, CS_DATETIME* out) {
  // A text without a date keeps these defaults, so a time alone falls on 1 January 1900; a date
  // alone falls at midnight.
  int mo = 1, d = 1, y = 1900, h = 0, mi = 0, s = 0, ms = 0;
  // A '-' occurs only in the date forms, so it picks the pattern. "03-15-2024" fills three fields
  // and leaves the time at zero, "03-15-2024 08:30:00.250" fills all seven.
  if (std::strchr(text, '-')) {
    const int n = std::sscanf(text, "%d-%d-%d %d:%d:%d.%d", &mo, &d, &y, &h, &mi, &s, &ms);
    if (n < 3) return false;
  } else if (std::sscanf(text, "%d:%d:%d", &h, &mi, &s) != 3) {
    return false;
  }
  return syb2::MakeDateTime(y, mo, d, h, mi, s, ms, out);
}

}  // namespace

namespace syb2 {

// Gives BindParam the datatype and length to announce for one value. *type stays -1 for an
// output-only parameter as well as for a refused kind, so the two differ only in the result code.
HRESULT SetParamVals(const GXBoundArray& bound, const GXBoundVal& value, uint32_t row, CS_INT* type,
                     CS_INT* length) {
  *type = -1;
  *length = 0;
  if (value.direction == GX_BOUND_DIR_OUT) return GX_OK;
  const auto held = static_cast<CS_INT>(bound.LengthAt(value, row));
  switch (value.valueType) {
    case GX_BOUND_SHORT: *type = CS_SMALLINT_TYPE; *length = 2; return GX_OK;
    case GX_BOUND_INT: *type = CS_INT_TYPE; *length = 4; return GX_OK;
    case GX_BOUND_FLOAT: *type = CS_REAL_TYPE; *length = 4; return GX_OK;
    case GX_BOUND_DOUBLE: *type = CS_FLOAT_TYPE; *length = 8; return GX_OK;
    // The bound byte as a bit and a tinyint (the Part's 4-byte integer
    // over one byte would read past it).
    case GX_BOUND_BOOLEAN: *type = CS_BIT_TYPE; *length = 1; return GX_OK;
    case GX_BOUND_BYTE: *type = CS_TINYINT_TYPE; *length = 1; return GX_OK;
    case GX_BOUND_TEXT: *type = CS_CHAR_TYPE; *length = held; return GX_OK;
    case GX_BOUND_BYTES: *type = CS_BINARY_TYPE; *length = held; return GX_OK;
    // The array holds these three as text, but BindParam converts the text before sending it, so
    // type and length describe the converted CS_DATETIME and not the stored characters.
    case GX_BOUND_DATE: case GX_BOUND_TIME: case GX_BOUND_TIMESTAMP:
      *type = CS_DATETIME_TYPE;
      *length = sizeof(CS_DATETIME);
      return GX_OK;
    default: return GXE_JDBC_NOOWNER;
  }
}

}  // namespace syb2

template <class Face>
GXSYB2PreparedBase<Face>::GXSYB2PreparedBase(GXSYB2Connection* connection, GXSYB2Prepared prepared, int type,
                                                 int concurrency, bool callable, unsigned long extra)
    : m_conn(GXPtr<GXSYB2Connection>::Share(connection)),
      m_module(GXPtr<GXSYB2Module>::Share(connection->Module())),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_cda(std::move(prepared.cda)),
      m_id(std::move(prepared.id)),
      m_sql(std::move(prepared.sql)),
      m_markers(std::move(prepared.markers)),
      m_set(type, concurrency, kSyb2SettingMessages) {
  // Parameters count from 1, the extra ones first: two markers and one extra give three
  // parameters, and four m_streams entries because entry 0 stays empty.
  const unsigned long count = (m_markers ? m_markers->GetCount() : 0) + extra;
  m_bound = std::make_unique<GXBoundArray>(count, m_error.get(), callable ? 1 : 0, 4);
  m_streams.resize(count + 1);
}

// The server's dynamic statement outlives Close and is dropped here, when the last reference goes.
// Pending results are cancelled first, since the command has to be idle before it can carry
// another request.
template <class Face>
GXSYB2PreparedBase<Face>::~GXSYB2PreparedBase() {
  Close();
  // The dynamic statement goes with the object, whatever Close met.
  if (m_cda && m_cda->Command() && !m_id.empty()) {
    ct_cancel(nullptr, m_cda->Command(), CS_CANCEL_ALL);
    m_cda->SetState(gxsyb::GXCda::kFinished);
    m_cda->cleanupStmt(m_id.c_str());
  }
}

template <class Face>
unsigned long GXSYB2PreparedBase<Face>::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// The error interfaces are answered by the separate m_error object, which then also takes the
// reference. A plain prepared statement refuses the callable interface.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXDBStatement ||
      iid == IID_IGXDBPreparedStatement ||
      (std::is_same_v<Face, IGXDBCallableStatement> && iid == IID_IGXDBCallableStatement))
    found = static_cast<Face*>(this);
  else if ((iid == IID_IGXDBError || iid == IID_IGXError) && m_error)
    found = m_error.get();
  if (!found) return GXE_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

template <class Face>
HRESULT GXSYB2PreparedBase<Face>::Failed(const char* label) {
  DSSYBLogError(m_module.get(), m_conn ? m_conn->Handle() : nullptr, label, m_error.get());
  return GXE_NOTAVAILABLE;
}

template <class Face>
HRESULT GXSYB2PreparedBase<Face>::Refuse(const char* function) {
  m_module->LogNonDBError(m_error.get(), GXM_SYB2_NORECORD, GX_SYB2_ERROR, GX_MSGARG_STRING, function,
                          GX_MSGARG_END);
  return GXE_NOTAVAILABLE;
}

// Sends the parameters in order, because ct_param matches unnamed ones by position. A failure
// leaves the earlier ones on the command, so the caller has to cancel it, as DAEExecute does.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::SetParams() {
  for (unsigned long i = 1; i <= m_bound->GetCount(); ++i)
    if (HRESULT hr = BindParam(i, CS_INPUTVALUE); hr != GX_OK) return hr;
  return GX_OK;
}

template <class Face>
HRESULT GXSYB2PreparedBase<Face>::BindParam(unsigned long i, CS_INT status) {
  CS_COMMAND* command = Command();
  const uint32_t row = m_bound->BatchRows();
  CS_DATAFMT format{};
  format.maxlength = status == CS_RETURN ? 255 : CS_UNUSED;
  format.scale = CS_UNUSED;
  format.precision = CS_UNUSED;
  format.status = status;
  const StreamValue& stream = m_streams[i];
  if (stream.announced) {
    // A stream's collected bytes, up to their announced length.
    format.datatype = stream.type;
    if (ct_param(command, &format, const_cast<unsigned char*>(stream.bytes.data()),
                 static_cast<CS_INT>(stream.bytes.size()), 0) != CS_SUCCEED)
      return Failed("GXSYB2PreparedStatement::DAESetParams");
    return GX_OK;
  }
  GXBoundVal* value = m_bound->GetVal(i);
  CS_INT type = -1, length = 0;
  // A parameter that was never set has no rows and is refused, whereas a null one has a row and is
  // sent as CS_NULLDATA below.
  if (!value || value->rows == 0) {
    m_module->LogNonDBError(m_error.get(), 0x8031002C, GX_SYB2_ERROR, GX_MSGARG_STRING, std::to_string(i).c_str(),
                            GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  if (syb2::SetParamVals(*m_bound, *value, row, &type, &length) != GX_OK || type < 0) return GXE_NOTAVAILABLE;
  format.datatype = type;
  const bool null = m_bound->NullAt(i, row);
  const uint8_t* data = value->values.data();
  CS_DATETIME when{};
  // A null has no text to parse. The local array is zeroed and one byte longer than the slot, so
  // DateText gets a terminated string.
  if (type == CS_DATETIME_TYPE && !null) {
    char text[GX_BOUND_DATE_SLOT + 1] = {};
    std::memcpy(text, data, std::min(value->values.size(), GX_BOUND_DATE_SLOT));
    if (!DateText(text, &when)) {
      m_module->LogNonDBError(m_error.get(), 0x8031002C, GX_SYB2_ERROR, GX_MSGARG_STRING, std::to_string(i).c_str(),
                              GX_MSGARG_END);
      return GXE_JDBC_NOOWNER;  // 0x80240011: a field out of range
    }
    data = reinterpret_cast<const uint8_t*>(&when);
  }
  // ct_param copies the value during the call, so the local `when` may go out of scope afterwards;
  // ct_setparam would keep its address instead. The cast is there because the library takes a
  // non-const pointer.
  if (ct_param(command, &format, null ? nullptr : const_cast<uint8_t*>(data), null ? 0 : length,
               null ? CS_NULLDATA : 0) != CS_SUCCEED)
    return Failed("GXSYB2PreparedStatement::DAESetParams");
  return GX_OK;
}

// A read-only result set cancels everything on the shared command when its last reference goes, so
// the old one has to be dropped here, before the next execution is set up on that command.
template <class Face>
CS_COMMAND* GXSYB2PreparedBase<Face>::StartExecution() {
  CS_COMMAND* command = Command();
  if (m_closed || !command) return nullptr;
  ct_cancel(nullptr, command, CS_CANCEL_ALL);
  m_cda->SetState(gxsyb::GXCda::kFinished);
  m_atCount = false;
  m_resultSet.reset();
  return command;
}

// I/O turns asynchronous before the timer is armed, so that a cancel from the timer's thread can
// reach a wait in progress. The timer is disarmed before I/O turns synchronous again; left armed,
// it could cancel a later command.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::Run(bool stopAtRows, const char* label) {
  CS_COMMAND* command = Command();
  const bool timed = m_set.queryTimeout != 0;
  // Synchronous I/O is the command's own unless a time-out was armed.
  if (timed && !syb2::SetCommandIo(command, true)) return Failed(label);
  GXQueryTimeOut timeOut(static_cast<IGXData2Module*>(m_module.get()), this, m_set.queryTimeout,
                         m_module->EventMgr().get());
  HRESULT hr = Send(label);
  if (hr == GX_OK) hr = Walk(stopAtRows, false, label);
  timeOut.Disarm();
  // Later commands (a cursor's close, the deallocation) are synchronous.
  if (timed) syb2::SetCommandIo(command, false);
  return hr;
}

// Settles only whether the command went out: at once under synchronous I/O, after a wait on the
// connection under asynchronous I/O. A statement the server rejects shows up in Walk.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::Send(const char* label) {
  CS_COMMAND* command = Command();
  const CS_RETCODE sent = ct_send(command);
  if (sent == CS_SUCCEED) return GX_OK;  // synchronous: the command ran
  if (sent != CS_PENDING) return Failed(label);
  // The outcome of an asynchronous send (a cancelled one shows in the
  // results walk).
  const CS_RETCODE status = syb2::BusyWait(m_conn->Handle());
  if (status != CS_SUCCEED && status != CS_PENDING && status != CS_CANCELED) return Failed(label);
  return GX_OK;
}

template <class Face>
HRESULT GXSYB2PreparedBase<Face>::ReadResult(CS_INT) {
  return ct_cancel(nullptr, Command(), CS_CANCEL_CURRENT) == CS_SUCCEED ? GX_OK : GXE_NOTAVAILABLE;
}

// Each result has to be read, discarded or stopped at before ct_results can move on. A stop at
// rows and the natural end both give GX_OK, so callers tell them apart by the state left on m_cda.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::Walk(bool stopAtRows, bool stopAtCount, const char* label) {
  CS_COMMAND* command = Command();
  auto fail = [&](bool log) {
    if (log) Failed(label);
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    m_cda->SetState(gxsyb::GXCda::kFinished);
    return GXE_NOTAVAILABLE;
  };
  m_atCount = false;
  CS_INT type = 0;
  CS_RETCODE rc;
  while ((rc = ct_results(command, &type)) == CS_SUCCEED) {
    switch (type) {
      case CS_ROW_RESULT: case CS_CURSOR_RESULT:
        if (stopAtRows) {
          m_cda->SetState(gxsyb::GXCda::kRows);
          return GX_OK;
        }
        if (ct_cancel(nullptr, command, CS_CANCEL_CURRENT) != CS_SUCCEED) return fail(true);
        break;
      case CS_PARAM_RESULT: case CS_STATUS_RESULT:
        // ReadResult's own code is passed on, so `fail` serves only to clean up here.
        if (HRESULT hr = ReadResult(type); hr != GX_OK) {
          fail(false);
          return hr;
        }
        break;
      case CS_CMD_SUCCEED: {
        CS_INT n = -1;
        if (ct_res_info(command, CS_ROW_COUNT, &n, CS_UNUSED, nullptr) != CS_SUCCEED) return fail(true);
        // Each count replaces the one before: a text that reports 3 rows and then 5 leaves 5.
        m_rowCount = n;
        // Stopping here leaves the rest of the results unread; a later Walk picks up from there
        // and clears m_atCount as it starts.
        if (stopAtCount) {
          m_atCount = true;
          m_cda->SetState(gxsyb::GXCda::kDone);
          return GX_OK;
        }
        break;
      }
      case CS_CMD_DONE: break;
      case CS_CMD_FAIL: return fail(true);
      default:
        if (ct_cancel(nullptr, command, CS_CANCEL_CURRENT) != CS_SUCCEED) return fail(true);
        break;
    }
  }
  // Only the end of the results is success: a command the time-out
  // cancelled (CS_CANCELED) or a failed one reports nothing.
  if (rc != CS_END_RESULTS) return fail(true);
  m_cda->SetState(gxsyb::GXCda::kFinished);
  return GX_OK;
}

template <class Face>
HRESULT GXSYB2PreparedBase<Face>::Cancel() {
  CS_COMMAND* command = Command();
  if (!command) return GXE_NOTAVAILABLE;
  // The connection is left alone: this may run on the timer's thread while
  // the executing thread reads the connection's messages.
  return ct_cancel(nullptr, command, CS_CANCEL_ALL) == CS_SUCCEED ? GX_OK : GXE_NOTAVAILABLE;
}

// All steps share one command with the result sets, so an early exit after setup has to cancel it
// and put the state back to kFinished, or the next execution would meet leftovers.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::DAEExecute(IGXDBResultSet** out, bool useCursor) {
  if (out) *out = nullptr;
  CS_COMMAND* command = StartExecution();
  if (!command) return GXE_NOTAVAILABLE;
  // The first execution takes a cursor name, cursor or not.
  if (m_cursorName.empty()) {
    char name[100] = {};
    if (m_module->GetCursorName(name, sizeof name) != GX_OK)
      return Failed("GXSYB2PreparedStatement::DAEExecuteGXCda GetCursorName");
    m_cursorName = name;
  }
  // Has to come before prepareExec: the close goes out on the same command, and the next cursor
  // may take the same name.
  CloseCursor();  // the last execution's
  auto fail = [&](const char* label) {
    Failed(label);
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    m_cda->SetState(gxsyb::GXCda::kFinished);
    return GXE_NOTAVAILABLE;
  };
  m_module->TraceSql("PreparedStatement Execute", m_sql.c_str());
  if (m_cda->prepareExec(m_cursorName.c_str(), m_set.fetchSize, m_id.c_str(), useCursor) != GX_OK)
    return fail("GXSYB2PreparedStatement::DAEExecute prepareExec");
  // Noted at setup and not after the send, so that a failure further down still leads to a close
  // at the next execution or in Close.
  if (useCursor) m_cursorOpen = true;
  if (HRESULT hr = SetParams(); hr != GX_OK) {
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    m_cda->SetState(gxsyb::GXCda::kFinished);
    return hr;
  }
  // Sent and walked to its first rows under the query time-out; a failed
  // execution leaves the last count as it was.
  const long lastCount = m_rowCount;
  m_rowCount = -1;
  if (Run(true, "GXCda::DAEExecute execute") != GX_OK) {
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    m_cda->SetState(gxsyb::GXCda::kFinished);
    m_rowCount = lastCount;
    return GXE_NOTAVAILABLE;
  }
  if (m_cda->state() == gxsyb::GXCda::kRows) m_rowCount = 0;
  // The result set shares m_cda and reads on from where Walk stopped. Without a cursor it gets an
  // empty cursor name, which rules out updates through it.
  if (out && m_cda->state() == gxsyb::GXCda::kRows) {
    *out = new (std::nothrow)
        GXSYB2ResultSet(m_conn.get(), this, m_cda.get(), m_tableName, useCursor ? m_cursorName : "", false);
    if (*out) return GX_OK;
  }
  // Rows that no result set took, such as those of a query run through ExecuteUpdate, are thrown
  // away to free the command.
  if (m_cda->state() == gxsyb::GXCda::kRows) {
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    m_cda->SetState(gxsyb::GXCda::kFinished);
  }
  return GX_OK;
}

// Expects an idle command, which both callers ensure by cancelling first. The flag is cleared
// before the close is tried, so a failed close is logged once and not repeated.
template <class Face>
void GXSYB2PreparedBase<Face>::CloseCursor() {
  CS_COMMAND* command = Command();
  if (!m_cursorOpen || !command) return;
  m_cursorOpen = false;
  // Closed and deallocated; the dynamic statement stays (its own
  // deallocation goes with the object).
  if (ct_cursor(command, CS_CURSOR_CLOSE, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_DEALLOC) == CS_SUCCEED &&
      ct_send(command) == CS_SUCCEED) {
    CS_INT type = 0;
    while (ct_results(command, &type) == CS_SUCCEED) {
    }
    return;
  }
  Failed("GXSYBPrepared2Statement::Close");
  ct_cancel(nullptr, command, CS_CANCEL_ALL);
}

// A table name is looked for only when the statement is updatable, and finding one decides on the
// cursor. A text that yields no rows has still run on the server, but is answered with
// GXE_NOTAVAILABLE.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::ExecuteQuery(const char*, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  m_tableName = m_set.concurrency == GX_JDBC_CONCUR_UPDATABLE ? syb2::GetSybTableName(m_sql) : std::string();
  IGXDBResultSet* rs = nullptr;
  if (DAEExecute(&rs, !m_tableName.empty()) != GX_OK || !rs) return GXE_NOTAVAILABLE;
  *out = rs;
  return GX_OK;
}

template <class Face>
HRESULT GXSYB2PreparedBase<Face>::ExecuteUpdate(const char*, unsigned long* rowCount) {
  if (!rowCount) return GXE_POINTER;
  *rowCount = 0;
  if (DAEExecute(nullptr, false) != GX_OK) return GXE_NOTAVAILABLE;
  *rowCount = m_rowCount < 0 ? 0 : static_cast<unsigned long>(m_rowCount);
  return GX_OK;
}

// The result set stays in m_resultSet until the next execution or Close; GetResultSet adds a
// reference for its caller and leaves this one in place.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::Execute(const char*, char* hasResultSet) {
  if (!hasResultSet) return GXE_POINTER;
  *hasResultSet = 0;
  m_tableName = m_set.concurrency == GX_JDBC_CONCUR_UPDATABLE ? syb2::GetSybTableName(m_sql) : std::string();
  IGXDBResultSet* rs = nullptr;
  if (DAEExecute(&rs, !m_tableName.empty()) != GX_OK) return GXE_NOTAVAILABLE;
  m_resultSet = GXPtr<IGXDBResultSet>::Adopt(rs);
  *hasResultSet = rs ? 1 : 0;
  return GX_OK;
}

template <class Face>
HRESULT GXSYB2PreparedBase<Face>::GetResultSet(IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = m_resultSet.get();
  if (*out) (*out)->AddRef();
  return GX_OK;
}

template <class Face>
HRESULT GXSYB2PreparedBase<Face>::GetUpdateCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = static_cast<unsigned long>(m_rowCount);
  return GX_OK;
}

// m_closed is set first, so a second call does nothing and StartExecution refuses from then on.
// Dropping the kept result set also undoes a loop of references, as that set holds this statement.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::Close() {
  if (m_closed) return GX_OK;
  m_closed = true;
  m_resultSet.reset();
  if (CS_COMMAND* command = Command()) {
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    m_cda->SetState(gxsyb::GXCda::kFinished);
    CloseCursor();
  }
  return GX_OK;
}

template <class Face> HRESULT GXSYB2PreparedBase<Face>::SetEscapeProcessing(char) { return GX_OK; }
template <class Face> HRESULT GXSYB2PreparedBase<Face>::ClearWarnings() { return GX_OK; }
template <class Face> HRESULT GXSYB2PreparedBase<Face>::GetMoreResults(char*) { return GXE_NOTAVAILABLE; }

// The limit of 99 matches the 100-byte buffer in DAEExecute, terminator included. An empty name
// makes the next execution take a fresh one. CloseCursor works by command and not by name, so the
// name may change while a cursor is open.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::SetCursorName(const char* name) {
  if (!name) return GXE_POINTER;
  if (std::strlen(name) > 99) return GXE_NOTAVAILABLE;
  m_cursorName = name;
  return GX_OK;
}

template <class Face>
HRESULT GXSYB2PreparedBase<Face>::AddBatch(const char*) {
  return Refuse("GXSYB2PreparedStatement::AddBatch not implemented");
}
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::ClearBatch() {
  return Refuse("GXSYB2PreparedStatement::ClearBatch not implemented");
}
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::ExecuteBatch(IGXValList** results) {
  if (results) *results = nullptr;
  return Refuse("GXSYB2PreparedStatement::ExecuteBatch not implemented");
}

GX_STATEMENT_SETTINGS_IMPL_AS(template <class Face>, GXSYB2PreparedBase<Face>, "GXSYB2PreparedStatement::GetFetchDirection")

GX_BOUND_SETTERS_IMPL(template <class Face>, GXSYB2PreparedBase<Face>, GX_BOUND_FORMAT_SYBASE)

template <class Face>
HRESULT GXSYB2PreparedBase<Face>::Stream(unsigned long parameter, unsigned long length, CS_INT type) {
  // Entry 0 is no parameter, and the longest value is 16 << 20 = 16,777,216 bytes. Announcing a
  // parameter again drops the bytes collected for it so far.
  if (parameter == 0 || parameter >= m_streams.size() || length > kStreamMax) return GXE_NOTAVAILABLE;
  StreamValue& s = m_streams[parameter];
  s.announced = true;
  s.type = type;
  s.length = length;
  s.bytes.clear();
  s.bytes.reserve(length);
  return GX_OK;
}

template <class Face>
HRESULT GXSYB2PreparedBase<Face>::SetAsciiStream(unsigned long p, unsigned long length) {
  return Stream(p, length, CS_TEXT_TYPE);
}
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::SetBinaryStream(unsigned long p, unsigned long length) {
  return Stream(p, length, CS_IMAGE_TYPE);
}

// Takes the hand-over of stream bytes back to parameter 1. The index otherwise only moves forward,
// so a stream announced again at a parameter already passed is not found before this call.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::ClearParameters() {
  m_streamIndex = 1;
  return GX_OK;
}

// Moves m_streamIndex to the next announced stream and leaves it there until UpdateBlobPiece ends
// the value. With streams at 2 and 4 of four parameters it gives 2, after the first -1 it gives 4,
// and after the second 0.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::GetBlobColumn(unsigned long* out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = 0;
  for (; m_streamIndex < m_streams.size(); ++m_streamIndex)
    if (m_streams[m_streamIndex].announced) {
      *out = m_streamIndex;
      return GX_OK;
    }
  return GX_OK;
}

// Bytes go to the parameter at m_streamIndex, so GetBlobColumn has to be called first to step over
// parameters that are no streams.
template <class Face>
HRESULT GXSYB2PreparedBase<Face>::UpdateBlobPiece(const unsigned char* bytes, int length) {
  if (length == -1) {
    ++m_streamIndex;
    return GX_OK;
  }
  if (m_streamIndex >= m_streams.size() || !m_streams[m_streamIndex].announced || length < 0 ||
      (length > 0 && !bytes))
    return GXE_NOTAVAILABLE;
  StreamValue& s = m_streams[m_streamIndex];
  // With 10 bytes announced and 8 held, a piece of 3 would make 11 and is refused whole.
  if (s.bytes.size() + static_cast<size_t>(length) > s.length) return GXE_NOTAVAILABLE;  // past its length
  s.bytes.insert(s.bytes.end(), bytes, bytes + length);
  return GX_OK;
}

// The member functions are defined in this source file, so both interfaces have to be instantiated
// here for other files to link; another Face needs its own line.
template class GXSYB2PreparedBase<IGXDBPreparedStatement>;
template class GXSYB2PreparedBase<IGXDBCallableStatement>;
