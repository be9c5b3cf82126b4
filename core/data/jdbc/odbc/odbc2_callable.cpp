/*
 * Runs a procedure call as a prepared statement whose bound parameters can also carry values back.
 * RegisterOutParameter prepares a parameter's buffers before execution, BeforeBinding can stop an
 * execution on DB2 when the procedure is unknown, and the getters afterwards read the same bound
 * values in m_params. The getters note whether their parameter is null before they convert it, so
 * WasNull speaks of the getter called last. A missing m_params is answered as out of memory.
 */
#include "odbc2_callable.h"

#include <cctype>
#include <cstring>

#include "driver_kit/sql_values.h"
#include "gx/log_args.h"
#include "odbc2_types.h"

GXODBC2CallableStatement::GXODBC2CallableStatement(GXODBC2Connection* connection, std::string sql, IGXValList* names,
                                                   std::string procedure, std::string owner, int type,
                                                   int concurrency)
    : GXODBC2PreparedBase(connection, std::move(sql), names, type, concurrency, true),
      m_procedure(std::move(procedure)),
      m_owner(std::move(owner)) {
  // Only this copy of the name is changed; the SQL text and the owner stay as given. The cast to
  // unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : m_procedure) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Two outcomes stop the execution: no statement handle, or a lookup that finds no row. A lookup
// that itself fails is logged and the call goes ahead, since that proves nothing about the
// procedure.
HRESULT GXODBC2CallableStatement::BeforeBinding() {
  if (m_conn->DbmsKind() != GX_DBMS_DB2) return GX_OK;
  const odbc2_vector_t* v = Odbc();
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (!GXOdbcOk(v->SQLAllocStmt(m_conn->Handle(), &h)) || !h) {
    m_conn->LogError(SQL_NULL_HSTMT, "Execute AllocStmt", m_error.get());
    return GXE_NOTAVAILABLE;
  }
  GXODBC2Handle lookup(v, h);
  // The schema pattern "%" matches every owner, so m_owner plays no part in the lookup.
  if (!GXOdbcOk(v->SQLProcedures(h, nullptr, 0, (SQLCHAR*)"%", SQL_NTS, (SQLCHAR*)m_procedure.c_str(), SQL_NTS))) {
    m_conn->LogError(h, "Execute SQLProcedures", m_error.get());
    return GX_OK;
  }
  const SQLRETURN rc = v->SQLFetch(h);
  // One fetch is enough, as only the existence of a row matters. The end of data is tested before
  // the general error check so that it gets its own message.
  if (rc == SQL_NO_DATA) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOPROCEDURE, GX_ODBC2_ERROR, GX_MSGARG_STRING,
                            m_procedure.c_str(), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  if (!GXOdbcOk(rc)) m_conn->LogError(h, "Execute SQLFetch", m_error.get());
  return GX_OK;
}

HRESULT GXODBC2CallableStatement::RegisterOutParameter(unsigned long parameter, unsigned long sqlType,
                                                       unsigned long scale) {
  if (!m_params) return GXE_OUTOFMEMORY;
  // Refused before the parameter is looked at, so the batch rows already collected stay unchanged.
  if (m_params->BatchRows() > 0) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_OUTINBATCH, GX_ODBC2_ERROR, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  GXBoundVal* value = m_params->GetVal(parameter);
  const unsigned long size = JDBCOutPutMaxSize(sqlType);
  // An unknown parameter number and a type without an output size share one message, which names
  // the parameter.
  if (!value || !size) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOPARAMETER, GX_ODBC2_ERROR, GX_MSGARG_NUMBER,
                            static_cast<long>(parameter), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // A parameter that already has an input keeps its type, buffers and scale; `sqlType` and `scale`
  // are not applied to it. Registering it again changes nothing.
  if (value->direction == GX_BOUND_DIR_IN || value->direction == GX_BOUND_DIR_INOUT) {
    value->direction = GX_BOUND_DIR_INOUT;
    return GX_OK;
  }
  // An output only: one zeroed element of the output's size.
  value->direction = GX_BOUND_DIR_OUT;
  value->valueType = static_cast<uint32_t>(JDBCTypeToDBType(sqlType));
  // With a size of 4, for example, the buffer is 4 zero bytes, and lastSize and the stored length
  // are both 4.
  value->values.assign(size, 0);
  value->lastSize = static_cast<uint32_t>(size);
  const int64_t length = size;
  value->lengths.assign(sizeof(SQLLEN), 0);
  std::memcpy(value->lengths.data(), &length, sizeof length);
  value->indicators.assign(2, 0);
  value->rows = 1;
  value->scale = static_cast<uint16_t>(scale);
  // Parameters count from 1 and the streams from 0, so parameter 1 uses entry 0. Switching it off
  // keeps an earlier stream from applying to what is now an output.
  m_streams[parameter - 1].on = false;
  return GX_OK;
}

void GXODBC2CallableStatement::NoteNull(unsigned long parameter) {
  m_wasNull = m_params && m_params->NullAt(parameter);
}

HRESULT GXODBC2CallableStatement::WasNull(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_wasNull ? 1 : 0;
  return GX_OK;
}

// The null state is noted first, so WasNull is up to date even when the conversion then fails.
#define GX_CALL_GETTER(name, type)                                                \
  HRESULT GXODBC2CallableStatement::name(unsigned long parameter, type out) {     \
    if (!m_params) return GXE_OUTOFMEMORY;                                        \
    NoteNull(parameter);                                                          \
    return m_params->name(parameter, out);                                        \
  }
GX_CALL_GETTER(GetBoolean, char*)
GX_CALL_GETTER(GetByte, unsigned char*)
GX_CALL_GETTER(GetShort, short*)
GX_CALL_GETTER(GetInt, unsigned long*)
GX_CALL_GETTER(GetFloat, float*)
GX_CALL_GETTER(GetDouble, double*)
GX_CALL_GETTER(GetBytes, IGXBuffer**)
#undef GX_CALL_GETTER

HRESULT GXODBC2CallableStatement::GetLong(unsigned long parameter, long* out) {
  if (!m_params) return GXE_OUTOFMEMORY;
  NoteNull(parameter);
  return m_params->GetLong(parameter, out);
}

HRESULT GXODBC2CallableStatement::GetString(unsigned long parameter, char* buffer, unsigned long size) {
  if (!m_params) return GXE_OUTOFMEMORY;
  NoteNull(parameter);
  return m_params->GetString(parameter, buffer, size);
}

// The date format is checked before the null state is noted: without a format the getter fails and
// WasNull keeps its earlier answer.
#define GX_CALL_DATE_GETTER(name, type)                                            \
  HRESULT GXODBC2CallableStatement::name(unsigned long parameter, type* out) {     \
    if (!m_params) return GXE_OUTOFMEMORY;                                         \
    if (!DateFormat()) return GXE_NOTAVAILABLE;                                    \
    NoteNull(parameter);                                                           \
    return m_params->name(parameter, out, DateFormat());                           \
  }
GX_CALL_DATE_GETTER(GetDate, tagGXDate)
GX_CALL_DATE_GETTER(GetTime, tagGXTime)
GX_CALL_DATE_GETTER(GetTimestamp, tagGXTimestamp)
#undef GX_CALL_DATE_GETTER
