// The look-ahead of a resolved node: result sets of a child fetched ahead
// for parent rows not reached yet, each under the identity of its row.
#include "datap_module.h"
#include "hier_node.h"

namespace {

// An empty prefix matches only an empty id, not every id. Otherwise {2,5} begins with {2}, but {2}
// does not begin with {2,5}; the size test also keeps std::equal from reading past the shorter id.
bool BeginsWith(const GXHierTuple& id, const GXHierTuple& prefix) {
  if (prefix.empty()) return id.empty();
  return id.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), id.begin());
}

}  // namespace

// Goes depth first and stops at the first order still running, which it hands to the caller. GX_OK
// with a null *out means that nothing was found running.
HRESULT GXHierQueryRS::ResolveAhead(IGXOrder** out) {
  if (!out) {
    m_module->Log(GXM_DP_AHEADNOOUT);
    return GXE_CF_POINTER;
  }
  *out = nullptr;
  for (const GXPtr<GXHierQueryRS>& child : Children()) {
    HRESULT hr = child->ResolveAhead(out);
    if (hr != GX_OK || *out) return hr;
    for (AheadEntry& entry : m_ahead) {
      if (!entry.rs) return GXE_NOTAVAILABLE;
      GXPtr<IGXOrder> order;
      if (entry.rs->GetOrder(order.put()) == GX_OK && order) {
        unsigned long state = GXORDER_DONE;
        if (order->GetState(&state, nullptr) == GX_OK && state != GXORDER_DONE) {
          *out = order.detach();
          return GX_OK;
        }
      }
      // Reached only when the entry's own order is done or it has none, since the rows of its
      // parent result are read from here on.
      if (!entry.pendingParent) continue;
      IGXResultSet* parent = entry.pendingParent.get();
      // Bounded by the parent's rows: each turn fetches the next one.
      for (unsigned long row = 0; parent->GetRowNumber(&row) == GX_OK && row != 0 && row <= m_aheadLimit;) {
        // A child's result is filed under the entry's id plus the parent's row number: entry {2}
        // at row 3 gives {2,3}.
        GXHierTuple id = entry.id;
        id.push_back(static_cast<uint32_t>(row));
        GXPtr<IGXResultSet> rs;
        if (child->JoinExecute(parent, rs.put()) != GX_OK || !rs) break;
        child->AsyncRSAppend(id, rs.get(), false);
        if (parent->FetchNext() != GX_OK) break;
      }
      entry.pendingParent.reset();
    }
  }
  return GX_OK;
}

// The position matters, because AsyncRSUnlink and IDCurr look at the front entry. The list keeps
// its own references, and the caller gets one more.
GXPtr<IGXResultSet> GXHierQueryRS::AsyncRSAppend(const GXHierTuple& tuple, IGXResultSet* rs, bool atHead,
                                                 IGXResultSet* pendingParent) {
  if (!rs) return {};
  AheadEntry entry{tuple, GXPtr<IGXResultSet>::Share(rs), GXPtr<IGXResultSet>::Share(pendingParent)};
  if (atHead)
    m_ahead.push_front(std::move(entry));
  else
    m_ahead.push_back(std::move(entry));
  return GXPtr<IGXResultSet>::Share(rs);
}

// Drops entries from the front until one matches, and leaves that one in the list. With {1}, {2},
// {3} and the tuple {2}, {1} goes and {2}'s result is returned. A null tuple, or one that matches
// nothing, empties the list.
GXPtr<IGXResultSet> GXHierQueryRS::AsyncRSUnlink(const GXHierTuple* tuple) {
  while (!m_ahead.empty()) {
    if (tuple && BeginsWith(m_ahead.front().id, *tuple)) return m_ahead.front().rs;
    m_ahead.pop_front();
  }
  return {};
}

// Builds ids the same way ResolveAhead does: front entry {2} with its result at row 3 gives {2,3}.
// {0} is the answer when there is no entry or no row number.
GXHierTuple GXHierQueryRS::IDCurr() const {
  unsigned long row = 0;
  if (m_ahead.empty() || !m_ahead.front().rs || m_ahead.front().rs->GetRowNumber(&row) != GX_OK) return {0};
  GXHierTuple id = m_ahead.front().id;
  id.push_back(static_cast<uint32_t>(row));
  return id;
}
