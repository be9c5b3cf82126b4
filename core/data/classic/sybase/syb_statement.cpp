/*
 * Runs prepared statements and stored procedure calls, each object working through one command
 * whose state decides what may be done next. An execution registers the transaction, starts the
 * command, attaches the parameters, sends it, and fetches the first row before a result set is
 * handed out. A procedure call can also be walked result by result: ExecuteMultipleRS, then
 * GetMoreResults with GetResultSet or GetRowCount as often as needed, and GetParams last, because
 * it discards what is still unread. Failures after the command has started cancel it, so that it
 * can be used again.
 */
#include "syb_statement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gx/object.h"
#include "syb_conn.h"
#include "syb_module.h"
#include "syb_result_set.h"

using gxsyb::GXCda;

namespace {

constexpr HRESULT GXE_SYB_FAILED = 0x8024000D;
// Used by the prepared query when the connection does not accept the transaction; the callable
// statement answers GXE_SYB_FAILED in that case.
constexpr HRESULT GXE_SYB_REFUSED = 0x80240011;

// The format of one parameter value: no name, its type and length.
CS_DATAFMT ParamFormat(const GXSYBParam& p, CS_INT status) {
  CS_DATAFMT format{};
  format.datatype = p.datatype;
  // An empty or null text has length 0, but is described as one character long, so the format does
  // not declare a zero-length character type.
  format.maxlength = p.datatype == CS_CHAR_TYPE ? std::max<CS_INT>(p.Length(), 1) : p.Length();
  format.scale = CS_UNUSED;
  format.precision = CS_UNUSED;
  format.status = status;
  format.count = 1;
  return format;
}

}  // namespace

GXDSSYBPreparedQuery::GXDSSYBPreparedQuery(GXDSSYBModule* module, GXDSSYBConn* connection, GXCda* cda,
                                           std::string sql, IGXValList* markers, std::string id)
    : m_module(module), m_connection(connection), m_cda(GXPtr<GXCda>::Share(cda)), m_sql(std::move(sql)),
      m_markers(GXPtr<IGXValList>::Share(markers)),
      m_id(std::move(id)) {
  m_module->AddRef();
  m_connection->AddRef();
  const unsigned long n = m_markers ? m_markers->GetCount() : 0;
  // Markers are stored under the keys "1" to "n". Their lookup keys are built once here, so an
  // execution need not take the marker text apart again.
  for (unsigned long p = 1; p <= n; ++p) {
    const char* marker = nullptr;
    GXGetValListString(m_markers.get(), std::to_string(p).c_str(), &marker);
    m_keys.push_back(GXSYBMakeParamKeys(marker, p));
  }
}

GXDSSYBPreparedQuery::~GXDSSYBPreparedQuery() {
  // The statement goes from the server with its object, not with the
  // connection.
  if (m_cda && m_cda->Valid()) {
    // Unread results are cancelled first, since the command cannot carry another request while
    // they are pending.
    ct_cancel(nullptr, m_cda->Command(), CS_CANCEL_ALL);
    m_cda->SetState(GXCda::kFinished);
    m_cda->cleanupStmt(m_id.c_str());
  }
  // The command is let go before the connection it works on.
  m_cda.reset();
  m_markers.reset();
  m_connection->Release();
  m_module->Release();
}

HRESULT GXDSSYBPreparedQuery::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXPreparedQuery*>(this)},
                       {&IID_IGXObject, static_cast<IGXPreparedQuery*>(this)},
                       {&IID_IGXPreparedQuery, static_cast<IGXPreparedQuery*>(this)},
                       {&IID_IGXError, Error()}},
                      GX_CFDLL_CODES);
}

unsigned long GXDSSYBPreparedQuery::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDSSYBPreparedQuery::SetParams(unsigned long, IGXValList* values) {
  // Supplying nothing is no error here; Execute compares the number of markers with m_supplied and
  // refuses if some are missing.
  if (!values) return GX_OK;
  for (const GXSYBParamKeys& keys : m_keys) {
    tagGXVAL value{};
    if (GXSYBFindParam(m_module, keys, values, &value) != GX_OK) return GXE_SYB_FAILED;
    GXSYBParam param;
    const HRESULT converted = SetParamVals(&value, &param);
    // Cleared before the result is tested, so a failed conversion does not leak the value.
    GXVALClear(&value);
    if (converted != GX_OK) return GXE_SYB_FAILED;
    CS_DATAFMT format = ParamFormat(param, CS_INPUTVALUE);
    CS_SMALLINT indicator = param.indicator;
    // `param` lasts for one pass of the loop. That is enough because ct_param copies the value
    // during the call, unlike ct_setparam, which keeps the address.
    if (ct_param(m_cda->Command(), &format, param.bytes.empty() ? nullptr : param.bytes.data(), param.Length(),
                 indicator) != CS_SUCCEED) {
      DSSYBLogError(m_module, nullptr, "PreparedQuery ct_param: ", Error());
      return GXE_SYB_FAILED;
    }
    ++m_supplied;
  }
  return GX_OK;
}

// A run that hands out no result set ends its command.
HRESULT GXDSSYBPreparedQuery::End(HRESULT result) {
  // Callers return End(code) directly, so cancelling and marking the command finished cannot be
  // forgotten on a failure path.
  if (m_cda->Valid()) ct_cancel(nullptr, m_cda->Command(), CS_CANCEL_ALL);
  m_cda->SetState(GXCda::kFinished);
  return result;
}

HRESULT GXDSSYBPreparedQuery::Execute(unsigned long flags, IGXValList* values, IGXTrans* trans,
                                      IGXValList* properties, IGXResultSet** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (!m_cda || !m_cda->Valid()) return GXE_SYB_FAILED;
  Error()->Clear();
  GXRowBufferProps rows = GXParseRowBufferProps(properties);
  // The flag can turn buffering on but does not turn off what the properties asked for.
  if (flags & GX_DA_BUFFER_ROWS) rows.buffering = true;
  // Returns without End because nothing has been started on the command yet.
  if (m_connection->RegisterTrans(trans, "PreparedQuery") != GX_OK) return GXE_SYB_REFUSED;
  m_supplied = 0;
  // Must come before SetParams: ct_param attaches its values to the command that this call starts.
  if (m_cda->prepareExec(m_id.c_str()) != GX_OK) return End(GXE_SYB_FAILED);
  if (HRESULT hr = SetParams(flags, values); hr != GX_OK) return End(hr);
  // With two markers and no value list, 2 > 0 stops the run here, before anything is sent to the
  // server.
  if (m_markers && m_markers->GetCount() > m_supplied) {
    m_module->Log(GXM_SYB_PARAM_NONE, 2);
    return End(GXE_SYB_FAILED);
  }
  if (m_cda->execute() != GX_OK) {
    Error()->CopyFrom(m_connection->Error());
    return End(GXE_SYB_FAILED);
  }
  // A negative count means that there is none to report, so the property is left alone.
  if (properties && m_cda->rowCount() >= 0) GXSetValListInt(properties, "UPDATE_COUNT", m_cda->rowCount());
  auto rs = GXPtr<GXDSSYBResultSet>::Adopt(new (std::nothrow)
                                               GXDSSYBResultSet(m_connection, m_module, m_cda.get(), rows, false, false));
  if (!rs) return End(GXE_OUTOFMEMORY);
  m_module->Stats().preparedExecutions++;
  // Fetching now brings out an error of the first row while Execute can still report it. Having no
  // rows is a success, and the caller gets an empty result set.
  const HRESULT hr = rs->FetchNext();
  if (hr != GX_OK && hr != GX_DA_NOMOREROWS) {
    // Copied before rs is released, because the error belongs to the result set.
    Error()->CopyFrom(rs->Error());
    rs.reset();
    return End(GXE_SYB_FAILED);
  }
  *out = rs.detach();
  // The command is not cancelled on success: the result set handed out still reads from it.
  return GX_OK;
}

// --- Callable statements --------------------------------------------------------------------

namespace {

// The keys of a list as numbers, in the list's order.
std::vector<unsigned long> NumberedKeys(IGXValList* list) {
  std::vector<unsigned long> keys;
  if (!list) return keys;
  // The list carries its own read position, so it is rewound in case someone has already walked
  // it.
  list->ResetPosition();
  char key[32];
  while (list->GetNextKey(key, sizeof key) == GX_OK) keys.push_back(std::strtoul(key, nullptr, 10));
  return keys;
}

}  // namespace

GXDSSYBCallableStmt::GXDSSYBCallableStmt(GXDSSYBModule* module, GXDSSYBConn* connection, GXCda* cda,
                                         std::string procedure, IGXValList* markers, IGXValList* literals,
                                         const uint16_t*, std::string returnName)
    : m_module(module), m_connection(connection), m_cda(GXPtr<GXCda>::Share(cda)), m_procedure(std::move(procedure)),
      m_markers(GXPtr<IGXValList>::Share(markers)), m_literals(GXPtr<IGXValList>::Share(literals)),
      m_returnName(std::move(returnName)) {
  m_module->AddRef();
  m_connection->AddRef();
  // The arguments in the order of their keys (their places in the call):
  // literals numbered 0, markers 1, 2 ... in that order.
  std::vector<std::pair<unsigned long, unsigned long>> order;  // key, marker number
  for (unsigned long key : NumberedKeys(m_literals.get())) order.emplace_back(key, 0);
  for (unsigned long key : NumberedKeys(m_markers.get())) order.emplace_back(key, 1);
  // Sorting numbers puts 10 after 9; as text, "10" would come before "2".
  std::sort(order.begin(), order.end());
  unsigned long markerNumber = 0;
  // Literals under 1 and 3 with markers under 2 and 4 give the marker numbers 0, 1, 0, 2. The
  // second member of the pair is a flag at this point, not yet a number.
  for (auto& [key, isMarker] : order) {
    Argument a;
    a.marker = isMarker ? ++markerNumber : 0;
    m_arguments.push_back(std::move(a));
    // m_keys and m_arguments run in parallel: index i is the same argument in both, and the later
    // loops rely on it.
    m_keys.push_back(key);
  }
}

GXDSSYBCallableStmt::~GXDSSYBCallableStmt() {
  // The kept outputs read through the command that Close gives up, so they go first.
  m_outputs.reset();
  Close();
  m_module->Release();
}

HRESULT GXDSSYBCallableStmt::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXCallableStmt*>(this)},
                       {&IID_IGXObject, static_cast<IGXCallableStmt*>(this)},
                       {&IID_IGXPreparedQuery, static_cast<IGXCallableStmt*>(this)},
                       {&IID_IGXCallableStmt, static_cast<IGXCallableStmt*>(this)},
                       {&IID_IGXError, Error()}},
                      GX_CFDLL_CODES);
}

unsigned long GXDSSYBCallableStmt::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDSSYBCallableStmt::SetParams(unsigned long, IGXValList* values) {
  // No list means "use the previous values again"; the arguments and m_haveArguments stay as they
  // are.
  if (!values) return GX_OK;
  // Cleared until the whole list has been converted. After a failure halfway, old and new values
  // are mixed, and a later call without values is then refused by Send.
  m_haveArguments = false;
  for (size_t i = 0; i < m_arguments.size(); ++i) {
    Argument& a = m_arguments[i];
    const std::string key = std::to_string(m_keys[i]);
    tagGXVAL value{};
    const char* marker = nullptr;
    if (a.marker == 0) {
      if (m_literals->GetVal(key.c_str(), &value) != GX_OK) return GXE_SYB_FAILED;
      a.status = CS_INPUTVALUE;
    } else {
      GXGetValListString(m_markers.get(), key.c_str(), &marker);
      if (GXSYBFindParam(m_module, marker, values, a.marker, &value) != GX_OK) return GXE_SYB_FAILED;
      // A leading '&' makes the argument input alone. Any other marker, "?" included, is sent as
      // CS_RETURN, so its value comes back for GetParams.
      a.status = marker && marker[0] == '&' ? CS_INPUTVALUE : CS_RETURN;
    }
    const HRESULT converted = SetParamVals(&value, &a.value);
    GXVALClear(&value);
    if (converted != GX_OK) return GXE_SYB_FAILED;
  }
  m_haveArguments = true;
  return GX_OK;
}

HRESULT GXDSSYBCallableStmt::Fail(HRESULT result) {
  // Also used with GX_OK as a plain way to end the call. The command is tested because Close may
  // already have dropped it.
  if (m_cda && m_cda->Valid()) ct_cancel(nullptr, m_cda->Command(), CS_CANCEL_ALL);
  if (m_cda) m_cda->SetState(GXCda::kFinished);
  return result;
}

// The call started, its arguments handed over.
HRESULT GXDSSYBCallableStmt::Send(IGXValList* values, IGXTrans* trans, IGXValList* properties, unsigned long flags) {
  if (!m_cda || !m_cda->Valid()) return GXE_SYB_FAILED;
  Error()->Clear();
  m_outputs.reset();
  // What an earlier call left unread goes first.
  if (m_cda->state() != GXCda::kNone && m_cda->state() != GXCda::kFinished) Fail(GX_OK);
  m_firstPending = false;
  m_rows = GXParseRowBufferProps(properties);
  if (flags & GX_DA_BUFFER_ROWS) m_rows.buffering = true;
  if (m_connection->RegisterTrans(trans, "PreparedQuery") != GX_OK) return GXE_SYB_FAILED;
  // Values are converted before prepareCall, so a bad one returns with no call begun and nothing
  // to cancel.
  if (HRESULT hr = SetParams(flags, values); hr != GX_OK) return hr;
  // Without values: the last ones; a call of literals only needs none.
  const bool markers = m_markers && m_markers->GetCount() > 0;
  if (!m_haveArguments && !markers) {
    // An empty list makes SetParams load the literals, which a null list would skip.
    auto none = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (!none || SetParams(flags, none.get()) != GX_OK) return GXE_SYB_FAILED;
  }
  if (!m_haveArguments) {
    m_module->Log(GXM_SYB_PARAM_NONE, 2);
    return GXE_SYB_FAILED;
  }
  if (m_cda->prepareCall(m_procedure.c_str()) != GX_OK) return Fail(GXE_SYB_FAILED);
  for (Argument& a : m_arguments) {
    CS_DATAFMT format = ParamFormat(a.value, a.status);
    // An output may be longer than the value sent in: "abc" alone would describe 3 bytes, and a
    // longer result would not fit, so at least 255 are declared.
    if (a.status == CS_RETURN) format.maxlength = std::max<CS_INT>(format.maxlength, 255);
    if (ct_param(m_cda->Command(), &format, a.value.bytes.empty() ? nullptr : a.value.bytes.data(), a.value.Length(),
                 a.value.indicator) != CS_SUCCEED) {
      m_module->Log(GXM_SYB_SERVER, 2, "ct_param Failed");
      DSSYBLogError(m_module, nullptr, "PrepareCall ct_param: ", Error());
      return Fail(GXE_SYB_FAILED);
    }
  }
  return GX_OK;
}

HRESULT GXDSSYBCallableStmt::MakeResultSet(const GXRowBufferProps& rows, GXPtr<GXDSSYBResultSet>* out) {
  out->reset();
  auto rs = GXPtr<GXDSSYBResultSet>::Adopt(new (std::nothrow)
                                               GXDSSYBResultSet(m_connection, m_module, m_cda.get(), rows, false, true));
  if (!rs) return Fail(GXE_OUTOFMEMORY);
  // The first row is read here, so a failure ends the call before the caller holds a result set.
  const HRESULT hr = rs->FetchNext();
  if (hr != GX_OK && hr != GX_DA_NOMOREROWS) {
    Error()->CopyFrom(rs->Error());
    return Fail(GXE_SYB_FAILED);
  }
  *out = std::move(rs);
  return GX_OK;
}

bool GXDSSYBCallableStmt::HasRows() const {
  // Both tests are needed: output parameters are read in the kRows state too, but they are not
  // rows for the caller.
  return m_cda && m_cda->state() == GXCda::kRows && m_cda->resultKind() == GXCda::kRowResult;
}

HRESULT GXDSSYBCallableStmt::Execute(unsigned long flags, IGXValList* values, IGXTrans* trans,
                                     IGXValList* properties, IGXResultSet** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (HRESULT hr = Send(values, trans, properties, flags); hr != GX_OK) return hr;
  // A failed call or a return status other than 0 fails the execution.
  if (m_cda->execute() != GX_OK) {
    Error()->CopyFrom(m_connection->Error());
    return Fail(GXE_SYB_FAILED);
  }
  if (properties && m_cda->rowCount() >= 0) GXSetValListInt(properties, "UPDATE_COUNT", m_cda->rowCount());
  m_module->Stats().preparedExecutions++;
  // A procedure that returns no rows succeeds with *out left null, so callers must test the
  // pointer as well as the result.
  if (m_cda->state() != GXCda::kRows) return GX_OK;
  GXPtr<GXDSSYBResultSet> rs;
  if (HRESULT hr = MakeResultSet(m_rows, &rs); hr != GX_OK) return hr;
  if (m_cda->resultKind() == GXCda::kParamResult) {
    m_outputs = std::move(rs);  // for GetParams
    return GX_OK;
  }
  *out = static_cast<IGXResultSet*>(rs.detach());
  return GX_OK;
}

HRESULT GXDSSYBCallableStmt::ExecuteMultipleRS(unsigned long flags, IGXValList* values, IGXTrans* trans,
                                               IGXValList* properties) {
  if (HRESULT hr = Send(values, trans, properties, flags); hr != GX_OK) return hr;
  // Sends the call without looking at any result, so errors from the procedure itself show up
  // later, in GetMoreResults or GetParams.
  if (ct_send(m_cda->Command()) != CS_SUCCEED) {
    m_module->Log(GXM_SYB_SERVER, 2, "ct_send Failed");
    DSSYBLogError(m_module, m_connection->Handle(), "ExecuteMultipleRS ", Error());
    return Fail(GXE_SYB_FAILED);
  }
  m_module->Stats().preparedExecutions++;
  // Notes that the first result has not been asked for yet. Without this flag the first
  // GetMoreResults would cancel a result nobody has seen.
  m_firstPending = true;
  m_cda->SetState(GXCda::kRows);
  return GX_OK;
}

HRESULT GXDSSYBCallableStmt::GetMoreResults(char* out) {
  if (!out) return GXE_CF_POINTER;
  *out = 0;
  if (!m_cda) return GXE_SYB_FAILED;
  if (m_firstPending) {
    m_firstPending = false;
  } else {
    if (m_cda->state() == GXCda::kFinished) return GX_OK;
    // CS_CANCEL_CURRENT discards the rest of this result alone; CS_CANCEL_ALL would lose the ones
    // that follow.
    if (m_cda->state() == GXCda::kRows && m_cda->cancel(CS_CANCEL_CURRENT) != GX_OK) {
      m_module->Log(GXM_SYB_SERVER, 2, "ct_cancel Failed");
      return Fail(GXE_SYB_FAILED);
    }
  }
  if (m_cda->getMoreResult() != GX_OK) {
    Error()->CopyFrom(m_connection->Error());
    return Fail(GXE_SYB_FAILED);
  }
  *out = HasRows() ? 1 : 0;
  // A 0 in *out does not mean the end by itself: a result with just a row count gives 0 too, and
  // GetRowCount then has the number.
  return GX_OK;
}

HRESULT GXDSSYBCallableStmt::GetResultSet(IGXResultSet** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  // No current rows is a success with a null result set.
  if (!HasRows()) return GX_OK;
  GXPtr<GXDSSYBResultSet> rs;
  if (HRESULT hr = MakeResultSet(m_rows, &rs); hr != GX_OK) return hr;
  *out = static_cast<IGXResultSet*>(rs.detach());
  return GX_OK;
}

HRESULT GXDSSYBCallableStmt::GetRowCount(long* out) {
  // Gives -1 unless the current result is a row count, so 0 means a statement that really touched
  // no rows.
  if (!out) return GXE_CF_POINTER;
  *out = m_cda && m_cda->resultKind() == GXCda::kCountResult ? m_cda->updateCount() : -1;
  return GX_OK;
}

HRESULT GXDSSYBCallableStmt::GetParams(unsigned long, IGXValList** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (!m_cda) return GXE_SYB_FAILED;
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_OUTOFMEMORY;
  // The results before the outputs are passed over, the outputs read, then
  // the return status.
  if (m_firstPending) {
    m_firstPending = false;
    if (m_cda->getMoreResult() != GX_OK) return Fail(GXE_SYB_FAILED);
  }
  // Skipped when Execute has already kept the outputs. The guard ends the loop after 1048576
  // results should the command never reach its finished state.
  for (int guard = 0; !m_outputs && m_cda->state() != GXCda::kFinished && guard < 1 << 20; ++guard) {
    if (m_cda->resultKind() == GXCda::kParamResult) {
      m_cda->SetState(GXCda::kRows);  // the outputs are read as a row
      GXRowBufferProps rows;
      rows.initRows = rows.maxRows = 5;
      rows.maxSize = 64000;
      rows.buffering = true;
      if (HRESULT hr = MakeResultSet(rows, &m_outputs); hr != GX_OK) return hr;
      break;
    }
    if (m_cda->state() == GXCda::kRows) m_cda->cancel(CS_CANCEL_CURRENT);
    if (m_cda->getMoreResult() != GX_OK) return Fail(GXE_SYB_FAILED);
  }
  unsigned long column = 0;
  for (size_t i = 0; i < m_arguments.size(); ++i) {
    const Argument& a = m_arguments[i];
    if (a.marker == 0 || a.status != CS_RETURN) continue;
    // The outputs come back as one row in call order, so the column number counts CS_RETURN
    // arguments alone. For a literal, "&a", "b" and "?" the columns are 1 for "b" and 2 for "?".
    ++column;
    if (!m_outputs) continue;
    const char* marker = nullptr;
    GXGetValListString(m_markers.get(), std::to_string(m_keys[i]).c_str(), &marker);
    // A named marker is returned under its own text, a bare "?" under its marker number. In the
    // example above "?" is the third marker, so its key is "3", not its column 2.
    const std::string key = marker && *marker && std::strcmp(marker, "?") != 0 ? marker : std::to_string(a.marker);
    tagGXVAL value{};
    if (GetParamVals(column, m_outputs.get(), a.value.datatype, &value) != GX_OK) return Fail(GXE_SYB_FAILED);
    list->SetVal(key.c_str(), &value);
    GXVALClear(&value);
  }
  // The return status comes after the outputs.
  m_outputs.reset();
  for (int guard = 0; m_cda->state() != GXCda::kFinished && guard < 1 << 20; ++guard) {
    if (m_cda->state() == GXCda::kRows) m_cda->cancel(CS_CANCEL_CURRENT);
    // A failure here just ends the loop, since the outputs are already in the list.
    if (m_cda->getMoreResult() != GX_OK) break;
  }
  // Read after the loop above, which has run through the remaining results, and before the call is
  // ended below.
  if (!m_returnName.empty()) GXSetValListInt(list.get(), m_returnName.c_str(), m_cda->returnStatus());
  // The call is over after this: GetMoreResults then reports no rows, and a second GetParams finds
  // no outputs.
  Fail(GX_OK);
  *out = list.detach();
  return GX_OK;
}

HRESULT GXDSSYBCallableStmt::Close() {
  // Cancelling needs the command, and the command needs the connection, so they are given up in
  // that order. A second Close, such as the destructor's, finds both gone and does nothing.
  Fail(GX_OK);
  m_outputs.reset();
  m_cda.reset();
  if (m_connection) std::exchange(m_connection, nullptr)->Release();
  return GX_OK;
}
