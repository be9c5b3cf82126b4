/*
 * Turns a query into a parsed Oracle cursor and runs it with the caller's values, as a plain
 * statement or as a procedure call. GXDSORCLPrepare numbers the markers, parses the text and wraps
 * the cursor in a counted GXCda, which the statement passes on to its result sets. A run looks up
 * and converts the values, binds them, calls oexec and fetches the first row. The plain statement
 * binds by number again for each Execute that brings values, while the call binds by name and
 * keeps its buffers for later runs and for GetParams.
 */
#include "orcl_statement.h"

#include <cstring>

#include "gx/object.h"
#include "orcl_conn.h"
#include "orcl_cursor.h"
#include "orcl_module.h"
#include "orcl_result_set.h"
#include "orcl_sql_text.h"

namespace {

// The answer of the interface calls that this driver does not carry out.
constexpr HRESULT GXE_ORCL_NOTSUPPORTED = 0x80240004;

// The value type's JDBC type code of a typed null, or false.
bool JdbcTypeOf(const tagGXVAL& v, int* out) {
  switch (v.vt & GXVT_TYPEMASK) {
    case GXVT_I2: case GXVT_UI2: *out = v.iVal; return true;
    // Only the low 16 bits count and they are read as signed, since JDBC codes can be negative:
    // 0xFFFFFFFF gives -1, and 12 stays 12.
    case GXVT_I4: case GXVT_UI4: *out = static_cast<int16_t>(v.lVal & 0xffff); return true;
    default: return false;
  }
}

}  // namespace

// --- Preparing ------------------------------------------------------------------------------

HRESULT GXDSORCLPrepare(GXDSORCLConn* connection, IGXQuery* query, IGXTrans* trans, bool call, IGXObject** out) {
  if (!query || !out) return GXE_CF_POINTER;
  *out = nullptr;
  GXDSORCLModule* module = connection->Module();
  // Registered before any other work, so a refused transaction costs neither a conversion nor a
  // cursor.
  if (connection->RegisterTrans(trans, "PrepareQuery") != GX_OK) return GXE_CF_FAIL;
  std::string sql;
  if (HRESULT hr = connection->QueryToString(query, &sql); hr != GX_OK) return hr;
  GXPtr<IGXValList> markers;
  // Rewrites the markers in sql and fills the description that the statement keeps as m_markers.
  // Its count is the number of parameters to bind.
  if (ResolveORCLParams(&sql, markers.put()) != GX_OK) {
    connection->LogContext(call ? "PrepareCall ResolveORCLParams" : "PrepareQuery ResolveORCLParams");
    return GXE_CF_FAIL;
  }
  // The call escape is rewritten only after its markers have been numbered.
  if (call && ODBCToORCLQuery(&sql) != GX_OK) return GXE_NOTAVAILABLE;
  GXOrclCursor cursor(connection);
  cursor.CloseWith(call ? "PrepareCall oclose()" : "PrepareQuery oclose()");
  if (HRESULT hr = cursor.Open(call ? "PrepareCall alloc cda" : "PrepareQuery alloc cda",
                               call ? "PrepareCall oopen()" : "PrepareQuery oopen()");
      hr != GX_OK) {
    if (hr == GXE_OUTOFMEMORY) return hr;
    module->Log(GXM_ORCL_PREPARE, 2, sql);
    return GXE_CF_FAIL;
  }
  // Parsed now, so that its errors show at once.
  if (cursor.Parse(call ? "PrepareCall oparse" : "PrepareQuery oparse", sql.c_str(), 0,
                   call ? "PrepareCall oparse()" : "PrepareQuery oparse()") != GX_OK) {
    module->Log(GXM_ORCL_PREPARE, 2, sql);
    return GXE_CF_FAIL;
  }
  // Take hands the open cursor to the wrapper. If the allocation gives null the initializer is not
  // evaluated, so Take does not run and the cursor stays with its local owner.
  auto wrapper = GXPtr<GXCda>::Adopt(new (std::nothrow) GXCda(cursor.Take(), connection));
  if (!wrapper) return GXE_OUTOFMEMORY;
  // The statement adds its own reference to the wrapper. The local one ends with this function, so
  // a failed allocation here also lets go of the cursor.
  GXDSORCLPreparedQuery* statement =
      call ? new (std::nothrow) GXDSORCLCallableStmt(module, connection, wrapper.get(), std::move(sql), markers.get())
           : new (std::nothrow) GXDSORCLPreparedQuery(module, connection, wrapper.get(), std::move(sql), markers.get());
  if (!statement) return GXE_OUTOFMEMORY;
  *out = static_cast<IGXPreparedQuery*>(statement);
  return GX_OK;
}

// --- GXDSORCLPreparedQuery --------------------------------------------------------------------

GXDSORCLPreparedQuery::GXDSORCLPreparedQuery(GXDSORCLModule* module, GXDSORCLConn* connection, GXCda* cursor,
                                             std::string sql, IGXValList* markers)
    : m_module(module), m_connection(connection), m_cursor(cursor), m_sql(std::move(sql)),
      m_markers(GXPtr<IGXValList>::Share(markers)) {
  // Reads m_markers, which the initializer list has set by now.
  MakeKeys();
  m_module->AddRef();
  m_connection->AddRef();
  m_cursor->AddRef();
}

GXDSORCLPreparedQuery::~GXDSORCLPreparedQuery() {
  // The cursor goes first, since it was opened on this connection.
  m_cursor->Release();
  m_connection->Release();
  m_module->Release();
}

HRESULT GXDSORCLPreparedQuery::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXPreparedQuery*>(this)},
                       {&IID_IGXObject, static_cast<IGXPreparedQuery*>(this)},
                       {&IID_IGXPreparedQuery, static_cast<IGXPreparedQuery*>(this)},
                       {&IID_IGXCallableStmt, m_callable ? static_cast<IGXCallableStmt*>(this) : nullptr},
                       {&IID_IGXError, Error()}},
                      GX_CFDLL_CODES);
}

unsigned long GXDSORCLPreparedQuery::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  // The destructor is virtual, so this also destroys a GXDSORCLCallableStmt in full.
  if (n == 0) delete this;
  return n;
}

cda_def* GXDSORCLPreparedQuery::Cursor() const { return m_cursor->Cursor(); }

// Logs the failed OCI call, puts it in this statement's error and passes the return code to the
// connection's health check. The answer is the same for each failure, so callers can return it
// directly.
HRESULT GXDSORCLPreparedQuery::LogOci(const char* context) {
  DSORCLLogError(m_module, m_connection->Lda(), m_connection->Hda(), Cursor(), context, Error());
  m_connection->CheckHealth(Cursor()->rc);
  return GXE_NOTAVAILABLE;
}

void GXDSORCLPreparedQuery::MakeKeys() {
  // Without a description ParamCount is 0, so the loop that uses m_markers does not run.
  m_keys.resize(ParamCount());
  for (unsigned long n = 1; n <= m_keys.size(); ++n) {
    Keys& k = m_keys[n - 1];
    k.number = std::to_string(n);
    const char* marker = nullptr;
    // Parameter 2 gets the keys ":2", "2" and ":2_null" besides its marker as written. With no
    // marker text in the description, the bare "2" stands in for it.
    k.marker = GXGetValListString(m_markers.get(), k.number.c_str(), &marker) == GX_OK && marker ? marker : k.number;
    k.colon = ":" + k.number;
    k.null = k.colon + "_null";
    tagGXVAL v{};
    k.nullInMarkers = m_markers->GetValByRef(k.null.c_str(), &v) == GX_OK;
  }
}

HRESULT GXDSORCLPreparedQuery::Lookup(IGXValList* values, unsigned long n, bool numberKey, std::string* key,
                                      tagGXVAL* value) {
  const Keys& k = m_keys[n - 1];
  // The order decides which value wins when the list holds several of the keys. Without numberKey
  // the last entry is null and ends the search.
  for (const std::string* tried : {&k.marker, &k.colon, numberKey ? &k.number : nullptr}) {
    if (!tried) break;
    if (values->GetValByRef(tried->c_str(), value) == GX_OK) {
      *key = *tried;
      return GX_OK;
    }
    *key = *tried;
  }
  // key now holds the last key tried, which is the one named in the log and in the error.
  m_module->Log(GXM_ORCL_PARAM_MISSING, 2, *key);
  Error()->Set("", ("no value for the parameter " + *key).c_str());
  return GXE_NOTAVAILABLE;
}

bool GXDSORCLPreparedQuery::TypedNull(IGXValList* values, unsigned long n, int32_t* type) {
  const Keys& k = m_keys[n - 1];
  tagGXVAL v{};
  // The description is asked first and the caller's list only when it has no such entry. With
  // neither, the parameter is an ordinary value.
  if (!(k.nullInMarkers && m_markers->GetValByRef(k.null.c_str(), &v) == GX_OK) &&
      values->GetValByRef(k.null.c_str(), &v) != GX_OK)
    return false;
  int jdbc = 0;
  // An entry that is not an integer, or a code that maps to 0, is treated as SQL type 1. An
  // external type of 0 then becomes VARCHAR2, so a typed null does not go out without a type.
  const int sqlType = JdbcTypeOf(v, &jdbc) ? orcl::JDBCTypeToSQLType(jdbc) : 1;
  *type = orcl::SQLTypeToSQLCType(sqlType ? sqlType : 1);
  if (*type == 0) *type = GXOCI_VARCHAR2;
  return true;
}

HRESULT GXDSORCLPreparedQuery::Convert(IGXValList* values, unsigned long n, bool numberKey, std::string* key,
                                       GXORCLBind* bind) {
  tagGXVAL value{};
  // The lookup comes before the test for a typed null, so such a parameter still needs an entry
  // under one of its value keys.
  if (HRESULT hr = Lookup(values, n, numberKey, key, &value); hr != GX_OK) return hr;
  // A prepared query's texts are only sent; a call's have room to come back.
  if (SetParamVals(value, bind, m_callable ? GX_ORCL_TEXT_ROOM : 0) != GX_OK) {
    m_module->Log(GXM_ORCL_PARAM_VALUE, 2, *key);
    Error()->Set("", ("the value of the parameter " + *key + " cannot be bound").c_str());
    return GXE_NOTAVAILABLE;
  }
  // A typed null: no bytes, indicator -1.
  if (int32_t type = 0; TypedNull(values, n, &type)) {
    bind->type = type;
    bind->length = 0;
    bind->indicator = -1;
    // Gives the bind a real address even though no bytes of it are used.
    if (bind->buffer.empty()) bind->buffer.assign(8, 0);
  }
  return GX_OK;
}

// ocan ends the fetch but leaves the statement parsed, so the cursor can be bound and run again.
void GXDSORCLPreparedQuery::Cancel() {
  // Only a query has a fetch to end.
  if (Cursor()->sql_kind == GXOCI_SQL_SELECT || Cursor()->sql_kind == GXOCI_SQL_OTHER) ocan(Cursor());
}

HRESULT GXDSORCLPreparedQuery::SetParams(unsigned long, IGXValList* values) {
  Cancel();
  if (!values) return GX_OK;
  return BindAll(values, false);
}

// Every parameter converted and bound; the values stay until the next
// binding, since the client library reads them when the statement runs.
HRESULT GXDSORCLPreparedQuery::BindAll(IGXValList* values, bool numberKey) {
  m_binds.resize(ParamCount());  // their room stays from run to run
  m_bound = 0;
  for (unsigned long n = 1; n <= m_binds.size(); ++n) {
    std::string key;
    GXORCLBind& b = m_binds[n - 1];
    if (HRESULT hr = Convert(values, n, numberKey, &key, &b); hr != GX_OK) {
      // Parameters before n are already bound at this point, but the caller gets the error and
      // does not go on to oexec.
      Cancel();
      return hr;
    }
    // OCI keeps the addresses of the buffer and the indicator, not their contents. Neither may
    // move or be freed before oexec has run.
    if (obndrn(Cursor(), static_cast<int32_t>(n), b.buffer.data(), b.length, b.type, -1, &b.indicator, nullptr, -1,
               -1) != 0) {
      const HRESULT hr = LogOci("PreparedQuery obndrn()");
      Cancel();
      return hr;
    }
    ++m_bound;
  }
  return GX_OK;
}

HRESULT GXDSORCLPreparedQuery::Execute(unsigned long flags, IGXValList* values, IGXTrans* trans,
                                       IGXValList* properties, IGXResultSet** out) {
  Error()->Set("", "");
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (m_connection->RegisterTrans(trans, "PreparedQuery") != GX_OK) return GXE_CF_FAIL;
  // A statement with markers runs only with their values.
  if (ParamCount() > 0 && !values) {
    m_module->Log(GXM_ORCL_PARAM_NONE, 2);
    Error()->Set("", "the statement's parameters have no values");
    return GXE_NOTAVAILABLE;
  }
  // A result set from an earlier run uses the same cursor, so its fetch ends here.
  Cancel();
  if (values)
    if (HRESULT hr = BindAll(values, true); hr != GX_OK) return hr;
  return Run(flags, trans, properties, "PreparedQuery oexec", out);
}

HRESULT GXDSORCLPreparedQuery::Run(unsigned long flags, IGXTrans*, IGXValList* properties, const char* label,
                                   IGXResultSet** out) {
  GXRowBufferProps rows = GXParseRowBufferProps(properties);
  // The flag can switch buffering on over the properties, but its absence does not switch it off.
  if (flags & GX_DA_BUFFER_ROWS) rows.buffering = true;
  m_connection->Debug(label, m_sql);
  if (oexec(Cursor()) != 0) {
    const HRESULT hr = LogOci(m_callable ? "PreparedStmt oexec()" : "PreparedQuery oexec()");
    Cancel();
    return hr;
  }
  // Read before the first fetch, which works on the same cursor and its row count.
  if (properties) GXSetValListInt(properties, "UPDATE_COUNT", static_cast<int32_t>(Cursor()->rows_processed));
  auto rs = GXPtr<GXDSORCLResultSet>::Adopt(
      new (std::nothrow) GXDSORCLResultSet(m_connection, m_module, m_cursor, rows, false));
  if (!rs) return GXE_OUTOFMEMORY;
  m_module->Stats().preparedExecutions++;
  // The first row is fetched at once, so that an error which shows only while fetching fails the
  // run. No rows at all is a good result, and the caller gets an empty result set.
  const HRESULT hr = rs->FetchNext();
  if (hr != GX_OK && hr != GX_DA_NOMOREROWS) {
    // The result set is dropped on return, so its error has to be copied to the statement first.
    Error()->CopyFrom(rs->Error());
    return GXE_NOTAVAILABLE;
  }
  *out = rs.detach();
  return GX_OK;
}

HRESULT GXDSORCLPreparedQuery::GetParams(unsigned long, IGXValList** out) {
  if (out) *out = nullptr;
  return GXE_ORCL_NOTSUPPORTED;
}
HRESULT GXDSORCLPreparedQuery::ExecuteMultipleRS(unsigned long, IGXValList*, IGXTrans*, IGXValList*) {
  return GXE_ORCL_NOTSUPPORTED;
}
HRESULT GXDSORCLPreparedQuery::GetMoreResults(char*) { return GXE_ORCL_NOTSUPPORTED; }
HRESULT GXDSORCLPreparedQuery::GetResultSet(IGXResultSet** out) {
  // The pointer is cleared even though the call is refused, so the caller is not left with an old
  // value in it.
  if (out) *out = nullptr;
  return GXE_ORCL_NOTSUPPORTED;
}
HRESULT GXDSORCLPreparedQuery::GetRowCount(long*) { return GXE_ORCL_NOTSUPPORTED; }
HRESULT GXDSORCLPreparedQuery::Close() { return GXE_ORCL_NOTSUPPORTED; }

// --- GXDSORCLCallableStmt ---------------------------------------------------------------------

GXDSORCLCallableStmt::GXDSORCLCallableStmt(GXDSORCLModule* module, GXDSORCLConn* connection, GXCda* cursor,
                                           std::string sql, IGXValList* markers)
    : GXDSORCLPreparedQuery(module, connection, cursor, std::move(sql), markers) {
  // From here on QueryInterface offers IGXCallableStmt, Convert leaves room for returned text and
  // Run logs under its other label.
  m_callable = true;
}

HRESULT GXDSORCLCallableStmt::SetParams(unsigned long, IGXValList* values) {
  // Without values the earlier binds stay in force, which lets Execute run again on them.
  if (!values || !m_markers) return GX_OK;
  Cancel();
  // Conversion fills a separate vector, so the buffers that the cursor points at stay alive while
  // it goes on.
  std::vector<Param> params(ParamCount());
  for (unsigned long n = 1; n <= params.size(); ++n) {
    Param& p = params[n - 1];
    if (HRESULT hr = Convert(values, n, false, &p.key, &p.bind); hr != GX_OK) {
      // The old binds are dropped as well. With m_haveParams false, Execute refuses a statement
      // with parameters until a binding succeeds.
      m_params.clear();
      m_haveParams = false;
      return hr;
    }
  }
  // The new binds replace the old ones only once all are made.
  m_params = std::move(params);
  m_haveParams = true;
  for (unsigned long n = 1; n <= m_params.size(); ++n) {
    GXORCLBind& b = m_params[n - 1].bind;
    // A text is bound terminated, with room for what the procedure writes.
    int32_t type = b.type, room = b.length;
    // GXOCI_STRING is the null-terminated type. The whole bufferSize is given, not the current
    // length, or a longer text from the procedure would not fit. A null text keeps its type and
    // its length of 0.
    if (type == GXOCI_VARCHAR2 && b.indicator != -1) {
      type = GXOCI_STRING;
      room = b.bufferSize;
    }
    // Bound by name, so parameter 2 goes to each ":2" in the PL/SQL block.
    const std::string name = ":" + std::to_string(n);
    // The cursor now points into m_params, so the vector must not grow or be reassigned while
    // these binds are in use.
    if (obndra(Cursor(), name.c_str(), -1, b.buffer.data(), room, type, -1, &b.indicator, nullptr, nullptr, 0, nullptr,
               nullptr, -1, -1) != 0) {
      const HRESULT hr = LogOci("CallableStmt obndra()");
      Cancel();
      // The buffers of the parameters bound so far are freed here, so the flag must fall with them
      // to keep Execute from running on their addresses.
      m_params.clear();
      m_haveParams = false;
      return hr;
    }
    // Records the type that was really bound, because GetParams reads the buffer by it.
    if (type == GXOCI_STRING) b.type = GXOCI_STRING;
  }
  return GX_OK;
}

HRESULT GXDSORCLCallableStmt::Execute(unsigned long flags, IGXValList* values, IGXTrans* trans,
                                      IGXValList* properties, IGXResultSet** out) {
  Error()->Set("", "");
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (m_connection->RegisterTrans(trans, "PreparedQuery") != GX_OK) return GXE_NOTAVAILABLE;
  // With a null list this changes nothing, and the test below then decides whether earlier binds
  // exist.
  if (HRESULT hr = SetParams(flags, values); hr != GX_OK) return hr;
  if (ParamCount() > 0 && !m_haveParams) {
    m_module->Log(GXM_ORCL_PARAM_NONE, 2);
    Error()->Set("", "the statement's parameters have no values");
    return GXE_NOTAVAILABLE;
  }
  const HRESULT hr = Run(flags, trans, properties, "CallableStmt oexec", out);
  // After a failed run the binds are discarded, so GetParams has no list to give and the next
  // Execute needs fresh values.
  if (hr != GX_OK) {
    m_params.clear();
    m_haveParams = false;
  }
  return hr;
}

HRESULT GXDSORCLCallableStmt::GetParams(unsigned long, IGXValList** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) {
    m_connection->LogContext("CallableStmt alloc props vallist");
    return GXE_NOTAVAILABLE;
  }
  // Nothing has been bound, so the call succeeds with a null list and the caller has to check the
  // pointer.
  if (!m_haveParams) return GX_OK;
  for (unsigned long n = 1; n <= m_params.size(); ++n) {
    const Param& p = m_params[n - 1];
    const GXORCLBind& b = p.bind;
    int32_t length = b.length;
    // The procedure may have written a shorter or longer text than was sent, so the length is
    // measured again, within the buffer. Sent "abc" and returned "abcdef", it is 6. Other types
    // keep their bound length.
    if (b.type == GXOCI_STRING || b.type == GXOCI_VARCHAR2)
      length = static_cast<int32_t>(strnlen(reinterpret_cast<const char*>(b.buffer.data()), b.buffer.size()));
    tagGXVAL value{};
    // The indicator is -1 when the procedure returned a null or the parameter was sent as one and
    // not written. The buffer then holds no value to convert.
    if (b.indicator == -1) {
      value.vt = GXVT_NULL;
    } else if (GetParamVals(b.buffer.data(), length, b.type, &value) != GX_OK) {
      m_connection->LogContext("CallableStmt GetParamVals()");
      return GXE_NOTAVAILABLE;
    }
    // Stored under both keys, so the caller can read parameter 2 by the key its value was found
    // under or as "2".
    list->SetVal(p.key.c_str(), &value);
    list->SetVal(std::to_string(n).c_str(), &value);
    GXVALClear(&value);
  }
  *out = list.detach();
  return GX_OK;
}
