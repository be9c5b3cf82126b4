#include "syb_statement.h"

#include "gx/object.h"
#include "syb_conn.h"
#include "syb_module.h"
#include "syb_result_set.h"

using gxsyb::GXCda;

namespace {

constexpr HRESULT GXE_SYB_FAILED = 0x8024000D;
constexpr HRESULT GXE_SYB_REFUSED = 0x80240011;

// The format of one parameter value: no name, its type and length.
CS_DATAFMT ParamFormat(const GXSYBParam& p, CS_INT status) {
  CS_DATAFMT format{};
  format.datatype = p.datatype;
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
}

GXDSSYBPreparedQuery::~GXDSSYBPreparedQuery() {
  // The statement goes from the server with its object, not with the
  // connection.
  if (m_cda && m_cda->Valid()) {
    ct_cancel(nullptr, m_cda->Command(), CS_CANCEL_ALL);
    m_cda->SetState(GXCda::kFinished);
    m_cda->cleanupStmt(m_id.c_str());
  }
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
  if (!values) return GX_OK;
  const unsigned long n = m_markers ? m_markers->GetCount() : 0;
  for (unsigned long p = 1; p <= n; ++p) {
    tagGXVAL value{};
    if (GXSYBFindParam(m_module, m_markers.get(), values, p, &value) != GX_OK) return GXE_SYB_FAILED;
    GXSYBParam param;
    const HRESULT converted = SetParamVals(&value, &param);
    GXVALClear(&value);
    if (converted != GX_OK) return GXE_SYB_FAILED;
    CS_DATAFMT format = ParamFormat(param, CS_INPUTVALUE);
    CS_SMALLINT indicator = param.indicator;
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
  if (flags & GX_DA_BUFFER_ROWS) rows.buffering = true;
  if (m_connection->RegisterTrans(trans, "PreparedQuery") != GX_OK) return GXE_SYB_REFUSED;
  m_supplied = 0;
  if (m_cda->prepareExec(m_id.c_str()) != GX_OK) return End(GXE_SYB_FAILED);
  if (HRESULT hr = SetParams(flags, values); hr != GX_OK) return End(hr);
  if (m_markers && m_markers->GetCount() > m_supplied) {
    m_module->Log(GXM_SYB_PARAM_NONE, 2);
    return End(GXE_SYB_FAILED);
  }
  if (m_cda->execute() != GX_OK) {
    Error()->CopyFrom(m_connection->Error());
    return End(GXE_SYB_FAILED);
  }
  if (properties && m_cda->rowCount() >= 0) GXSetValListInt(properties, "UPDATE_COUNT", m_cda->rowCount());
  auto rs = GXPtr<GXDSSYBResultSet>::Adopt(new (std::nothrow)
                                               GXDSSYBResultSet(m_connection, m_module, m_cda.get(), rows, false, false));
  if (!rs) return End(GXE_OUTOFMEMORY);
  m_module->Stats().preparedExecutions++;
  const HRESULT hr = rs->FetchNext();
  if (hr != GX_OK && hr != GX_DA_NOMOREROWS) {
    Error()->CopyFrom(rs->Error());
    rs.reset();
    return End(GXE_SYB_FAILED);
  }
  *out = rs.detach();
  return GX_OK;
}
