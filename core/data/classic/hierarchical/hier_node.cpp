#include "hier_node.h"

#include "datap_module.h"
#include "gx/value.h"
#include "hier_element.h"

namespace {

std::string Prefix(const std::string& name) { return name.empty() ? std::string() : name + "."; }

std::string BufferText(IGXBuffer* buffer) {
  if (!buffer || buffer->GetSize() == 0) return {};
  const char* text = reinterpret_cast<const char*>(buffer->GetAddress());
  return std::string(text, strnlen(text, buffer->GetSize()));
}

// Whether the parent's column of that name holds numbers.
bool IsNumberColumn(IGXResultSet* rs, const std::string& name) {
  GXPtr<IGXColumn> column;
  unsigned long type = GXDT_NONE;
  if (rs->GetColumn(name.c_str(), column.put()) != GX_OK || !column || column->GetType(&type) != GX_OK)
    return false;
  return type == GXDT_INT || type == GXDT_DOUBLE;
}

}  // namespace

GXHierQueryRS::GXHierQueryRS(GXDataPModule* module, std::string name, std::string join, GXPtr<IGXQuery> query,
                             IGXDataConn* conn, const GXHierQueryRS* parent, IGXValList* values)
    : m_module(GXPtr<GXDataPModule>::Share(module)),
      m_name(std::move(name)),
      m_query(std::move(query)),
      m_conn(GXPtr<IGXDataConn>::Share(conn)),
      m_values(GXPtr<IGXValList>::Share(values)) {
  if (!m_query) return;  // the root
  GXPtr<IGXBuffer> own;
  if (m_query->GetJoin(own.put()) == GX_OK) m_ownJoin = BufferText(own.get());
  if (join.empty()) return;
  const std::string parentName = parent ? parent->Name() : std::string();
  if (m_name.size() > GX_HIER_PREFIX_MAX || parentName.size() > GX_HIER_PREFIX_MAX) {
    m_joinable = false;
    return;
  }
  m_template = GXJoinCopyRem(join, Prefix(m_name), Prefix(parentName));
  std::optional<std::vector<GXJoinParam>> params = GXJoinParams(m_template);
  if (params)
    m_params = std::move(*params);
  else
    m_joinable = false;
}

unsigned long GXHierQueryRS::Release() {
  const unsigned long count = m_ref.DecrRefCount();
  if (count == 0) delete this;
  return count;
}

void GXHierQueryRS::AddChild(GXHierQueryRS* child) {
  if (!child) return;
  std::lock_guard<std::mutex> hold(m_mutex);
  m_children.insert(m_children.begin(), GXPtr<GXHierQueryRS>::Share(child));
}

std::vector<GXPtr<GXHierQueryRS>> GXHierQueryRS::Children() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_children;
}

void GXHierQueryRS::EnumerateTree(std::vector<GXPtr<GXHierQueryRS>>& list) {
  list.push_back(GXPtr<GXHierQueryRS>::Share(this));
  for (const GXPtr<GXHierQueryRS>& child : Children()) child->EnumerateTree(list);
}

HRESULT GXHierQueryRS::ReserveConnections() {
  if (m_conn) {
    const HRESULT hr = m_conn->ReserveResource(8, nullptr);
    if (hr != GX_OK) return hr;
  }
  for (const GXPtr<GXHierQueryRS>& child : Children()) {
    const HRESULT hr = child->ReserveConnections();
    if (hr != GX_OK) {
      if (m_conn) m_conn->FreeResource(0, nullptr);
      return hr;
    }
  }
  return GX_OK;
}

void GXHierQueryRS::FreeConnections() {
  if (m_conn) m_conn->FreeResource(0, nullptr);
  for (const GXPtr<GXHierQueryRS>& child : Children()) child->FreeConnections();
}

HRESULT GXHierQueryRS::JoinClause(IGXResultSet* parentRS, std::string& out) const {
  out = m_ownJoin;
  HRESULT hr = GX_OK;
  if (parentRS && !m_template.empty()) {
    if (!m_joinable) hr = GXE_CF_FAIL;
    GXPtr<IGXEvalMgr> evaluator = m_params.empty() ? GXPtr<IGXEvalMgr>() : m_module->EvalMgr();
    if (hr == GX_OK && !m_params.empty() && !evaluator) hr = GXE_CF_FAIL;
    auto results = GXPtr<IGXValList>::Adopt(hr == GX_OK && evaluator ? GXCreateValList() : nullptr);
    if (evaluator && !results) hr = GXE_OUTOFMEMORY;
    if (hr == GX_OK && !out.empty()) out += " AND ";
    size_t done = 0;
    for (const GXJoinParam& param : m_params) {
      if (hr != GX_OK) break;
      out.append(m_template, done, param.offset - done);
      const std::string name = m_template.substr(param.offset + 1, param.length - 1);
      hr = evaluator->Eval(name.c_str(), 0, 0, GXVT_STR, parentRS, results.get(), nullptr, 0, 0, 0, 0);
      tagGXVAL value{};
      if (hr == GX_OK && results->GetVal(GX_EVAL_RESULT_KEY, &value) != GX_OK) hr = GXE_CF_FAIL;
      results->RemoveVal(GX_EVAL_RESULT_KEY);
      const bool isText = (value.vt & GXVT_TYPEMASK) == GXVT_STR && value.pstrVal;
      if (hr == GX_OK && (!isText || !GXAppendJoinValue(out, value.pstrVal, IsNumberColumn(parentRS, name),
                                                        GXJoinQuoteAround(m_template, param))))
        hr = GXE_CF_FAIL;
      GXVALClear(&value);
      done = param.offset + param.length;
    }
    if (hr == GX_OK) out.append(m_template, done, std::string::npos);
  }
  if (hr == GX_OK && out.size() > GX_HIER_JOIN_MAX) hr = GXE_CF_FAIL;
  if (hr != GX_OK) out.clear();
  return hr;
}

HRESULT GXHierQueryRS::JoinExecute(IGXResultSet* parentRS, IGXResultSet** out) const {
  if (!out) {
    m_module->Log(GXM_DP_NOOUT, "JoinExecute");
    return GXE_CF_POINTER;
  }
  *out = nullptr;
  if (!m_conn) {
    m_module->Log(GXM_DP_NOCONN, "JoinExecute");
    return GXE_CF_FAIL;
  }
  if (!m_query) {
    m_module->Log(GXM_DP_NOQUERY, "JoinExecute");
    return GXE_CF_FAIL;
  }
  std::string clause;
  HRESULT hr = JoinClause(parentRS, clause);
  if (hr != GX_OK) return hr;
  GXPtr<IGXQuery> copy = GXHierQueryCopy(m_query.get());
  if (!copy) return GX_OK;
  hr = copy->SetJoin(clause.c_str());
  if (hr == GX_OK) hr = m_conn->ExecuteQuery(GX_DA_UNSHARED_CONN, copy.get(), nullptr, m_values.get(), out);
  return hr;
}

HRESULT GXHierQueryRS::Resolve(const GXHierQueryRS* parent) {
  m_empty = true;
  m_rs.reset();
  HRESULT hr = GX_OK;
  if (parent && !parent->Empty()) {
    GXPtr<IGXResultSet> parentRS = parent->GetResultSet();
    GXPtr<IGXResultSet> rs;
    hr = JoinExecute(parentRS.get(), rs.put());
    unsigned long row = 0;
    if (rs && rs->GetRowNumber(&row) == GX_OK && row > 0) {
      m_empty = false;
      m_rs = std::move(rs);
    }
  }
  ResolveChildren();
  return hr;
}

HRESULT GXHierQueryRS::ResolveChildren() {
  for (const GXPtr<GXHierQueryRS>& child : Children()) child->Resolve(this);
  return GX_OK;
}
