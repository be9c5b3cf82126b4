/*
 * Binds a caller's named values to a prepared statement, executes it and returns a result set over
 * the same statement. Execute enrols the connection in the transaction, then Bind clears the
 * statement, converts each value with SetParamVals and gives the library pointers into the
 * converted buffers. ODBC reads those buffers only at SQLExecute, so Execute keeps them in a local
 * vector across that call. Failures are logged before the statement is reset, because the reset
 * would wipe the diagnostic.
 */
#include "odbc_prepared_query.h"

#include <cctype>
#include <cstring>

#include "odbc_conn.h"
#include "odbc_module.h"
#include "odbc_result_set.h"

// Converts one value into the C type, SQL type, buffer and sizes that a bind call needs; p owns
// the buffer. A type not listed gives GXE_CF_FAIL, which Bind reports as a failed parameter.
HRESULT SetParamVals(const tagGXVAL& value, bool output, int32_t kind, GXDSODBCParam* p) {
  auto fixed = [&](SQLSMALLINT c, SQLSMALLINT s, const void* bytes, size_t n, SQLULEN columnSize) {
    p->cType = c;
    p->sqlType = s;
    // Copied to the heap because the callers pass the address of a local, while the library reads
    // the value later.
    p->data.reset(new uint8_t[n]);
    std::memcpy(p->data.get(), bytes, n);
    p->bufferLength = p->indicator = static_cast<SQLLEN>(n);
    p->columnSize = columnSize;
    return GX_OK;
  };
  switch (value.vt & GXVT_TYPEMASK) {
    case 0: case 1:
      p->cType = SQL_C_CHAR;
      p->sqlType = SQL_CHAR;
      // The indicator alone says NULL, so no buffer is made and data stays as it was.
      p->indicator = SQL_NULL_DATA;
      p->columnSize = 1;
      return GX_OK;
    case 2: { int16_t v = value.iVal; return fixed(SQL_C_SHORT, SQL_SMALLINT, &v, 2, 0); }
    case 3:
      // A double holds each 32-bit integer exactly, so going through SQL_FLOAT loses no digits.
      if (kind == GX_DBMS_ORACLE) { double d = value.lVal; return fixed(SQL_C_DOUBLE, SQL_FLOAT, &d, 8, 0); }
      { int32_t v = value.lVal; return fixed(SQL_C_LONG, SQL_INTEGER, &v, 4, 4); }
    case 4: { double d = value.fltVal; return fixed(SQL_C_DOUBLE, SQL_FLOAT, &d, 8, 0); }
    case 5: { double d = value.dblVal; return fixed(SQL_C_DOUBLE, SQL_FLOAT, &d, 8, 0); }
    // Widened without sign: an iVal of -1 is bound as 65535.
    case 11: { int32_t v = static_cast<uint16_t>(value.iVal); return fixed(SQL_C_LONG, SQL_INTEGER, &v, 4, 0); }
    case 18: { int16_t v = static_cast<int16_t>(value.uiVal); return fixed(SQL_C_SHORT, SQL_SMALLINT, &v, 2, 2); }
    case 19: { int32_t v = static_cast<int32_t>(value.ulVal); return fixed(SQL_C_LONG, SQL_INTEGER, &v, 4, 4); }
    case 30: case 31: {
      const char* text = value.pstrVal ? value.pstrVal : "";
      std::string bound = text;
      SQLSMALLINT sqlType = SQL_VARCHAR;
      const size_t n = bound.size();
      // The value between the escape's quotes: bound as a typed parameter it
      // needs no quotes, and with them the drivers read a broken date (or
      // store the quotes as part of the text).
      auto escape = [&](size_t skip, SQLSMALLINT type) {
        // The last character is dropped as the closing brace. "{ts '1999-01-02 03:04:05'}" has 26
        // characters: from 4 to 25 is the quoted value, and without its quotes 5 to 24 leaves the
        // 19 characters of the timestamp.
        size_t from = skip, to = n - 1;
        while (from < to && bound[from] == ' ') ++from;
        while (to > from && bound[to - 1] == ' ') --to;
        if (to - from >= 2 && bound[from] == '\'' && bound[to - 1] == '\'') ++from, --to;
        bound = bound.substr(from, to - from);
        sqlType = type;
      };
      // The length tests keep the range in escape from turning negative: the shortest text let
      // through here has 5 characters, so from and to are both 4 and the value is empty. The blank
      // in each prefix keeps "{t " from matching a "{ts " text.
      if (n > 4 && !std::strncmp(text, "{ts ", 4)) escape(4, SQL_TIMESTAMP);
      else if (n > 3 && !std::strncmp(text, "{d ", 3)) escape(3, SQL_DATE);
      else if (n > 3 && !std::strncmp(text, "{t ", 3)) escape(3, SQL_TIME);
      p->cType = SQL_C_CHAR;
      p->sqlType = sqlType;
      p->indicator = static_cast<SQLLEN>(bound.size());
      // An empty input text has indicator 0 but a buffer length and column size of 1, so no zero
      // size is declared for it.
      p->bufferLength = output ? 255 : std::max<SQLLEN>(p->indicator, 1);
      // One byte more than the larger of the two lengths leaves room for the terminator, also when
      // an output value starts out longer than 255.
      p->data.reset(new uint8_t[std::max<size_t>(p->bufferLength, bound.size()) + 1]());
      std::memcpy(p->data.get(), bound.c_str(), bound.size() + 1);
      p->columnSize = std::max<SQLULEN>(bound.size(), 1);
      return GX_OK;
    }
    default: return GXE_CF_FAIL;
  }
}

GXDSODBCPreparedQuery::GXDSODBCPreparedQuery(GXDSODBCModule* module, GXDSODBCConn* connection, GXhstmt* statement,
                                             std::string sql, IGXValList* names)
    : m_module(module), m_connection(connection), m_statement(statement), m_sql(std::move(sql)),
      m_names(GXPtr<IGXValList>::Share(names)) {
  m_connection->AddRef();
  m_statement->AddRef();
}

GXDSODBCPreparedQuery::~GXDSODBCPreparedQuery() {
  // The statement goes first, since an ODBC statement handle belongs to its connection.
  m_statement->Release();
  m_connection->Release();
}

HRESULT GXDSODBCPreparedQuery::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXPreparedQuery)
    found = static_cast<IGXPreparedQuery*>(this);
  else if (iid == IID_IGXError) found = Error();
  if (!found) return GXE_CF_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

unsigned long GXDSODBCPreparedQuery::Release() {
  // The count is kept in a local because the member is gone after the delete.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

void GXDSODBCPreparedQuery::Reset() {
  const odbc_vector_t* v = m_connection->Odbc();
  // Drops the parameter bindings and then closes any open cursor. Neither call undoes the prepare,
  // so the statement can be bound and executed again.
  v->SQLFreeStmt(m_statement->Handle(), SQL_RESET_PARAMS);
  v->SQLFreeStmt(m_statement->Handle(), SQL_CLOSE);
}

HRESULT GXDSODBCPreparedQuery::Bind(IGXValList* values, std::vector<GXDSODBCParam>* params) {
  // The statement may still point at the buffers of an earlier run, so those bindings go before
  // new ones are made.
  Reset();
  const unsigned long count = m_names ? m_names->GetCount() : 0;
  params->clear();
  // Sized once, before the first bind: the library keeps the addresses of each indicator and
  // buffer, and growing the vector later would move the indicators.
  params->resize(count);
  const odbc_vector_t* v = m_connection->Odbc();
  const int32_t driver = m_connection->Driver();
  for (unsigned long n = 1; n <= count; ++n) {
    const std::string position = std::to_string(n);
    const char* marker = nullptr;
    std::string key = position;
    // The value is looked up by its marker's text. A marker that is missing or just "?" falls back
    // to the position, so the third one is sought as "3". If either key finds nothing, ":3" is the
    // last try.
    if (GXGetValListString(m_names.get(), position.c_str(), &marker) == GX_OK && marker && std::strcmp(marker, "?"))
      key = marker;
    tagGXVAL value{};
    if (values->GetValByRef(key.c_str(), &value) != GX_OK) {
      key = ":" + position;
      if (values->GetValByRef(key.c_str(), &value) != GX_OK) {
        DSODBCLogNonODBCError(m_module, driver, 0x801B002C, 2, Error(), GX_MSGARG_STRING, key.c_str(), GX_MSGARG_END);
        Reset();
        return GXE_NOTAVAILABLE;
      }
    }
    GXDSODBCParam& p = (*params)[n - 1];
    if (SetParamVals(value, false, m_connection->DbmsKind(), &p) != GX_OK) {
      DSODBCLogNonODBCError(m_module, driver, 0x801B0032, 2, Error(), GX_MSGARG_END);
      Reset();
      return GXE_NOTAVAILABLE;
    }
    const SQLRETURN rc =
        v->SQLBindParameter
            ? v->SQLBindParameter(m_statement->Handle(), static_cast<SQLUSMALLINT>(n), SQL_PARAM_INPUT, p.cType,
                                  p.sqlType, p.columnSize, p.decimalDigits, p.data.get(), p.bufferLength, &p.indicator)
            : v->SQLSetParam(m_statement->Handle(), static_cast<SQLUSMALLINT>(n), p.cType, p.sqlType, p.columnSize,
                             p.decimalDigits, p.data.get(), &p.indicator);
    if (!GXOdbcOk(rc)) {
      DSODBCLogError(m_module, m_connection->Handle(), m_statement->Handle(), driver, "PreparedQuery BindParameter", Error());
      Reset();
      return GXE_NOTAVAILABLE;
    }
    ++m_bound;
  }
  return GX_OK;
}

HRESULT GXDSODBCPreparedQuery::SetParams(unsigned long, IGXValList* values) {
  if (!values) {
    Reset();
    return GX_OK;
  }
  std::vector<GXDSODBCParam> params;
  return Bind(values, &params);
}

HRESULT GXDSODBCPreparedQuery::Execute(unsigned long flags, IGXValList* values, IGXTrans* trans,
                                       IGXValList* properties, IGXResultSet** out) {
  // Clears what an earlier run left, so that the error object speaks of this call only.
  Error()->Set("", "");
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  GXDSODBCRowBufferProps rows = GXDSODBCParseProps(properties);
  if (flags & GX_DA_BUFFER_ROWS) rows.buffering = true;
  const int32_t driver = m_connection->Driver();
  if (m_module->RegisterTrans(driver, trans, m_connection) != GX_OK) {
    DSODBCLogNonODBCError(m_module, driver, 0x801B0020, 2, Error(), GX_MSGARG_STRING, "PreparedQuery", GX_MSGARG_END);
    return GXE_CF_FAIL;
  }
  m_bound = 0;
  std::vector<GXDSODBCParam> params;
  // Both lists are required even for a statement without parameters; the values may then be an
  // empty list.
  if (!values || !m_names) {
    DSODBCLogNonODBCError(m_module, driver, 0x801B002E, 2, Error(), GX_MSGARG_END);
    Reset();
    return GXE_NOTAVAILABLE;
  }
  // Bind has already logged the failure and reset the statement.
  if (HRESULT hr = Bind(values, &params); hr != GX_OK) return hr;
  const odbc_vector_t* v = m_connection->Odbc();
  if (m_module->Config(driver).sqlDebugMsgs)
    DSODBCLogNonODBCError(m_module, driver, 0x801B0057, 1, nullptr, GX_MSGARG_STRING, "PreparedQuery Execute",
                          GX_MSGARG_STRING, m_sql.c_str(), GX_MSGARG_END);
  // A notice comes as success with information: still a success.
  if (!GXOdbcOk(v->SQLExecute(m_statement->Handle()))) {
    DSODBCLogError(m_module, m_connection->Handle(), m_statement->Handle(), driver, "SQLExecute", Error());
    Reset();
    return GXE_NOTAVAILABLE;
  }
  if (properties) {
    // The count goes back through the caller's own property list, and only on plain SQL_SUCCESS;
    // otherwise the list is left alone and the execution still counts as good.
    SQLLEN count = 0;
    if (v->SQLRowCount(m_statement->Handle(), &count) == SQL_SUCCESS)
      GXSetValListInt(properties, "UPDATE_COUNT", static_cast<int32_t>(count));
  }
  m_module->Stats().preparedExecutions++;
  GXPtr<GXDSODBCResultSet> rs = GXPtr<GXDSODBCResultSet>::Adopt(
      new (std::nothrow) GXDSODBCResultSet(m_connection, m_module, m_statement, rows, false));
  if (!rs) {
    Reset();
    return GXE_NOTAVAILABLE;
  }
  // The first fetch is made here, so that its failure is reported by Execute. Having no rows is no
  // failure: the caller gets the result set all the same. On a real failure the smart pointer lets
  // the result set go and *out stays null.
  const HRESULT hr = rs->FetchNext();
  if (hr != GX_OK && hr != GX_DA_NOMOREROWS) return GXE_NOTAVAILABLE;
  *out = rs.detach();
  return GX_OK;
}
