// GXHierQueryRS: a node of a resolved tree, the copy of one element for one
// execution. It keeps the result set of its query for the parent's current
// row and re-runs its children whenever it moves.
//
// Its join template is built once: the condition with the node's own prefix
// dropped and the parent's replaced by "!", so "orders.cust_id =
// customers.id" on orders under customers reads "cust_id = !id".
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/order.h"
#include "gx/ptr.h"
#include "join_template.h"

class GXDataPModule;
struct IGXValList;
struct IGXEvalMgr;

// The identity of a row of the tree: row numbers from the top level down.
using GXHierTuple = std::vector<uint32_t>;

class GXHierQueryRS {
 public:
  GXHierQueryRS(GXDataPModule* module, std::string name, std::string join, GXPtr<IGXQuery> query,
                IGXDataConn* conn, const GXHierQueryRS* parent, IGXValList* values);
  GXHierQueryRS(const GXHierQueryRS&) = delete;
  GXHierQueryRS& operator=(const GXHierQueryRS&) = delete;

  unsigned long AddRef() { return m_ref.IncrRefCount(); }
  unsigned long Release();

  const std::string& Name() const { return m_name; }
  void AddChild(GXHierQueryRS* child);
  std::vector<GXPtr<GXHierQueryRS>> Children() const;
  // This node and every node below it, this one first.
  void EnumerateTree(std::vector<GXPtr<GXHierQueryRS>>& list);
  // Bracket the first resolution: each node's connection keeps a physical
  // connection for it. A failure frees what this node reserved.
  HRESULT ReserveConnections();
  void FreeConnections();

  bool Empty() const { return m_empty; }
  void SetEmpty(bool empty) { m_empty = empty; }
  GXPtr<IGXResultSet> GetResultSet() const { return m_rs; }
  void SetResultSet(IGXResultSet* rs) { m_rs = GXPtr<IGXResultSet>::Share(rs); }

  // The join text for the parent's current row: the query's own join text,
  // " AND " and the template with the row's values. Fails (and `out` is
  // empty) when a value cannot be had or written, or the text would not fit
  // in GX_HIER_JOIN_MAX characters.
  HRESULT JoinClause(IGXResultSet* parentRS, std::string& out) const;
  // Runs a copy of the query with that join text on the node's connection.
  // On the ODBC driver the parent's values are bound to a statement
  // prepared from one text for every parent row instead (which the driver
  // keeps for the next row): where the text has no marker of its own, no
  // reference is quoted by the condition and each value is text or a 32-bit
  // integer; a refused preparation or execution runs the literal text.
  HRESULT JoinExecute(IGXResultSet* parentRS, IGXResultSet** out) const;
  // Runs the query for the parent's current row (nothing when the parent is
  // empty), then resolves the children.
  HRESULT Resolve(const GXHierQueryRS* parent);
  // Resolves every child for this node's current row; empties them when it
  // has none.
  HRESULT ResolveChildren();

  // Look-ahead: result sets fetched for rows ahead of the current one.
  void SetAheadLimit(unsigned long limit) { m_aheadLimit = limit; }
  unsigned long AheadLimit() const { return m_aheadLimit; }
  // Fetches, for every entry with a pending parent result set, a child result
  // set per parent row up to the limit; hands back an order still running.
  HRESULT ResolveAhead(IGXOrder** out);
  GXPtr<IGXResultSet> AsyncRSAppend(const GXHierTuple& tuple, IGXResultSet* rs, bool atHead,
                                    IGXResultSet* pendingParent = nullptr);
  // Drops entries from the head until one whose identity begins with `tuple`.
  GXPtr<IGXResultSet> AsyncRSUnlink(const GXHierTuple* tuple);
  GXHierTuple IDCurr() const;
  size_t AheadCount() const { return m_ahead.size(); }

 private:
  ~GXHierQueryRS() = default;
  // Whether the node can bind: on the ODBC driver, with no marker in any of
  // the query's texts, and sets m_boundJoin.
  void PrepareBinding();
  // The text of the parent's value for a reference, by the evaluator.
  HRESULT ParentValue(IGXEvalMgr* evaluator, IGXValList* results, IGXResultSet* parentRS, const GXJoinParam& param,
                      std::string& out) const;
  // JoinExecute with the parent's values bound; false when it is not to be
  // bound (then nothing ran).
  bool BoundExecute(IGXResultSet* parentRS, IGXResultSet** out, HRESULT* hr) const;

  struct AheadEntry {
    GXHierTuple id;
    GXPtr<IGXResultSet> rs;
    GXPtr<IGXResultSet> pendingParent;
  };

  GXBasic m_ref;
  GXPtr<GXDataPModule> m_module;
  const std::string m_name;
  GXPtr<IGXQuery> m_query;
  GXPtr<IGXDataConn> m_conn;
  GXPtr<IGXValList> m_values;
  std::string m_ownJoin;         // the query's own join text
  std::string m_template;        // empty: no condition
  bool m_joinable = true;        // false: names too long for the prefixes, template too long
  std::vector<GXJoinParam> m_params;
  std::string m_boundJoin;       // the join text with "?" for each reference; empty: never bound
  mutable std::atomic<bool> m_bound{false};  // the node still binds (a refusal ends it)
  GXPtr<IGXResultSet> m_rs;
  bool m_empty = false;
  unsigned long m_aheadLimit = ~0ul;
  std::deque<AheadEntry> m_ahead;
  mutable std::mutex m_mutex;    // the children
  std::vector<GXPtr<GXHierQueryRS>> m_children;
};
