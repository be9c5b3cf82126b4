// GXORCL2PreparedStatement: binding, executions, batches, long pieces.
#include "orcl2_prepared.h"

#include <cstdint>

#include "gx/value.h"
#include "orcl2_error.h"
#include "orcl2_result_set.h"
#include "orcl2_statement.h"
#include "orcl_values.h"

namespace {
constexpr int32_t kNeedPiece = 3129;
}  // namespace

namespace orcl2 {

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
      if (value->cType == 0) value->cType = 5;  // a null text until its type is known
      return GX_OK;
    case GX_BOUND_SHORT:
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
      value->cType = 23;
      value->sqlType = 23;
      value->scale = 0;
      return GX_OK;
    case GX_ORCL2_BINARY_STREAM: return GX_OK;
    case GX_BOUND_DATE:
    case GX_BOUND_TIMESTAMP:
    case GX_BOUND_TIME: return set(12, 12, GX_BOUND_ORACLE_DATE, 0);
    case GX_ORCL2_ASCII_STREAM: value->cType = 8; return GX_OK;
    default: return 0x80240011;
  }
}

}  // namespace orcl2

GXORCL2PreparedStatement::GXORCL2PreparedStatement(GXORCL2Connection* connection, GXCda* cda, const std::string& sql,
                                                   IGXValList* params, int type, int concurrency)
    : m_conn(GXPtr<GXORCL2Connection>::Share(connection)),
      m_module(GXPtr<GXORCL2Module>::Share(connection->Module())),
      m_cda(GXPtr<GXCda>::Share(cda)),
      m_params(GXPtr<IGXValList>::Share(params)),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_sql(sql),
      m_set(type, concurrency) {
  const unsigned long count = params ? params->GetCount() : 0;
  m_bound = std::make_unique<GXBoundArray>(count, m_error.get(), 0, 2);
  m_bindings.resize(count + 1);
}

GXORCL2PreparedStatement::~GXORCL2PreparedStatement() { Close(); }

unsigned long GXORCL2PreparedStatement::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXORCL2PreparedStatement::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXDBStatement || iid == IID_IGXDBPreparedStatement)
    found = this;
  else if ((iid == IID_IGXDBError || iid == IID_IGXError) && m_error) found = m_error.get();
  if (!found) return GXE_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::OracleFailed(const char* label) {
  DSORCL2LogError(m_module.get(), m_conn->Lda(), m_conn->Hda(), Cursor(), label, m_error.get());
  return GXE_NOTAVAILABLE;
}

HRESULT GXORCL2PreparedStatement::Refuse(uint32_t id, HRESULT result) {
  m_module->LogNonDBError(m_error.get(), id, GX_ORCL2_ERROR, GX_MSGARG_END);
  return result;
}

void GXORCL2PreparedStatement::CancelWork() {
  if (cda_def* cursor = Cursor()) ocan(cursor);
}

HRESULT GXORCL2PreparedStatement::Bind() {
  cda_def* cursor = Cursor();
  for (unsigned long n = 1; n < m_bindings.size(); ++n) {
    GXBoundVal* value = m_bound->GetVal(n);
    if (orcl2::SetParamVals(value) != GX_OK) return Refuse(GXM_ORCL2_BADPARAMTYPE, GXE_NOTAVAILABLE);
    Bound& was = m_bindings[n];
    const bool piecewise = value->cType == 8 || value->cType == 24;
    // The columns may have moved (a longer batch, another value type): a
    // binding over the old ones would read freed memory.
    const Bound now{true,
                    value->valueType,
                    value->cType,
                    value->dataLength,
                    value->values.data(),
                    value->indicators.data(),
                    value->lengths.data()};
    if (was.done && was.valueType == now.valueType && was.cType == now.cType && was.dataLength == now.dataLength &&
        (piecewise || (was.values == now.values && was.indicators == now.indicators && was.lengths == now.lengths)))
      continue;
    const std::string name = ":" + std::to_string(n);
    if (piecewise) {
      if (obindps(cursor, 0, name.c_str(), -1, reinterpret_cast<void*>(static_cast<uintptr_t>(n)),
                  static_cast<int32_t>(value->dataLength), value->cType, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0,
                  0, nullptr, nullptr, 0, 0) != 0)
        return OracleFailed("DAEExecute obindps()");
    } else {
      // An unset parameter binds a null.
      static int16_t nullIndicator = -1;
      void* values = value->values.empty() ? nullptr : value->values.data();
      auto* indicators = value->indicators.empty() ? &nullIndicator
                                                   : reinterpret_cast<int16_t*>(value->indicators.data());
      auto* lengths = value->lengths.empty() ? nullptr : reinterpret_cast<uint16_t*>(value->lengths.data());
      if (obndra(cursor, name.c_str(), -1, values, static_cast<int32_t>(value->dataLength), value->cType,
                 value->scale, indicators, lengths, nullptr, 0, nullptr, nullptr, -1, -1) != 0)
        return OracleFailed("DAEExecute obndra()");
    }
    was = now;
  }
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::DAEExecute(IGXDBResultSet** out) {
  if (out) *out = nullptr;
  cda_def* cursor = Cursor();
  if (m_closed || !cursor) return GXE_NOTAVAILABLE;
  ocan(cursor);  // ends the rows of the previous query
  if (HRESULT hr = Bind(); hr != GX_OK) {
    for (Bound& b : m_bindings) b.done = false;
    CancelWork();
    return hr;
  }
  m_module->TraceSql("GXORCL2PreparedStatement::DAEExecute", m_sql.c_str());
  const int32_t iterations = m_bound->BatchUsed() ? static_cast<int32_t>(m_bound->BatchRows()) : 1;
  if (oexn(cursor, iterations, 0) != 0) {
    if (cursor->rc == kNeedPiece) {
      m_updateCount = cursor->rows_processed;
      m_piecePending = true;
      m_pieceType = GXOCI_FIRST_PIECE;
      return GX_OK;
    }
    OracleFailed("GXORCL2PreparedStatement::DAEExecute()");
    CancelWork();
    return GXE_NOTAVAILABLE;
  }
  m_updateCount = cursor->rows_processed;
  if (out)
    *out = new (std::nothrow) GXORCL2ResultSet(m_conn.get(), this, m_cda.get(), m_tableName, "");
  else
    ocan(cursor);
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::GetBlobColumn(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = 0;
  if (!m_piecePending) return GX_OK;
  void* context = nullptr;
  uint32_t iteration = 0, index = 0;
  if (ogetpi(Cursor(), &m_pieceType, &context, &iteration, &index) != 0)
    return OracleFailed("getBlobColumn ogetpi()");
  *out = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(context));
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::UpdateBlobPiece(const unsigned char* bytes, int length) {
  cda_def* cursor = Cursor();
  if (!m_piecePending || !cursor) return GXE_NOTAVAILABLE;
  uint8_t piece = m_pieceType;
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

HRESULT GXORCL2PreparedStatement::ExecuteQuery(const char*, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  m_tableName = m_set.concurrency == GX_JDBC_CONCUR_UPDATABLE ? orcl2::GetOrclTableName(m_sql) : "";
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = DAEExecute(&rs);
  m_tableName.clear();
  if (hr != GX_OK || !rs) return GXE_NOTAVAILABLE;
  *out = rs;
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::ExecuteUpdate(const char*, unsigned long* rowCount) {
  if (!rowCount) return GXE_POINTER;
  *rowCount = 0;
  if (DAEExecute(nullptr) != GX_OK) return GXE_NOTAVAILABLE;
  *rowCount = m_updateCount;
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::Execute(const char* sql, char* hasResultSet) {
  if (!hasResultSet) return GXE_POINTER;
  *hasResultSet = 0;
  m_tableName = m_set.concurrency == GX_JDBC_CONCUR_UPDATABLE && sql ? orcl2::GetOrclTableName(sql) : "";
  // Only a query gives rows: anything else would answer an empty result set.
  const bool query = Cursor() && Cursor()->sql_kind == GXOCI_SQL_SELECT;
  IGXDBResultSet* rs = nullptr;
  const HRESULT hr = DAEExecute(query ? &rs : nullptr);
  m_tableName.clear();
  if (hr != GX_OK) return GXE_NOTAVAILABLE;
  m_resultSet = GXPtr<IGXDBResultSet>::Adopt(rs);
  *hasResultSet = rs ? 1 : 0;
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::GetResultSet(IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = m_resultSet.get();
  if (*out) (*out)->AddRef();
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::GetUpdateCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_updateCount;
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::Close() {
  if (m_closed) return GX_OK;
  m_closed = true;
  m_resultSet.reset();
  m_params.reset();
  if (m_cda) m_cda->Close();
  m_cda.reset();
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::SetCursorName(const char* name) {
  m_cursorName = name ? name : "";
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::AddBatch(const char*) { return m_bound->AddBatch(); }
HRESULT GXORCL2PreparedStatement::ClearBatch() { return m_bound->ClearBatch(); }

HRESULT GXORCL2PreparedStatement::ExecuteBatch(IGXValList** results) {
  if (results) *results = nullptr;
  if (!m_bound->BatchUsed()) return Refuse(GXM_ORCL2_NOBATCH, GX_OK);
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_NOTAVAILABLE;
  unsigned long rows = 0;
  if (HRESULT hr = ExecuteUpdate(nullptr, &rows); hr != GX_OK) return hr;
  for (uint32_t i = 0; i < m_bound->BatchRows(); ++i)
    GXSetValListInt(list.get(), std::to_string(i).c_str(), i == 0 ? static_cast<int32_t>(rows) : 0);
  if (results) *results = list.detach();
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::SetStream(unsigned long parameter, unsigned long length, uint32_t valueType,
                                            int32_t cType) {
  GXBoundVal* value = m_bound->GetVal(parameter);
  if (!value) return GXE_NOTAVAILABLE;
  value->valueType = valueType;
  value->cType = cType;
  value->dataLength = static_cast<uint32_t>(length);
  return GX_OK;
}

HRESULT GXORCL2PreparedStatement::SetAsciiStream(unsigned long p, unsigned long length) {
  return SetStream(p, length, GX_ORCL2_ASCII_STREAM, 8);
}
HRESULT GXORCL2PreparedStatement::SetBinaryStream(unsigned long p, unsigned long length) {
  return SetStream(p, length, GX_ORCL2_BINARY_STREAM, 24);
}

HRESULT GXORCL2PreparedStatement::SetNull(unsigned long p, unsigned long t) { return m_bound->SetNull(p, t); }
HRESULT GXORCL2PreparedStatement::SetBoolean(unsigned long p, char v) { return m_bound->SetBoolean(p, v, 0); }
HRESULT GXORCL2PreparedStatement::SetByte(unsigned long p, unsigned char v) { return m_bound->SetByte(p, v, 0); }
HRESULT GXORCL2PreparedStatement::SetShort(unsigned long p, unsigned short v) { return m_bound->SetShort(p, v, 0); }
HRESULT GXORCL2PreparedStatement::SetInt(unsigned long p, unsigned long v) { return m_bound->SetInt(p, v, 0); }
HRESULT GXORCL2PreparedStatement::SetLong(unsigned long p, long v) { return m_bound->SetLong(p, v, 0); }
HRESULT GXORCL2PreparedStatement::SetFloat(unsigned long p, float v) { return m_bound->SetFloat(p, v, 0); }
HRESULT GXORCL2PreparedStatement::SetDouble(unsigned long p, double v) { return m_bound->SetDouble(p, v, 0); }
HRESULT GXORCL2PreparedStatement::SetString(unsigned long p, const char* v) { return m_bound->SetString(p, v, 0); }
HRESULT GXORCL2PreparedStatement::SetBytes(unsigned long p, const unsigned char* b, unsigned long n) {
  return m_bound->SetBytes(p, b, n, 0);
}
HRESULT GXORCL2PreparedStatement::SetDate(unsigned long p, tagGXDate* v) {
  return m_bound->SetDate(p, v, 0, GX_BOUND_FORMAT_ORACLE);
}
HRESULT GXORCL2PreparedStatement::SetTime(unsigned long p, tagGXTime* v) {
  return m_bound->SetTime(p, v, 0, GX_BOUND_FORMAT_ORACLE);
}
HRESULT GXORCL2PreparedStatement::SetTimestamp(unsigned long p, tagGXTimestamp* v) {
  return m_bound->SetTimestamp(p, v, 0, GX_BOUND_FORMAT_ORACLE);
}
HRESULT GXORCL2PreparedStatement::ClearParameters() { return m_bound->ClearParameters(); }

GX_ORCL2_SETTINGS_IMPL(GXORCL2PreparedStatement)
