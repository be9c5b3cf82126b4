/*
 * Runs the joins of a resolved tree: each node's query is executed for the row its parent's result
 * set stands on. The constructor turns the join condition into a template with parameter positions
 * and decides whether the values can be bound. Resolve calls JoinExecute, which tries BoundExecute
 * first and otherwise has JoinClause write the values into the text. Both read the parent's
 * columns through ParentValue and the module's evaluator. Resolving a node always resolves its
 * children after it, since their joins depend on its new row.
 */
#include "hier_node.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "datap_module.h"
#include "driver_kit/param_markers.h"
#include "gx/value.h"
#include "hier_element.h"

namespace {

// "orders" becomes "orders."; an empty name stays empty, so that the root does not yield a lone
// dot.
std::string Prefix(const std::string& name) { return name.empty() ? std::string() : name + "."; }

// The text ends at the first NUL or at the buffer's size, whichever comes first, so a counted
// terminator is left out and an unterminated buffer is not overrun.
std::string BufferText(IGXBuffer* buffer) {
  if (!buffer || buffer->GetSize() == 0) return {};
  const char* text = reinterpret_cast<const char*>(buffer->GetAddress());
  return std::string(text, strnlen(text, buffer->GetSize()));
}

// Whether the parent's column of that name holds numbers.
bool IsNumberColumn(IGXResultSet* rs, const std::string& name) {
  // A column that cannot be found or gives no type counts as not numeric.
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
  // Read before the return for an empty condition, so that a node without one still carries the
  // join its query came with.
  if (m_query->GetJoin(own.put()) == GX_OK) m_ownJoin = BufferText(own.get());
  if (join.empty()) return;
  const std::string parentName = parent ? parent->Name() : std::string();
  // A name that is too long does not fail construction; the node is marked, and JoinClause refuses
  // it once there is a parent row.
  if (m_name.size() > GX_HIER_PREFIX_MAX || parentName.size() > GX_HIER_PREFIX_MAX) {
    m_joinable = false;
    return;
  }
  // The offsets and lengths in m_params point into this text, so the two must always change
  // together.
  m_template = GXJoinCopyRem(join, Prefix(m_name), Prefix(parentName));
  std::optional<std::vector<GXJoinParam>> params = GXJoinParams(m_template);
  if (params)
    m_params = std::move(*params);
  else
    m_joinable = false;
  PrepareBinding();
}

// m_bound is set only on the last line, after every check has passed; each early return leaves the
// node to the literal text.
void GXHierQueryRS::PrepareBinding() {
  if (!m_joinable || m_params.empty() || !m_conn) return;
  // The ODBC driver's ids (its ODBC, Informix CLI and DB2 CLI blocks).
  unsigned long driver = 0;
  if (m_conn->GetDriver(&driver) != GX_OK || (driver != 1 && driver != 128 && driver != 256)) return;
  // Inside quotes a '?' is an ordinary character to SQL, so one parameter standing in quotes rules
  // out binding for the whole condition.
  for (const GXJoinParam& param : m_params)
    if (GXJoinQuoteAround(m_template, param)) return;
  // Every text of the query as the driver reads markers in it: a ':name',
  // '&name' or '?' of the query's own would take a value meant for ours.
  auto hasMarker = [](std::string text) {
    // The text is taken by value because the call gets a pointer to it. A text that cannot be
    // resolved counts as having a marker.
    GXPtr<IGXValList> names;
    return ResolveODBCParams(&text, names.put()) != GX_OK || names;
  };
  using Getter = HRESULT (IGXQuery::*)(IGXBuffer**);
  for (Getter get : {&IGXQuery::GetTables, &IGXQuery::GetFields, &IGXQuery::GetWhere, &IGXQuery::GetOrderBy,
                     &IGXQuery::GetGroupBy, &IGXQuery::GetHaving, &IGXQuery::GetSQL}) {
    GXPtr<IGXBuffer> text;
    if ((m_query.get()->*get)(text.put()) == GX_OK && hasMarker(BufferText(text.get()))) return;
  }
  std::string join = m_ownJoin.empty() ? std::string() : m_ownJoin + " AND ";
  // The template is copied in pieces between the parameters: with one at offset 6 of length 3,
  // characters 0 to 5 are copied, a '?' is added, and copying goes on at 9.
  size_t done = 0;
  for (const GXJoinParam& param : m_params) {
    join.append(m_template, done, param.offset - done);
    join += '?';
    done = param.offset + param.length;
  }
  join.append(m_template, done, std::string::npos);
  // A trial run on a copy must find exactly as many markers as there are parameters. This also
  // covers the query's own join, which is not among the texts tested above: a marker in it would
  // shift the values.
  std::string markers = join;
  GXPtr<IGXValList> names;
  if (join.size() > GX_HIER_JOIN_MAX || ResolveODBCParams(&markers, names.put()) != GX_OK || !names ||
      names->GetCount() != m_params.size())
    return;
  m_boundJoin = std::move(join);
  m_bound = true;
}

HRESULT GXHierQueryRS::ParentValue(IGXEvalMgr* evaluator, IGXValList* results, IGXResultSet* parentRS,
                                   const GXJoinParam& param, std::string& out) const {
  // The first character of a parameter is its sign; the column name follows it.
  const std::string name = m_template.substr(param.offset + 1, param.length - 1);
  HRESULT hr = evaluator->Eval(name.c_str(), 0, 0, GXVT_STR, parentRS, results, nullptr, 0, 0, 0, 0);
  tagGXVAL value{};
  if (hr == GX_OK && results->GetVal(GX_EVAL_RESULT_KEY, &value) != GX_OK) hr = GXE_CF_FAIL;
  // The list serves one parameter after another, so the result is taken out each time, even after
  // a failure, and cannot be mistaken for the next one's.
  results->RemoveVal(GX_EVAL_RESULT_KEY);
  const bool isText = (value.vt & GXVT_TYPEMASK) == GXVT_STR && value.pstrVal;
  if (hr == GX_OK && !isText) hr = GXE_CF_FAIL;
  if (hr == GX_OK) out = value.pstrVal;
  // Comes after the text has been copied to out, which would otherwise read a cleared string. The
  // zeroed value makes this work when Eval failed as well.
  GXVALClear(&value);
  return hr;
}

// False means that the caller should use the literal text, and *out is then null. Giving up before
// the prepare concerns this row alone, so the next row may bind again; a failed prepare or execute
// clears m_bound and ends binding for this node.
bool GXHierQueryRS::BoundExecute(IGXResultSet* parentRS, IGXResultSet** out, HRESULT* hr) const {
  if (!m_bound || !parentRS) return false;
  GXPtr<IGXEvalMgr> evaluator = m_module->EvalMgr();
  auto results = GXPtr<IGXValList>::Adopt(evaluator ? GXCreateValList() : nullptr);
  auto values = GXPtr<IGXValList>::Adopt(evaluator ? GXCreateValList() : nullptr);
  if (!results || !values) return false;
  for (size_t i = 0; i < m_params.size(); ++i) {
    std::string text;
    if (ParentValue(evaluator.get(), results.get(), parentRS, m_params[i], text) != GX_OK) return false;
    // Values are keyed by position, "1", "2" and so on, in the order in which the markers stand in
    // the join.
    const std::string key = std::to_string(i + 1);
    const std::string name = m_template.substr(m_params[i].offset + 1, m_params[i].length - 1);
    if (IsNumberColumn(parentRS, name)) {
      // Only a plain integer is bound; a fraction, an exponent or a wider
      // number goes as the literal text writes it.
      char* end = nullptr;
      errno = 0;
      const long long number = GXIsSqlNumber(text) ? std::strtoll(text.c_str(), &end, 10) : 0;
      // "12" leaves end at the terminator and passes; "1.5" leaves it at the dot; a text
      // GXIsSqlNumber refuses leaves it null. 3000000000 parses but exceeds INT32_MAX.
      if (!end || *end || errno || number < INT32_MIN || number > INT32_MAX) return false;
      if (GXSetValListInt(values.get(), key.c_str(), static_cast<int32_t>(number)) != GX_OK) return false;
    } else if (GXSetValListString(values.get(), key.c_str(), text.c_str()) != GX_OK) {
      return false;
    }
  }
  GXPtr<IGXQuery> copy = GXHierQueryCopy(m_query.get());
  if (!copy || copy->SetJoin(m_boundJoin.c_str()) != GX_OK) return false;
  GXPtr<IGXPreparedQuery> prepared;
  if (m_conn->PrepareQuery(GX_DA_UNSHARED_CONN, copy.get(), nullptr, m_values.get(), prepared.put()) != GX_OK ||
      !prepared) {
    m_bound = false;
    return false;
  }
  *hr = prepared->Execute(GX_DA_UNSHARED_CONN, values.get(), nullptr, m_values.get(), out);
  if (*hr != GX_OK) {
    // A value the database will not take bound (a text for a number
    // column, say): the literal text, from now on.
    if (*out) (*out)->Release();
    *out = nullptr;
    m_bound = false;
    return false;
  }
  return true;
}

unsigned long GXHierQueryRS::Release() {
  const unsigned long count = m_ref.DecrRefCount();
  if (count == 0) delete this;
  return count;
}

// Prepends without looking at names, so the order is up to the caller: the child added last comes
// first.
void GXHierQueryRS::AddChild(GXHierQueryRS* child) {
  if (!child) return;
  std::lock_guard<std::mutex> hold(m_mutex);
  m_children.insert(m_children.begin(), GXPtr<GXHierQueryRS>::Share(child));
}

std::vector<GXPtr<GXHierQueryRS>> GXHierQueryRS::Children() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_children;
}

// Lists a node before its children, so a parent always stands ahead of everything below it.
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

// Joins the query's own condition and the filled template with AND. Without a parent result only
// the own condition is used, and on failure out is left empty rather than half built.
HRESULT GXHierQueryRS::JoinClause(IGXResultSet* parentRS, std::string& out) const {
  out = m_ownJoin;
  HRESULT hr = GX_OK;
  if (parentRS && !m_template.empty()) {
    if (!m_joinable) hr = GXE_CF_FAIL;
    // The evaluator is asked for only when there are parameters, so a fixed condition works
    // without one.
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
      std::string text;
      hr = ParentValue(evaluator.get(), results.get(), parentRS, param, text);
      if (hr == GX_OK &&
          !GXAppendJoinValue(out, text, IsNumberColumn(parentRS, name), GXJoinQuoteAround(m_template, param)))
        hr = GXE_CF_FAIL;
      done = param.offset + param.length;
    }
    if (hr == GX_OK) out.append(m_template, done, std::string::npos);
  }
  // The limit holds for the whole clause, own join and inserted values included, so the same node
  // may pass for one row and fail for the next.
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
  HRESULT bound = GX_OK;
  if (BoundExecute(parentRS, out, &bound)) return bound;
  std::string clause;
  HRESULT hr = JoinClause(parentRS, clause);
  if (hr != GX_OK) return hr;
  GXPtr<IGXQuery> copy = GXHierQueryCopy(m_query.get());
  // GX_OK with a null *out: a query that cannot be copied is not run, because setting the join on
  // the original would change a query that may be shared. Resolve then leaves the node empty.
  if (!copy) return GX_OK;
  hr = copy->SetJoin(clause.c_str());
  if (hr == GX_OK) hr = m_conn->ExecuteQuery(GX_DA_UNSHARED_CONN, copy.get(), nullptr, m_values.get(), out);
  return hr;
}

HRESULT GXHierQueryRS::Resolve(const GXHierQueryRS* parent) {
  // The old result goes first, so whatever fails below, the node never shows rows of an earlier
  // parent row.
  m_empty = true;
  m_rs.reset();
  HRESULT hr = GX_OK;
  if (parent && !parent->Empty()) {
    GXPtr<IGXResultSet> parentRS = parent->GetResultSet();
    GXPtr<IGXResultSet> rs;
    hr = JoinExecute(parentRS.get(), rs.put());
    unsigned long row = 0;
    // A result set that stands on no row counts as none; m_empty and m_rs change together.
    if (rs && rs->GetRowNumber(&row) == GX_OK && row > 0) {
      m_empty = false;
      m_rs = std::move(rs);
    }
  }
  // Runs for an empty node too: the children see an empty parent and drop their own old results,
  // down to the leaves.
  ResolveChildren();
  return hr;
}

HRESULT GXHierQueryRS::ResolveChildren() {
  // A child's error code is not passed on; the failure shows as that child being empty, and its
  // siblings are still resolved.
  for (const GXPtr<GXHierQueryRS>& child : Children()) child->Resolve(this);
  return GX_OK;
}
