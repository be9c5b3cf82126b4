/*
 * Navigates a copied tree of query nodes by node name. Init has to run first: it copies the tree,
 * indexes the nodes by name and runs the first queries. After that a move goes through Move, which
 * repositions one node and resolves its children again, while the value and column getters go
 * through NodeRS to the node's result set and read its current row. TemplateData holds no data of
 * its own and forwards to the same methods, sharing the owner's reference count.
 */
#include "hier_result_set.h"

#include <cstring>
#include <new>

#include "datap_module.h"
#include "gx/object.h"
#include "gx/value.h"
#include "hier_element.h"

GXPtr<GXHierResultSet> GXHierResultSet::Make(GXDataPModule* module, IGXValList* values) {
  return GXPtr<GXHierResultSet>::Adopt(new (std::nothrow) GXHierResultSet(module, values));
}

GXHierResultSet::GXHierResultSet(GXDataPModule* module, IGXValList* values)
    : m_module(GXPtr<GXDataPModule>::Share(module)), m_values(GXPtr<IGXValList>::Share(values)) {}

GXHierResultSet::~GXHierResultSet() {
  // Cut off first, so that a call on the template-data face while the nodes go away finds no owner
  // and fails instead of reaching a half-destroyed object.
  m_td.Detach();
  // The map holds plain pointers into the nodes, and m_nodes holds a reference to each node, the
  // root included. Both must go before the root is released, or its count could not reach zero
  // here.
  m_byName.clear();
  m_nodes.clear();
  if (m_root && m_root->Release() != 0) m_module->Log(GXM_DP_ROOTHELD);
  // The reference was given back by hand above to see the count; without detach the smart pointer
  // would release it a second time.
  m_root.detach();
}

HRESULT GXHierResultSet::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXHierResultSet, this},
                       {&IID_IGXTemplateData, &m_td}},
                      GX_CFDLL_CODES);
}

unsigned long GXHierResultSet::Release() {
  const unsigned long count = m_ref.DecrRefCount();
  if (count == 0) delete this;
  return count;
}

bool GXHierResultSet::Init(const GXHierQueryEl* root) {
  if (m_root || !root) return false;
  m_root = root->CopyDeep(nullptr, m_values.get());
  if (!m_root) return false;
  m_root->EnumerateTree(m_nodes);
  // The plain pointers stay valid because m_nodes keeps a reference to each node until the
  // destructor. Should a name occur twice, emplace keeps the first node.
  for (const GXPtr<GXHierQueryRS>& node : m_nodes) m_byName.emplace(node->Name(), node.get());
  // Reserving is optional: when it fails, the node has already freed what it took, so the queries
  // run without it and FreeConnections is skipped.
  const bool reserved = m_root->ReserveConnections() == GX_OK;
  m_root->ResolveChildren();
  if (reserved) m_root->FreeConnections();
  return true;
}

GXPtr<GXHierQueryRS> GXHierResultSet::GetNode(const char* name) const {
  if (!name) return {};
  std::lock_guard<std::mutex> hold(m_mutex);
  auto it = m_byName.find(name);
  // The caller gets its own reference, taken under the lock, and can use the node after the lock
  // is gone.
  return it == m_byName.end() ? GXPtr<GXHierQueryRS>() : GXPtr<GXHierQueryRS>::Share(it->second);
}

HRESULT GXHierResultSet::NodeRS(const char* node, const char* operation, GXPtr<IGXResultSet>* rs) {
  if (!node) {
    m_module->Log(GXM_DP_NONODENAME, operation);
    return GXE_CF_POINTER;
  }
  GXPtr<GXHierQueryRS> found = GetNode(node);
  // An unknown node and a node without a result set both leave *rs empty and fail alike, so
  // callers must pass an empty pointer. The node's empty flag is not looked at here.
  if (found) *rs = found->GetResultSet();
  return *rs ? GX_OK : GXE_CF_FAIL;
}

// The node is emptied first; only a move that reaches a row makes it
// current again. Its children follow the new row, or become empty.
HRESULT GXHierResultSet::Move(const char* node, const char* operation, bool next, unsigned long row) {
  if (!node) {
    m_module->Log(GXM_DP_NONODENAME, operation);
    return GXE_CF_POINTER;
  }
  GXPtr<GXHierQueryRS> found = GetNode(node);
  if (!found) return GXE_CF_FAIL;
  found->SetEmpty(true);
  GXPtr<IGXResultSet> rs = found->GetResultSet();
  HRESULT hr = GXE_CF_FAIL;
  if (rs) {
    hr = next ? rs->FetchNext() : rs->MoveTo(row);
    // 36 counts as having reached a row only for FetchNext, and the caller still gets it as the
    // return value. After MoveTo nothing but GX_OK does.
    if (hr == GX_OK || (next && hr == 36)) found->SetEmpty(false);
  }
  // Runs after a failed move too, so that the children do not keep rows belonging to the parent's
  // previous row. Its own result is not reported; the caller sees only that of the move.
  found->ResolveChildren();
  return hr;
}

HRESULT GXHierResultSet::MoveNext(const char* node) { return Move(node, "MoveNext", true, 0); }

HRESULT GXHierResultSet::MoveTo(const char* node, unsigned long row) { return Move(node, "MoveTo", false, row); }

HRESULT GXHierResultSet::GetRowNumber(const char* node, unsigned long* out) {
  GXPtr<IGXResultSet> rs;
  if (HRESULT hr = NodeRS(node, "GetRowNumber", &rs); hr != GX_OK) return hr;
  if (!out) {
    m_module->Log(GXM_DP_ROWNOOUT);
    return GXE_CF_POINTER;
  }
  *out = 0;
  return rs->GetRowNumber(out);
}

HRESULT GXHierResultSet::Count(const char* node, unsigned long* out) {
  GXPtr<IGXResultSet> rs;
  if (HRESULT hr = NodeRS(node, "Count", &rs); hr != GX_OK) return hr;
  if (!out) {
    m_module->Log(GXM_DP_COUNTNOOUT);
    return GXE_CF_POINTER;
  }
  *out = 0;
  return rs->RowCount(out);
}

HRESULT GXHierResultSet::GetValue(const char* node, const char* column, char* out, unsigned long size) {
  GXPtr<IGXResultSet> rs;
  if (HRESULT hr = NodeRS(node, "GetValue", &rs); hr != GX_OK) return hr;
  return rs->GetValue(column, out, size);
}

HRESULT GXHierResultSet::GetValueBuff(const char* node, const char* column, IGXBuffer** out) {
  GXPtr<IGXResultSet> rs;
  if (HRESULT hr = NodeRS(node, "GetValueBuff", &rs); hr != GX_OK) return hr;
  return rs->GetValueBuff(column, out);
}

// GXDT_NONE when the column cannot be found.
unsigned long GXHierResultSet::ColumnType(IGXResultSet* rs, const char* column) {
  GXPtr<IGXColumn> c;
  unsigned long type = GXDT_NONE;
  // A failed lookup, a missing column object and a failed type query all end as GXDT_NONE, which
  // the typed getters treat like any other wrong type.
  if (rs->GetColumn(column, c.put()) != GX_OK || !c || c->GetType(&type) != GX_OK) return GXDT_NONE;
  return type;
}

HRESULT GXHierResultSet::GetValueInt(const char* node, const char* column, unsigned long* out) {
  GXPtr<IGXResultSet> rs;
  if (HRESULT hr = NodeRS(node, "GetValueInt", &rs); hr != GX_OK) return hr;
  if (!out) return GXE_CF_FAIL;
  // A column of another type is no error: the call returns GX_OK and leaves *out untouched, so a
  // caller should set it beforehand.
  if (ColumnType(rs.get(), column) != GXDT_INT) return GX_OK;
  // Read as a signed 32-bit value and widened through long, so -1 arrives as the largest unsigned
  // long. A failed read gives 0.
  int32_t value = 0;
  if (rs->GetValue(column, reinterpret_cast<char*>(&value), sizeof value) != GX_OK) value = 0;
  *out = static_cast<unsigned long>(static_cast<long>(value));
  return GX_OK;
}

HRESULT GXHierResultSet::GetValueDouble(const char* node, const char* column, double* out) {
  GXPtr<IGXResultSet> rs;
  if (HRESULT hr = NodeRS(node, "GetValueDouble", &rs); hr != GX_OK) return hr;
  if (!out) return GXE_CF_FAIL;
  if (ColumnType(rs.get(), column) != GXDT_DOUBLE) return GX_OK;
  double value;
  // Unlike GetValueInt, a failed read leaves *out as it was and still returns GX_OK.
  if (rs->GetValue(column, reinterpret_cast<char*>(&value), sizeof value) == GX_OK) *out = value;
  return GX_OK;
}

HRESULT GXHierResultSet::GetValueString(const char* node, const char* column, char* out, unsigned long size) {
  GXPtr<IGXResultSet> rs;
  if (HRESULT hr = NodeRS(node, "GetValueString", &rs); hr != GX_OK) return hr;
  if (!out) return GXE_CF_FAIL;
  // Size 0 has to leave here, since size - 1 below would wrap around and lift the limit on the
  // copy.
  if (ColumnType(rs.get(), column) != GXDT_TEXT || size == 0) return GX_OK;
  GXPtr<IGXBuffer> text;
  if (HRESULT hr = rs->GetValueBuff(column, text.put()); hr != GX_OK || !text) return hr;
  // The text ends at its first NUL or at the end of the buffer, so it needs no terminator. With
  // size 5, "Hamburg" has length 7, n becomes 4 and out receives "Hamb" and a NUL.
  const size_t length = strnlen(reinterpret_cast<const char*>(text->GetAddress()), text->GetSize());
  const size_t n = std::min<size_t>(length, size - 1);
  std::memcpy(out, text->GetAddress(), n);
  out[n] = '\0';
  return GX_OK;
}

HRESULT GXHierResultSet::GetValueDateString(const char* node, const char* column, char* out, unsigned long size) {
  GXPtr<IGXResultSet> rs;
  if (HRESULT hr = NodeRS(node, "GetValueDateString", &rs); hr != GX_OK) return hr;
  if (!out) return GXE_CF_FAIL;
  const unsigned long type = ColumnType(rs.get(), column);
  if (type != GXDT_DATETIME && type != GXDT_DATE && type != GXDT_TIME) return GX_OK;
  unsigned long ordinal = 0;
  // The date call takes an ordinal, not a name, so the column is looked up once more.
  if (HRESULT hr = rs->GetColumnOrdinal(column, &ordinal); hr != GX_OK) return hr;
  return rs->GetValueDateString(ordinal, out, size);
}

HRESULT GXHierResultSet::GetColumn(const char* node, const char* column, IGXColumn** out) {
  GXPtr<IGXResultSet> rs;
  if (HRESULT hr = NodeRS(node, "GetColumn", &rs); hr != GX_OK) return hr;
  if (!out) {
    m_module->Log(GXM_DP_COLUMNNOOUT, "GetColumn");
    return GXE_CF_POINTER;
  }
  *out = nullptr;
  return rs->GetColumn(column, out);
}

HRESULT GXHierResultSet::GetColumnByOrd(const char* node, unsigned long ordinal, IGXColumn** out) {
  GXPtr<IGXResultSet> rs;
  if (HRESULT hr = NodeRS(node, "GetColumnByOrd", &rs); hr != GX_OK) return hr;
  if (!out) {
    m_module->Log(GXM_DP_COLUMNNOOUT, "GetColumnByOrd");
    return GXE_CF_POINTER;
  }
  *out = nullptr;
  return rs->GetColumnByOrd(ordinal, out);
}

HRESULT GXHierResultSet::GetResultSet(const char* node, IGXResultSet** out) {
  if (!node) {
    m_module->Log(GXM_DP_NONODENAME, "GetResultSet");
    return GXE_CF_POINTER;
  }
  if (!out) {
    m_module->Log(GXM_DP_RSNOOUT, "GetResultSet");
    return GXE_CF_POINTER;
  }
  // Unlike NodeRS, an unknown node or one without a result set gives GX_OK with a null *out, so
  // callers must test the pointer. Otherwise detach passes the reference to them.
  GXPtr<GXHierQueryRS> found = GetNode(node);
  *out = found ? found->GetResultSet().detach() : nullptr;
  return GX_OK;
}

// ---------------------------------------------------------------------------
// The template-data face.

HRESULT GXHierResultSet::TemplateData::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  return m_owner ? m_owner->QueryInterface(iid, out) : GXE_NOTAVAILABLE;
}

HRESULT GXHierResultSet::TemplateData::IsEmpty(const char* group, char* empty) {
  if (!empty) {
    if (m_owner) m_owner->m_module->Log(GXM_DP_TDEMPTYNOOUT);
    return GXE_CF_POINTER;
  }
  *empty = 1;
  if (!m_owner) return GXE_CF_FAIL;  // only while the result set ends
  GXPtr<IGXResultSet> rs;
  // GX_OK alone does not prove that there is a result set, hence the test of rs. The answer tells
  // whether the node has one, not whether a row is left.
  if (m_owner->GetResultSet(group, rs.put()) == GX_OK && rs) *empty = 0;
  return GX_OK;
}

HRESULT GXHierResultSet::TemplateData::MoveNext(const char* group) {
  if (!m_owner) return GXE_CF_FAIL;  // only while the result set ends
  return m_owner->MoveNext(group);
}

HRESULT GXHierResultSet::TemplateData::GetValue(const char* name, IGXBuffer** out) {
  if (!out) {
    if (m_owner) m_owner->m_module->Log(GXM_DP_TDVALUENOOUT);
    return GXE_CF_POINTER;
  }
  *out = nullptr;
  if (!name || !*name) {
    if (m_owner) m_owner->m_module->Log(GXM_DP_TDNONAME);
    return GXE_CF_POINTER;
  }
  if (!m_owner) return GXE_CF_FAIL;  // only while the result set ends
  // The first dot splits the name: "orders.cust_id" reads cust_id from orders, and "a.b.c" reads
  // column "b.c" from a.
  const char* dot = std::strchr(name, '.');
  if (!dot) return GXE_CF_FAIL;
  // A node part longer than 199 characters is looked up by its first 199.
  const std::string node(name, std::min<size_t>(dot - name, 199));
  return m_owner->GetValueBuff(node.c_str(), dot + 1, out);
}

HRESULT GXHierResultSet::TemplateData::SetHint(const char* group, unsigned long, unsigned long limit,
                                               IGXValList*) {
  if (!m_owner) return GXE_CF_FAIL;  // only while the result set ends
  // A limit of 0 keeps the node's present limit. An unknown group is passed over as well, also
  // with GX_OK.
  if (limit == 0) return GX_OK;
  if (!group) {
    m_owner->m_module->Log(GXM_DP_NONODENAME, "GetNode");
    return GX_OK;
  }
  if (GXPtr<GXHierQueryRS> node = m_owner->GetNode(group)) node->SetAheadLimit(limit);
  return GX_OK;
}
