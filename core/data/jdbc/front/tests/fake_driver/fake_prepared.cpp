/*
 * Joins a plain fake statement and a bound parameter array into one prepared and callable
 * statement. Executions and statement settings go to the plain statement, with the prepared text
 * put in when the caller gives no SQL. Setters, getters and AddBatch go to the array, which writes
 * its reasons into an error object that can be reached through QueryInterface. The two halves do
 * not meet: an execution passes on SQL text alone, so bound values do not change what the plain
 * statement does.
 */
#include "fake_prepared.h"

#include <climits>
#include <cstring>
#include <new>

// Members are built in the order the class declares them, and the array is given a bare pointer to
// the error object. So m_error must stay declared before m_params: it then exists first and is
// destroyed last. A null text becomes an empty string, because a std::string cannot be built from
// null. The activity is moved into the plain statement and no copy is kept here.
GXFakePreparedStatement::GXFakePreparedStatement(const char* sql, int type, int concurrency,
                                                 std::shared_ptr<GXFakeDriverActivity> activity)
    : m_sql(sql ? sql : ""),
      m_plain(GXPtr<IGXDBStatement>::Adopt(new GXFakeStatement(type, concurrency, std::move(activity)))),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new GXJDBCDataError())),
      m_params(std::make_unique<GXBoundArray>(kParameters, m_error.get(), 1, 8)) {}

// The error ids lead to the separate error object that the array writes to, not to the statement
// itself. That is how a caller finds the reason behind a GXE_NOTAVAILABLE.
HRESULT GXFakePreparedStatement::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXDBStatement, this},
                       {&IID_IGXDBPreparedStatement, this},
                       {&IID_IGXDBCallableStatement, this},
                       {&IID_IGXDBError, m_error.get()},
                       {&IID_IGXError, m_error.get()}});
}

// Only a null pointer selects the prepared text. An empty string counts as SQL and is passed on as
// it is.
HRESULT GXFakePreparedStatement::ExecuteQuery(const char* sql, IGXDBResultSet** out) {
  return m_plain->ExecuteQuery(sql ? sql : m_sql.c_str(), out);
}

HRESULT GXFakePreparedStatement::ExecuteUpdate(const char* sql, unsigned long* rowCount) {
  // The text is copied into a string so that the comparison below looks at the characters and not
  // at the address.
  const std::string text = sql ? sql : m_sql;
  const HRESULT hr = m_plain->ExecuteUpdate(text.c_str(), rowCount);
  // The plain statement has already run and set its own count, which is replaced afterwards.
  // ULONG_MAX is what -1 becomes in an unsigned long. The match is exact, so other case or an
  // extra space keeps the normal count, as does GetUpdateCount, which asks the plain statement
  // directly.
  if (hr == GX_OK && rowCount && text == "UPDATE NOCOUNT") *rowCount = ULONG_MAX;
  return hr;
}

// The special count of ExecuteUpdate is not applied here, since this call has no count to give
// back.
HRESULT GXFakePreparedStatement::Execute(const char* sql, char* hasResultSet) {
  return m_plain->Execute(sql ? sql : m_sql.c_str(), hasResultSet);
}

// The status of the plain statement comes back unchanged, without the narrowing that Refused does
// for the parameter calls. Args carries its own parentheses, so Close expands to m_plain->Close
// ().
#define GX_FAKE_PLAIN(Op, Params, Args) \
  HRESULT GXFakePreparedStatement::Op Params { return m_plain->Op Args; }
// Closing reaches the plain statement alone. The bound parameters and the error object remain
// until the last reference to this object goes.
GX_FAKE_PLAIN(Close, (), ())
GX_FAKE_PLAIN(GetMaxFieldSize, (unsigned long* out), (out))
GX_FAKE_PLAIN(SetMaxFieldSize, (unsigned long size), (size))
GX_FAKE_PLAIN(GetMaxRows, (int* out), (out))
GX_FAKE_PLAIN(SetMaxRows, (int rows), (rows))
GX_FAKE_PLAIN(SetEscapeProcessing, (char on), (on))
GX_FAKE_PLAIN(GetQueryTimeout, (unsigned long* seconds), (seconds))
GX_FAKE_PLAIN(SetQueryTimeout, (unsigned long seconds), (seconds))
GX_FAKE_PLAIN(Cancel, (), ())
GX_FAKE_PLAIN(ClearWarnings, (), ())
GX_FAKE_PLAIN(SetCursorName, (const char* name), (name))
GX_FAKE_PLAIN(GetResultSet, (IGXDBResultSet** out), (out))
GX_FAKE_PLAIN(GetUpdateCount, (unsigned long* out), (out))
GX_FAKE_PLAIN(GetMoreResults, (char* out), (out))
GX_FAKE_PLAIN(ClearBatch, (), ())
GX_FAKE_PLAIN(ExecuteBatch, (IGXValList** results), (results))
GX_FAKE_PLAIN(SetFetchDirection, (int direction), (direction))
GX_FAKE_PLAIN(GetFetchDirection, (int* out), (out))
GX_FAKE_PLAIN(SetFetchSize, (int rows), (rows))
GX_FAKE_PLAIN(GetFetchSize, (int* out), (out))
GX_FAKE_PLAIN(GetResultSetConcurrency, (int* out), (out))
GX_FAKE_PLAIN(GetResultSetType, (int* out), (out))
#undef GX_FAKE_PLAIN

HRESULT GXFakePreparedStatement::AddBatch(const char*) { return Refused(m_params->AddBatch()); }

// The setters share one pattern: the array stores the value or refuses it, and Refused turns
// whatever failure it gave into GXE_NOTAVAILABLE. The status alone thus does not tell a bad index
// from a bad value; the error object has to be asked.
HRESULT GXFakePreparedStatement::SetNull(unsigned long p, unsigned long t) { return Refused(m_params->SetNull(p, t)); }
HRESULT GXFakePreparedStatement::SetBoolean(unsigned long p, char v) { return Refused(m_params->SetBoolean(p, v, 0)); }
HRESULT GXFakePreparedStatement::SetByte(unsigned long p, unsigned char v) { return Refused(m_params->SetByte(p, v, 0)); }
HRESULT GXFakePreparedStatement::SetShort(unsigned long p, unsigned short v) {
  return Refused(m_params->SetShort(p, v, 0));
}
HRESULT GXFakePreparedStatement::SetInt(unsigned long p, unsigned long v) { return Refused(m_params->SetInt(p, v, 0)); }
HRESULT GXFakePreparedStatement::SetLong(unsigned long p, long v) { return Refused(m_params->SetLong(p, v, 0)); }
HRESULT GXFakePreparedStatement::SetFloat(unsigned long p, float v) { return Refused(m_params->SetFloat(p, v, 0)); }
HRESULT GXFakePreparedStatement::SetDouble(unsigned long p, double v) { return Refused(m_params->SetDouble(p, v, 0)); }
HRESULT GXFakePreparedStatement::SetString(unsigned long p, const char* v) {
  return Refused(m_params->SetString(p, v, 0));
}
HRESULT GXFakePreparedStatement::SetBytes(unsigned long p, const unsigned char* b, unsigned long n) {
  return Refused(m_params->SetBytes(p, b, n, 0));
}
HRESULT GXFakePreparedStatement::SetDate(unsigned long p, tagGXDate* v) {
  return Refused(m_params->SetDate(p, v, 0, GX_BOUND_FORMAT_SQLSERVER));
}
HRESULT GXFakePreparedStatement::SetTime(unsigned long p, tagGXTime* v) {
  return Refused(m_params->SetTime(p, v, 0, GX_BOUND_FORMAT_SQLSERVER));
}
HRESULT GXFakePreparedStatement::SetTimestamp(unsigned long p, tagGXTimestamp* v) {
  return Refused(m_params->SetTimestamp(p, v, 0, GX_BOUND_FORMAT_SQLSERVER));
}
// Streams are turned down before the array is reached, so a value bound earlier to the same
// parameter stays in place.
HRESULT GXFakePreparedStatement::SetAsciiStream(unsigned long, unsigned long) { return GXE_JDBC_NOTSUPPORTED; }
HRESULT GXFakePreparedStatement::SetBinaryStream(unsigned long, unsigned long) { return GXE_JDBC_NOTSUPPORTED; }
// The array's own status is returned here, not the one made by Refused.
HRESULT GXFakePreparedStatement::ClearParameters() { return m_params->ClearParameters(); }
// The answer is a constant 0, in keeping with UpdateBlobPiece, which takes no data.
HRESULT GXFakePreparedStatement::GetBlobColumn(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  return GX_OK;
}
HRESULT GXFakePreparedStatement::UpdateBlobPiece(const unsigned char*, int) { return GXE_JDBC_NOTSUPPORTED; }

// Accepts whatever index and type it is given and keeps nothing. An output parameter needs no
// registration, because the getters read the same array that the setters fill.
HRESULT GXFakePreparedStatement::RegisterOutParameter(unsigned long, unsigned long, unsigned long) { return GX_OK; }
// A constant 0 that does not follow the last getter.
HRESULT GXFakePreparedStatement::WasNull(char* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  return GX_OK;
}
// The getters go through Refused like the setters, so a failed read also gives GXE_NOTAVAILABLE
// and leaves its reason in the error object.
HRESULT GXFakePreparedStatement::GetString(unsigned long p, char* b, unsigned long n) {
  return Refused(m_params->GetString(p, b, n));
}
HRESULT GXFakePreparedStatement::GetBoolean(unsigned long p, char* o) { return Refused(m_params->GetBoolean(p, o)); }
HRESULT GXFakePreparedStatement::GetByte(unsigned long p, unsigned char* o) { return Refused(m_params->GetByte(p, o)); }
HRESULT GXFakePreparedStatement::GetShort(unsigned long p, short* o) { return Refused(m_params->GetShort(p, o)); }
HRESULT GXFakePreparedStatement::GetInt(unsigned long p, unsigned long* o) { return Refused(m_params->GetInt(p, o)); }
HRESULT GXFakePreparedStatement::GetLong(unsigned long p, long* o) { return Refused(m_params->GetLong(p, o)); }
HRESULT GXFakePreparedStatement::GetFloat(unsigned long p, float* o) { return Refused(m_params->GetFloat(p, o)); }
HRESULT GXFakePreparedStatement::GetDouble(unsigned long p, double* o) { return Refused(m_params->GetDouble(p, o)); }
HRESULT GXFakePreparedStatement::GetBytes(unsigned long p, IGXBuffer** o) { return Refused(m_params->GetBytes(p, o)); }
HRESULT GXFakePreparedStatement::GetDate(unsigned long p, tagGXDate* o) {
  return Refused(m_params->GetDate(p, o, GX_BOUND_FORMAT_SQLSERVER));
}
HRESULT GXFakePreparedStatement::GetTime(unsigned long p, tagGXTime* o) {
  return Refused(m_params->GetTime(p, o, GX_BOUND_FORMAT_DB2));
}
HRESULT GXFakePreparedStatement::GetTimestamp(unsigned long p, tagGXTimestamp* o) {
  return Refused(m_params->GetTimestamp(p, o, GX_BOUND_FORMAT_SQLSERVER));
}
