/*
 * Prepares and runs stored procedure calls over ODBC. GXDSODBCPrepareCall parses the call text,
 * learns each parameter's direction and type from the catalogue, prepares the statement and passes
 * all of it to a GXDSODBCCallableStmt. That object binds the caller's values, executes, and hands
 * out results either singly through Execute or in turn through ExecuteMultipleRS, GetMoreResults
 * and GetResultSet. GetParams reads output values from the bound buffers, so these must stay in
 * place from binding until the results are read.
 */
#include "odbc_callable.h"

#include <cctype>
#include <cstring>

#include "gx/value.h"
#include "odbc_conn.h"
#include "odbc_module.h"
#include "odbc_result_set.h"

namespace {

constexpr uint32_t GXM_ODBC_NOSQL = 0x801B004B;
constexpr uint32_t GXM_ODBC_PREPARE_FAILED = 0x801B0030;
constexpr uint32_t GXM_ODBC_NOVALUE = 0x801B002C;
constexpr uint32_t GXM_ODBC_TOO_MANY_PARAMS = 0x801B005D;

std::string Upper(std::string s) {
  // toupper is undefined for negative values, which a plain char can hold for bytes above 127;
  // hence the cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An output parameter's value as the caller reads it.
HRESULT GetParamVals(const GXDSODBCParam& p, IGXValList* list, const char* key) {
  // The null check comes first, because the buffer holds no meaningful value then.
  if (p.indicator == SQL_NULL_DATA) {
    GXVALUE none{};
    return GXSetValList(list, key, GXVT_NULL, none);
  }
  switch (p.cType) {
    // The buffer is raw bytes, so values are copied out rather than read through a cast pointer,
    // which avoids alignment trouble.
    case SQL_C_SHORT: { int16_t v; std::memcpy(&v, p.data.get(), 2); return GXSetValListInt(list, key, v); }
    case SQL_C_LONG: { int32_t v; std::memcpy(&v, p.data.get(), 4); return GXSetValListInt(list, key, v); }
    case SQL_C_DOUBLE: {
      GXVALUE v{};
      std::memcpy(&v.dblVal, p.data.get(), 8);
      return GXSetValList(list, key, GXVT_R8, v);
    }
    case SQL_C_CHAR: {
      const size_t room = p.bufferLength > 0 ? static_cast<size_t>(p.bufferLength) : 0;
      // A driver may report the full length of a text it had to cut: 300 reported for a 256-byte
      // buffer reads 256. A negative indicator gives no length, so the terminator is searched for,
      // within the buffer only.
      const size_t n = p.indicator >= 0 ? std::min(static_cast<size_t>(p.indicator), room) : strnlen(
          reinterpret_cast<const char*>(p.data.get()), room);
      return GXSetValListString(list, key, std::string(reinterpret_cast<const char*>(p.data.get()), n).c_str());
    }
    default: return GXE_CF_FAIL;
  }
}

}  // namespace

// --- PrepareCall -------------------------------------------------------------------

namespace {

// Frees the handle on every early return. Drop clears it as well, so dropping twice is harmless.
struct Stmt {
  const odbc_vector_t* v;
  SQLHSTMT h = SQL_NULL_HSTMT;
  ~Stmt() { Drop(); }
  void Drop() {
    if (h) v->SQLFreeStmt(h, SQL_DROP);
    h = SQL_NULL_HSTMT;
  }
};

}  // namespace

// Works in three stages, each on a fresh statement handle: ask the catalogue for the parameters,
// on Oracle ask the dictionary if that found nothing, then prepare the real text. The caller
// receives a statement only if the last stage succeeds.
HRESULT GXDSODBCPrepareCall(GXDSODBCConn* conn, IGXQuery* query, IGXTrans* trans, IGXCallableStmt** out) {
  if (!query || !out) return GXE_POINTER;
  *out = nullptr;
  GXDSODBCModule* module = conn->Module();
  const int32_t driver = conn->Driver();
  const int32_t kind = conn->DbmsKind();
  GXDSODBCError* error = conn->Error();
  if (module->RegisterTrans(driver, trans, conn) != GX_OK) {
    DSODBCLogNonODBCError(module, driver, 0x801B0020, 2, error, GX_MSGARG_STRING, "PrepareCall", GX_MSGARG_END);
    return GXE_CF_FAIL;
  }
  GXPtr<IGXBuffer> sqlBuffer;
  query->GetSQL(sqlBuffer.put());
  if (!sqlBuffer || !sqlBuffer->GetAddress()) {
    DSODBCLogNonODBCError(module, driver, GXM_ODBC_NOSQL, 2, error, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // The length is bounded by the buffer's size, so a text without a terminator is not read past
  // its end.
  const std::string text(reinterpret_cast<const char*>(sqlBuffer->GetAddress()),
                         strnlen(reinterpret_cast<const char*>(sqlBuffer->GetAddress()), sqlBuffer->GetSize()));
  // Eight bytes stay in reserve: a text of exactly the limit less 8 passes, and one byte more is
  // refused.
  if (text.size() + 8 > GX_ODBC_QUERY_TEXT_SIZE) {
    DSODBCLogNonODBCError(module, driver, 0x801B002F, 2, error, GX_MSGARG_STRING, "call text too long",
                          GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  GXOdbcCallText call = GXOdbcParseCall(text);
  // The names go to the catalogue (and on Oracle into a dictionary query
  // as bound values); they must be names.
  if (!GXDSODBCIsIdentifier(call.procedure.c_str()) || (call.hasOwner && !GXDSODBCIsIdentifier(call.owner.c_str()))) {
    DSODBCLogNonODBCError(module, driver, 0x801B005B, 2, error, GX_MSGARG_STRING, call.procedure.substr(0, 128).c_str(),
                          GX_MSGARG_END);
    return GXE_CF_FAIL;
  }
  // A copy, because ResolveODBCParams rewrites the text in place. The list it fills maps positions
  // to parameter markers, which Key reads later.
  std::string statementText = call.statement;
  GXPtr<IGXValList> names;
  if (ResolveODBCParams(&statementText, names.put()) != GX_OK) {
    DSODBCLogError(module, conn->Handle(), SQL_NULL_HSTMT, driver, "ResolveODBCParams", error);
    return GXE_NOTAVAILABLE;
  }
  GXDSODBCCallableStmt::Descriptions directions, types;
  // These defaults hold for parameters the catalogue does not describe. Type 0 means unknown and
  // makes BindCSParams use the type derived from the value itself.
  directions.fill(kind == GX_DBMS_INFORMIX ? SQL_PARAM_INPUT : SQL_PARAM_INPUT_OUTPUT);
  types.fill(0);
  const unsigned long count = names ? names->GetCount() : 0;
  if (count > GX_ODBC_MAX_PROC_PARAMS) {
    DSODBCLogNonODBCError(module, driver, GXM_ODBC_TOO_MANY_PARAMS, 2, error, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }

  const odbc_vector_t* v = conn->Odbc();
  Stmt stmt{v};
  // Logging happens before the return, while the handle still exists; its diagnostics are lost
  // once the destructor of `stmt` frees it.
  auto fail = [&](SQLHSTMT h, const char* context) {
    DSODBCLogError(module, conn->Handle(), h, driver, context, error);
    return GXE_NOTAVAILABLE;
  };
  if (!GXOdbcOk(v->SQLAllocStmt(conn->Handle(), &stmt.h))) return fail(SQL_NULL_HSTMT, "PrepareCall AllocStmt");
  auto sqlText = [](const std::string& s) { return (SQLCHAR*)s.c_str(); };
  const std::string percent = "%";
  size_t rows = 0;
  // The catalogue's rows of the procedure; without an owner in the call the
  // user is tried first, then any owner (a schema that is not the user's,
  // as PostgreSQL's "public").
  const bool ownerGiven = call.hasOwner;
  if (!call.hasOwner) {
    // DB2 gets the pattern that matches every owner. Elsewhere an empty user name leaves the owner
    // out of the first attempt already.
    call.owner = kind == GX_DBMS_DB2 ? "%" : conn->CacheEntry().user;
    call.hasOwner = kind == GX_DBMS_DB2 || !call.owner.empty();
  }
  // With user "app" and a procedure owned by "public", the first attempt finds no rows and the
  // second asks again without an owner.
  for (int attempt = 0; attempt < 2 && rows == 0; ++attempt) {
    const bool withOwner = attempt == 0 ? call.hasOwner : false;
    if (attempt == 1) {
      // A second attempt makes sense only if the first was narrowed to the connection's user. An
      // owner named in the call must not be widened to somebody else's procedure, and the other
      // two cases would repeat the same question.
      if (ownerGiven || !call.hasOwner || kind == GX_DBMS_DB2) break;
      stmt.Drop();
      if (!GXOdbcOk(v->SQLAllocStmt(conn->Handle(), &stmt.h))) return fail(SQL_NULL_HSTMT, "PrepareCall AllocStmt");
    }
    if (!GXOdbcOk(v->SQLProcedureColumns(stmt.h, nullptr, 0, withOwner ? sqlText(call.owner) : nullptr,
                                         withOwner ? SQL_NTS : 0, sqlText(call.procedure), SQL_NTS,
                                         kind == GX_DBMS_DB2 ? sqlText(percent) : nullptr,
                                         kind == GX_DBMS_DB2 ? 1 : 0)))
      return fail(stmt.h, "PrepareCall SQLProcedureColumns(): call failed");
    SQLRETURN rc;
    while ((rc = v->SQLFetch(stmt.h)) == SQL_SUCCESS) {
      // Checked before the row is stored, because `rows` indexes both description arrays.
      if (rows >= GX_ODBC_MAX_PROC_PARAMS) {
        DSODBCLogNonODBCError(module, driver, GXM_ODBC_TOO_MANY_PARAMS, 2, error, GX_MSGARG_END);
        return GXE_NOTAVAILABLE;
      }
      SQLLEN n = 0;
      // Columns 5 and 6 of this catalogue result are the parameter's kind and its SQL type. They
      // are read in ascending order, which many drivers demand of SQLGetData. The zero length is
      // ignored for fixed-size types.
      if (!GXOdbcOk(v->SQLGetData(stmt.h, 5, SQL_C_SSHORT, &directions[rows], 0, &n)))
        return fail(stmt.h, "PrepareCall SQLGetData(): cannot determine parameter IN/OUT type");
      if (!GXOdbcOk(v->SQLGetData(stmt.h, 6, SQL_C_SSHORT, &types[rows], 0, &n)))
        return fail(stmt.h, "PrepareCall SQLGetData(): cannot determine parameter SQL type");
      // SQLBindParameter knows no return-value direction; such a value is bound as an output.
      if (directions[rows] == SQL_RETURN_VALUE) directions[rows] = SQL_PARAM_OUTPUT;
      ++rows;
    }
    if (rc != SQL_NO_DATA)
      DSODBCLogError(module, conn->Handle(), stmt.h, driver, "PrepareCall SQLFetch() failed.", error);
  }

  // The dictionary is asked only when the catalogue was silent and the call has parameters to
  // describe.
  if (rows == 0 && kind == GX_DBMS_ORACLE && count > 0) {
    stmt.Drop();
    if (!GXOdbcOk(v->SQLAllocStmt(conn->Handle(), &stmt.h))) return fail(SQL_NULL_HSTMT, "PrepareCall AllocStmt");
    // The names travel as bound values, never as text of the query.
    std::string procedure = Upper(call.procedure), owner = Upper(call.owner);
    // Binding stores only addresses, and the driver reads texts and lengths at SQLExecute. These
    // variables must therefore live until after that call.
    SQLLEN procedureLength = static_cast<SQLLEN>(procedure.size()), ownerLength = static_cast<SQLLEN>(owner.size());
    const char* dictionary =
        "SELECT OBJECT_NAME, DATA_TYPE, IN_OUT FROM ALL_ARGUMENTS WHERE OBJECT_NAME = ? AND PACKAGE_NAME = ?";
    if (!GXOdbcOk(v->SQLPrepare(stmt.h, (SQLCHAR*)dictionary, SQL_NTS)) ||
        !GXOdbcOk(v->SQLBindParameter(stmt.h, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 128, 0, procedure.data(),
                                      procedureLength, &procedureLength)) ||
        !GXOdbcOk(v->SQLBindParameter(stmt.h, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 128, 0, owner.data(),
                                      ownerLength, &ownerLength)) ||
        !GXOdbcOk(v->SQLExecute(stmt.h)))
      return fail(stmt.h, "PrepareCall Oracle Dictionary Query: call failed");
    while (v->SQLFetch(stmt.h) == SQL_SUCCESS) {
      if (rows >= GX_ODBC_MAX_PROC_PARAMS) {
        DSODBCLogNonODBCError(module, driver, GXM_ODBC_TOO_MANY_PARAMS, 2, error, GX_MSGARG_END);
        return GXE_NOTAVAILABLE;
      }
      char dataType[16] = "", inOut[16] = "";
      SQLLEN n = 0;
      if (!GXOdbcOk(v->SQLGetData(stmt.h, 2, SQL_C_CHAR, dataType, sizeof dataType, &n)))
        return fail(stmt.h, "PrepareCall Oracle Dictionary SQLGetData(): couldn't determine parameter type");
      if (!GXOdbcOk(v->SQLGetData(stmt.h, 3, SQL_C_CHAR, inOut, sizeof inOut, &n)))
        return fail(stmt.h, "PreparedCall Oracle Dictionary SQLGetData(): couldn't determine parameter SQL Type");
      const std::string t = dataType, d = inOut;
      // A type not listed here stays 0, and an unknown direction keeps its default from above.
      if (t == "VARCHAR2" || t == "VARCHAR") types[rows] = SQL_VARCHAR;
      else if (t == "CHAR") types[rows] = SQL_CHAR;
      else if (t == "DATE") types[rows] = SQL_TIMESTAMP;
      else if (t == "FLOAT" || t == "NUMBER") types[rows] = SQL_FLOAT;
      if (d == "IN") directions[rows] = SQL_PARAM_INPUT;
      else if (d == "OUT") directions[rows] = SQL_PARAM_OUTPUT;
      else if (d == "IN/OUT") directions[rows] = SQL_PARAM_INPUT_OUTPUT;
      ++rows;
    }
    // Other databases go on with the defaults when nothing is found; Oracle stops here instead.
    if (rows == 0) {
      DSODBCLogNonODBCError(module, driver, 0x801B0057, 2, error, GX_MSGARG_STRING, "PrepareCall",
                            GX_MSGARG_STRING, "Oracle Dictionary Query: cannot determine parameter types",
                            GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    }
  }
  stmt.Drop();

  if (!GXOdbcOk(v->SQLAllocStmt(conn->Handle(), &stmt.h))) return fail(SQL_NULL_HSTMT, "AllocStmt");
  if (module->Config(driver).sqlDebugMsgs)
    DSODBCLogNonODBCError(module, driver, 0x801B0057, 1, nullptr, GX_MSGARG_STRING, "PrepareCall Prepare",
                          GX_MSGARG_STRING, statementText.c_str(), GX_MSGARG_END);
  if (!GXOdbcOk(v->SQLPrepare(stmt.h, (SQLCHAR*)statementText.c_str(), SQL_NTS))) {
    DSODBCLogError(module, conn->Handle(), stmt.h, driver, "Prepare", error);
    DSODBCLogNonODBCError(module, driver, GXM_ODBC_PREPARE_FAILED, 2, nullptr, GX_MSGARG_STRING, statementText.c_str(),
                          GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // If this allocation fails, `stmt` still owns the handle and frees it. Ownership moves only once
  // the wrapper exists, so the handle is freed exactly once.
  GXPtr<GXhstmt> handle = GXPtr<GXhstmt>::Adopt(new (std::nothrow) GXhstmt(stmt.h, module, conn));
  if (!handle) return GXE_OUTOFMEMORY;
  stmt.h = SQL_NULL_HSTMT;  // the wrapper's now
  *out = new GXDSODBCCallableStmt(module, conn, handle.get(), statementText, names.get(), directions, types);
  return GX_OK;
}

// --- The statement -----------------------------------------------------------------

GXDSODBCCallableStmt::GXDSODBCCallableStmt(GXDSODBCModule* module, GXDSODBCConn* connection, GXhstmt* statement,
                                           std::string sql, IGXValList* names, const Descriptions& directions,
                                           const Descriptions& sqlTypes)
    : m_module(module), m_connection(connection), m_statement(statement), m_sql(std::move(sql)),
      m_names(GXPtr<IGXValList>::Share(names)), m_count(names ? names->GetCount() : 0), m_directions(directions),
      m_sqlTypes(sqlTypes) {
  // Plain pointers with counted references; Close gives both back.
  m_connection->AddRef();
  m_statement->AddRef();
}

GXDSODBCCallableStmt::~GXDSODBCCallableStmt() { Close(); }

HRESULT GXDSODBCCallableStmt::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXCallableStmt || iid == IID_IGXPreparedQuery)
    found = static_cast<IGXCallableStmt*>(this);
  else if (iid == IID_IGXError)
    found = Error();
  if (!found) return GXE_CF_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

unsigned long GXDSODBCCallableStmt::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// Null once the statement is closed, which the other methods test before any ODBC call.
SQLHSTMT GXDSODBCCallableStmt::Handle() const { return m_statement ? m_statement->Handle() : SQL_NULL_HSTMT; }

// Unbinds the parameters and closes the cursor but keeps the statement prepared, so it can be
// executed again.
void GXDSODBCCallableStmt::Reset() {
  if (!m_connection || !Handle()) return;
  const odbc_vector_t* v = m_connection->Odbc();
  v->SQLFreeStmt(Handle(), SQL_RESET_PARAMS);
  v->SQLFreeStmt(Handle(), SQL_CLOSE);
}

// Gives the name under which the caller supplies and receives a parameter: the marker if it has
// one, else its position. With markers ":id" and "?", parameter 1 is ":id" and parameter 2 is "2".
std::string GXDSODBCCallableStmt::Key(unsigned long n) const {
  const std::string position = std::to_string(n);
  const char* marker = nullptr;
  if (m_names && GXGetValListString(m_names.get(), position.c_str(), &marker) == GX_OK && marker &&
      std::strcmp(marker, "?"))
    return marker;
  return position;
}

// The catalogue's first row on SQL Server is the procedure's return value.
SQLSMALLINT GXDSODBCCallableStmt::Direction(unsigned long n) const {
  // Parameter 1 reads entry 1 on SQL Server and entry 0 elsewhere. Positions past the array count
  // as input.
  const size_t k = m_connection->DbmsKind() == GX_DBMS_SQLSERVER ? n : n - 1;
  return k < m_directions.size() ? m_directions[k] : SQL_PARAM_INPUT;
}

HRESULT GXDSODBCCallableStmt::BindCSParams(IGXValList* values) {
  // No list means the bindings made earlier, for instance by SetParams, stay in force.
  if (!values) return GX_OK;
  if (!m_connection || !Handle()) return GXE_NOTAVAILABLE;
  // Must come before the clear below: the driver still holds addresses inside the old parameters.
  Reset();
  m_params.clear();
  // Sized once, before the loop. The driver keeps addresses of the elements, so the vector must
  // not grow while they are bound.
  m_params.resize(m_count);
  const odbc_vector_t* v = m_connection->Odbc();
  const int32_t driver = m_connection->Driver();
  const int32_t kind = m_connection->DbmsKind();
  for (unsigned long n = 1; n <= m_count; ++n) {
    std::string key = Key(n);
    tagGXVAL value{};
    // A caller may use either form: an unnamed second parameter is looked up as "2", then as ":2".
    // If both are absent the whole binding fails.
    if (values->GetValByRef(key.c_str(), &value) != GX_OK) {
      key = ":" + std::to_string(n);
      if (values->GetValByRef(key.c_str(), &value) != GX_OK) {
        DSODBCLogNonODBCError(m_module, driver, GXM_ODBC_NOVALUE, 2, Error(), GX_MSGARG_STRING, key.c_str(),
                              GX_MSGARG_END);
        return GXE_NOTAVAILABLE;
      }
    }
    const SQLSMALLINT direction = Direction(n);
    const bool output = direction == SQL_PARAM_INPUT_OUTPUT || direction == SQL_PARAM_OUTPUT;
    GXDSODBCParam& p = m_params[n - 1];
    if (SetParamVals(value, output, kind, &p) != GX_OK) {
      DSODBCLogNonODBCError(m_module, driver, 0x801B0057, 2, Error(), GX_MSGARG_STRING, "CallableStmt BindCSParams",
                            GX_MSGARG_STRING, "Parameter copying/typecheck failed", GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    }
    // An output needs room for its whole C type, whatever the input value took: at least 4 bytes
    // for a 32-bit integer.
    if (output && p.bufferLength < static_cast<SQLLEN>(GXDSODBCCTypeSize(p.cType)))
      p.bufferLength = static_cast<SQLLEN>(GXDSODBCCTypeSize(p.cType));
    const SQLSMALLINT catalogType = n - 1 < m_sqlTypes.size() ? m_sqlTypes[n - 1] : 0;
    SQLSMALLINT sqlType = catalogType;
    // The catalogue's type is used unless it is unknown or the database is SQL Server, where the
    // value's own type decides. Informix keeps a float a float, and DB2 replaces a catalogued
    // SMALLINT by the value's type.
    if (kind == GX_DBMS_SQLSERVER || catalogType == 0) sqlType = p.sqlType;
    else if (kind == GX_DBMS_INFORMIX && p.sqlType == SQL_FLOAT) sqlType = SQL_FLOAT;
    else if (kind == GX_DBMS_DB2 && catalogType == SQL_SMALLINT) sqlType = p.sqlType;
    if (sqlType == SQL_CHAR) {
      if (kind != GX_DBMS_DB2) p.bufferLength = std::max(p.bufferLength, p.indicator);
      else if (output) p.columnSize = static_cast<SQLULEN>(std::max<SQLLEN>(p.bufferLength - 1, 1));
      else if (p.indicator >= 0) p.columnSize = static_cast<SQLULEN>(std::max<SQLLEN>(p.indicator, 1));
    }
    // Many drivers reject a column size of zero for text, so at least 1 is declared; an output
    // declares its buffer length.
    if (p.columnSize == 0) p.columnSize = output ? static_cast<SQLULEN>(std::max<SQLLEN>(p.bufferLength, 1)) : 1;
    // The driver reads the data and the indicator at execution and writes outputs back to the same
    // places, so `p` must not move or be freed before the next Reset.
    const SQLRETURN rc = v->SQLBindParameter(Handle(), static_cast<SQLUSMALLINT>(n), direction, p.cType, sqlType,
                                             p.columnSize, p.decimalDigits, p.data.get(), p.bufferLength,
                                             &p.indicator);
    if (!GXOdbcOk(rc)) {
      DSODBCLogError(m_module, m_connection->Handle(), Handle(), driver,
                     "CallableStmt BindCSParams: SQLBindParameter call failed", Error());
      return GXE_NOTAVAILABLE;
    }
  }
  return GX_OK;
}

HRESULT GXDSODBCCallableStmt::SetParams(unsigned long, IGXValList* values) {
  const HRESULT hr = BindCSParams(values);
  // A failure midway leaves some parameters bound; they are dropped so that a later execution
  // cannot run with half of a set.
  if (hr != GX_OK) Reset();
  return hr;
}

// What Execute and ExecuteMultipleRS do before SQLExecute.
HRESULT GXDSODBCCallableStmt::Start(unsigned long flags, IGXTrans* trans, IGXValList* values,
                                    IGXValList* properties, const char* context) {
  if (!m_connection || !Handle()) return GXE_NOTAVAILABLE;
  const odbc_vector_t* v = m_connection->Odbc();
  const int32_t driver = m_connection->Driver();
  // A refusal of this option is logged, and the execution goes on.
  if (m_connection->DbmsKind() == GX_DBMS_SQLSERVER && !GXOdbcOk(v->SQLSetConnectOption(m_connection->Handle(), 1202, 0)))
    DSODBCLogError(m_module, m_connection->Handle(), SQL_NULL_HSTMT, driver, context, Error());
  m_rows = GXDSODBCParseProps(properties);
  // The flag can only turn buffering on; without it the property's choice stands.
  if (flags & GX_DA_BUFFER_ROWS) m_rows.buffering = true;
  // Cleared early, so that a failed start does not leave results of the previous execution on
  // offer.
  m_first = m_pending = false;
  if (m_module->RegisterTrans(driver, trans, m_connection) != GX_OK) {
    DSODBCLogNonODBCError(m_module, driver, 0x801B0020, 2, Error(), GX_MSGARG_STRING, context, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  if (HRESULT hr = BindCSParams(values); hr != GX_OK) {
    Reset();
    return hr;
  }
  if (m_module->Config(driver).sqlDebugMsgs)
    DSODBCLogNonODBCError(m_module, driver, 0x801B0057, 1, nullptr, GX_MSGARG_STRING, context, GX_MSGARG_STRING,
                          m_sql.c_str(), GX_MSGARG_END);
  const SQLRETURN rc = v->SQLExecute(Handle());
  if (!GXOdbcOk(rc)) {
    DSODBCLogError(m_module, m_connection->Handle(), Handle(), driver, context, Error());
    Reset();
    return GXE_NOTAVAILABLE;
  }
  // Counted only after a successful execution; the administration object reports this number as
  // statistic 20.
  m_module->Stats().preparedExecutions++;
  return GX_OK;
}

HRESULT GXDSODBCCallableStmt::Execute(unsigned long flags, IGXValList* values, IGXTrans* trans,
                                      IGXValList* properties, IGXResultSet** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  // Drops the error of an earlier call, so that whatever is read afterwards belongs to this one.
  Error()->Set("", "");
  if (HRESULT hr = Start(flags, trans, values, properties, "CallableStmt Execute"); hr != GX_OK) return hr;
  const odbc_vector_t* v = m_connection->Odbc();
  // On DB2 a text output is terminated at its reported length: length 5 in a 20-byte buffer sets
  // byte 5 to zero. A text that fills the buffer has no room for a terminator and is left alone.
  if (m_connection->DbmsKind() == GX_DBMS_DB2)
    for (unsigned long n = 1; n <= m_count; ++n) {
      GXDSODBCParam& p = m_params[n - 1];
      const SQLSMALLINT d = Direction(n);
      if ((d == SQL_PARAM_OUTPUT || d == SQL_PARAM_INPUT_OUTPUT) && p.cType == SQL_C_CHAR && p.indicator >= 0 &&
          p.indicator < p.bufferLength)
        p.data[static_cast<size_t>(p.indicator)] = 0;
    }
  // The caller's property list doubles as an output here. If the count cannot be read, the entry
  // is simply not set.
  if (properties) {
    SQLLEN count = 0;
    if (v->SQLRowCount(Handle(), &count) == SQL_SUCCESS)
      GXSetValListInt(properties, "UPDATE_COUNT", static_cast<int32_t>(count));
  }
  SQLSMALLINT columns = 0;
  // A call that yields no columns is a success with a null result set.
  if (!GXOdbcOk(v->SQLNumResultCols(Handle(), &columns)) || columns <= 0) return GX_OK;
  GXPtr<GXDSODBCResultSet> rs = GXPtr<GXDSODBCResultSet>::Adopt(
      new (std::nothrow) GXDSODBCResultSet(m_connection, m_module, m_statement, m_rows, false));
  // The first row is fetched here, so the caller receives a result set already standing on it. An
  // empty result is still handed out.
  const HRESULT hr = rs ? rs->FetchNext() : GXE_OUTOFMEMORY;
  if (hr != GX_OK && hr != GX_DA_NOMOREROWS) {
    Reset();
    return GXE_NOTAVAILABLE;
  }
  *out = rs.detach();
  return GX_OK;
}

HRESULT GXDSODBCCallableStmt::ExecuteMultipleRS(unsigned long flags, IGXValList* values, IGXTrans* trans,
                                                IGXValList* properties) {
  if (HRESULT hr = Start(flags, trans, values, properties, "CallableStmt ExecuteMultipleRS"); hr != GX_OK) return hr;
  // After SQLExecute the first result is already current. `m_first` makes GetMoreResults look at
  // it instead of moving past it.
  m_first = m_pending = true;
  return GX_OK;
}

HRESULT GXDSODBCCallableStmt::GetMoreResults(char* out) {
  if (!out) return GXE_CF_POINTER;
  if (!m_connection || !Handle()) return GXE_NOTAVAILABLE;
  const odbc_vector_t* v = m_connection->Odbc();
  const int32_t driver = m_connection->Driver();
  if (m_first) {
    m_first = false;
  } else {
    // Moving on closes the current result, so its rows must be read before this is called again.
    const SQLRETURN rc = v->SQLMoreResults(Handle());
    if (rc == SQL_NO_DATA) {
      *out = 0;
      m_pending = false;
      return GX_OK;
    }
    if (rc != SQL_SUCCESS) {
      DSODBCLogError(m_module, m_connection->Handle(), Handle(), driver, "SQLMoreResults", Error());
      Reset();
      m_pending = false;
      return GXE_NOTAVAILABLE;
    }
  }
  if (!GXOdbcOk(v->SQLNumResultCols(Handle(), &m_columns))) {
    DSODBCLogError(m_module, m_connection->Handle(), Handle(), driver, "SQLNumResultCols", Error());
    return GX_OK;
  }
  if (m_columns == 0) {
    *out = 0;
    m_pending = false;
  } else if (m_columns > 0) {
    *out = 1;
  }
  return GX_OK;
}

HRESULT GXDSODBCCallableStmt::GetResultSet(IGXResultSet** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  // Lets a caller go from ExecuteMultipleRS straight to the first result set without calling
  // GetMoreResults.
  if (m_first) {
    char has = 0;
    if (HRESULT hr = GetMoreResults(&has); hr != GX_OK) {
      Reset();
      return hr;
    }
  }
  // Without a current result that has columns, the answer is a null result set and GX_OK.
  if (!m_pending || m_columns <= 0) return GX_OK;
  GXPtr<GXDSODBCResultSet> rs = GXPtr<GXDSODBCResultSet>::Adopt(
      new (std::nothrow) GXDSODBCResultSet(m_connection, m_module, m_statement, m_rows, true));
  const HRESULT hr = rs ? rs->FetchNext() : GXE_OUTOFMEMORY;
  if (hr != GX_OK && hr != GX_DA_NOMOREROWS) {
    Reset();
    return GXE_NOTAVAILABLE;
  }
  *out = rs.detach();
  return GX_OK;
}

HRESULT GXDSODBCCallableStmt::GetRowCount(long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = -1;
  if (!m_pending || m_columns > 0 || !m_connection) return GX_OK;
  SQLLEN count = -1;
  if (!GXOdbcOk(m_connection->Odbc()->SQLRowCount(Handle(), &count))) {
    DSODBCLogError(m_module, m_connection->Handle(), Handle(), m_connection->Driver(), "SQLRowCount", Error());
    Reset();
    return GXE_NOTAVAILABLE;
  }
  *out = static_cast<long>(count);
  return GX_OK;
}

HRESULT GXDSODBCCallableStmt::GetParams(unsigned long, IGXValList** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_NOTAVAILABLE;
  // Output values arrive once every result is read.
  for (size_t guard = 0; m_pending && guard < 100000; ++guard) {
    char has = 0;
    if (HRESULT hr = GetMoreResults(&has); hr != GX_OK) return hr;
  }
  // Before any binding `m_params` is empty, so the caller gets an empty list rather than an error.
  for (unsigned long n = 1; n <= m_params.size(); ++n) {
    const std::string key = Key(n);
    if (key[0] == '&') continue;  // input only
    if (GetParamVals(m_params[n - 1], list.get(), key.c_str()) != GX_OK) {
      DSODBCLogNonODBCError(m_module, m_connection ? m_connection->Driver() : 0, 0x801B0057, 2, Error(),
                            GX_MSGARG_STRING, "CallableStmt GetParams", GX_MSGARG_STRING,
                            "parameter copying/typecheck failed", GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    }
  }
  *out = list.detach();
  return GX_OK;
}

HRESULT GXDSODBCCallableStmt::Close() {
  if (m_statement) {
    // Reset needs the connection's entry points, so it runs before either reference is given up.
    Reset();
    // The statement goes before the connection its handle was allocated on. Each pointer is nulled
    // before its Release, so a second Close, or the destructor after one, finds nothing left to
    // do.
    std::exchange(m_statement, nullptr)->Release();
  }
  if (m_connection) std::exchange(m_connection, nullptr)->Release();
  return GX_OK;
}
