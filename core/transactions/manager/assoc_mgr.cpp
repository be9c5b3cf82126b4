// The association manager and its tid/object map.
#include "assoc_mgr.h"

#include <algorithm>

#include "txnmgr_trace.h"

namespace {

// A key of its own kind (4) over a counted object id: the id's hash and
// equality.
class OidHtEltKey final : public BvHtKey {
 public:
  // Takes a count on the id, so a key stored in the table keeps its id alive for later
  // comparisons.
  explicit OidHtEltKey(IGXObjectId* oid) : BvHtKey(Derived{4}), m_oid(GXPtr<IGXObjectId>::Share(oid)) {}
  int32_t hash() const override {
    unsigned long h = 0;
    if (m_oid) m_oid->Hash(&h);
    return static_cast<int32_t>(static_cast<uint32_t>(h));
  }
  bool equals(const BvHtKey* other) const override {
    // The kind test has to come before the cast below, which is valid for keys of kind 4 alone.
    if (!other || other->kind() != 4 || !m_oid) return false;
    // Starts at 0, so a Compare that writes nothing counts as unequal.
    char equal = 0;
    m_oid->Compare(static_cast<const OidHtEltKey*>(other)->m_oid.get(), &equal);
    return equal != 0;
  }
  IGXObjectId* Oid() const { return m_oid.get(); }

 private:
  GXPtr<IGXObjectId> m_oid;
};

struct TidHtElt final : BvHtElt {
  explicit TidHtElt(unsigned long tid) : tid(tid), key(static_cast<int32_t>(tid)) {}
  BvHtKey* getKey() override { return &key; }
  unsigned long tid;
  BvHtKey key;
  std::vector<GXPtr<IGXObjectId>> oids;  // in the order associated
};

// The tids of one object: `first` is the oldest, `more` holds the later ones in order, and `count`
// is their total. While count is above 0, more.size() is count - 1. Tids 5, 7 and 9 give first =
// 5, more = {7, 9}, count = 3.
struct OidHtElt final : BvHtElt {
  explicit OidHtElt(IGXObjectId* oid) : key(oid) {}
  BvHtKey* getKey() override { return &key; }
  OidHtEltKey key;
  unsigned long first = 0;
  std::vector<unsigned long> more;
  unsigned long count = 0;
};

bool Same(IGXObjectId* a, IGXObjectId* b) {
  if (a == b) return true;
  char equal = 0;
  return a && b && a->Compare(b, &equal) == GX_OK && equal;
}

std::string Text(IGXObjectId* oid) {
  char text[256] = {};
  if (oid) oid->GetText(text, sizeof text);
  // Forces an end to the string even if GetText filled the whole buffer.
  text[sizeof text - 1] = 0;
  return text;
}

// Lines written only when the mask has the association bit itself.
bool AssocBit() { return __atomic_load_n(&txnmgr_traceMask, __ATOMIC_RELAXED) & GX_TXN_TRACE_ASSOC; }

}  // namespace

// Records the pair on both sides. The tid latch is held from the first lookup to the end, so
// TidCompleted for the same tid sees the whole pair or none of it.
void TidOidMap::AssociateTid(unsigned long tid, IGXObjectId* oid) {
  BvHtKey tidKey(static_cast<int32_t>(tid));
  BvLatch* tidLatch = nullptr;
  auto* t = static_cast<TidHtElt*>(m_tids.lookupElt(&tidKey, 1, &tidLatch));
  if (!t) {
    t = new TidHtElt(tid);
    // The latch from the lookup is still held, which makes the miss and the insert one step.
    m_tids.insertElt(t, 0, nullptr);
    GXTxnTrace(GX_TXN_TRACE_ASSOC, "New entry for tid %d created\n", static_cast<int>(tid));
  }
  // A repeated pair must stop here: a second entry in `more` would raise count twice.
  for (const GXPtr<IGXObjectId>& known : t->oids)
    if (Same(known.get(), oid)) {
      tidLatch->Unlock();
      return;
    }
  t->oids.push_back(GXPtr<IGXObjectId>::Share(oid));
  const std::string text = Text(oid);
  if (AssocBit()) GXTxnTrace(GX_TXN_TRACE_ASSOC, "Associated tid w/ oid %d, %s", static_cast<int>(tid), text.c_str());
  OidHtEltKey oidKey(oid);
  BvLatch* oidLatch = nullptr;
  auto* o = static_cast<OidHtElt*>(m_oids.lookupElt(&oidKey, 1, &oidLatch));
  if (!o) {
    o = new OidHtElt(oid);
    m_oids.insertElt(o, 0, nullptr);
    if (AssocBit()) GXTxnTrace(GX_TXN_TRACE_ASSOC, "Created entry for oid %s", text.c_str());
  }
  if (o->count == 0)
    o->first = tid;
  else
    o->more.push_back(tid);
  ++o->count;
  if (AssocBit()) GXTxnTrace(GX_TXN_TRACE_ASSOC, "Associated oid w/ tid %d, %s", static_cast<int>(tid), text.c_str());
  oidLatch->Unlock();
  tidLatch->Unlock();
}

// Undoes AssociateTid for a finished transaction: takes the tid's entry out, then removes the tid
// from the entry of each object it lists, dropping objects left with no tid.
void TidOidMap::TidCompleted(unsigned long tid) {
  BvHtKey tidKey(static_cast<int32_t>(tid));
  BvLatch* tidLatch = nullptr;
  auto* t = static_cast<TidHtElt*>(m_tids.lookupElt(&tidKey, 1, &tidLatch));
  if (!t) {
    // The lookup hands over a locked latch on a miss too, so this path has to unlock it.
    tidLatch->Unlock();
    return;
  }
  // This only unlinks the entry. The loop still reads t->oids, so the delete waits until after it.
  m_tids.removeElt(t, 0, nullptr);
  for (const GXPtr<IGXObjectId>& oid : t->oids) {
    OidHtEltKey oidKey(oid.get());
    BvLatch* oidLatch = nullptr;
    if (auto* o = static_cast<OidHtElt*>(m_oids.lookupElt(&oidKey, 1, &oidLatch))) {
      // Counting down first means that a count still above 0 proves `more` is not empty when its
      // front is promoted. From first = 5, more = {7, 9}, completing 5 gives first = 7, more =
      // {9}; completing 9 instead gives first = 5, more = {7}.
      --o->count;
      if (o->count == 0) {
        o->first = 0;
      } else if (o->first == tid) {
        o->first = o->more.front();
        o->more.erase(o->more.begin());
      } else {
        auto at = std::find(o->more.begin(), o->more.end(), tid);
        if (at != o->more.end()) o->more.erase(at);
      }
      if (o->count == 0) {
        m_oids.removeElt(o, 0, nullptr);
        if (AssocBit()) GXTxnTrace(GX_TXN_TRACE_ASSOC, "Removed entry for oid %s", Text(oid.get()).c_str());
        delete o;
      }
    }
    oidLatch->Unlock();
  }
  GXTxnTrace(GX_TXN_TRACE_ASSOC, "Entry for tid %d deleted\n", static_cast<int>(tid));
  delete t;
  tidLatch->Unlock();
}

// Returns a copy, so the caller can use it without a latch. No tid latch is taken here, which
// keeps the latch order intact.
std::vector<unsigned long> TidOidMap::GetAssociatedTids(IGXObjectId* oid) {
  std::vector<unsigned long> tids;
  OidHtEltKey key(oid);
  BvLatch* latch = nullptr;
  if (auto* o = static_cast<OidHtElt*>(m_oids.lookupElt(&key, 1, &latch))) {
    if (o->count > 0) tids.push_back(o->first);
    tids.insert(tids.end(), o->more.begin(), o->more.end());
  }
  latch->Unlock();
  return tids;
}

GXTxnAssocMgr::GXTxnAssocMgr(IGXTxnMgr* service) {
  if (service) service->RegisterListener(this);
}

HRESULT GXTxnAssocMgr::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXTxnListener) found = this;
  if (iid == IID_IGXTxnAssocMgr) found = &m_face;
  if (!found) return GXE_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

// Hands out a counted copy, so the listener is called with m_mutex free and stays alive even if
// RegisterListener replaces it meanwhile.
GXPtr<IGXTxnAssocListener> GXTxnAssocMgr::Listener() {
  std::lock_guard lock(m_mutex);
  return m_listener;
}

HRESULT GXTxnAssocMgr::BeforeCompletion(unsigned long tid) {
  if (auto l = Listener()) l->BeforeCompletion(tid);
  return GX_OK;
}

HRESULT GXTxnAssocMgr::AfterCompletion(unsigned long tid, char committed) {
  if (auto l = Listener()) l->AfterCompletion(tid, committed);
  return GX_OK;
}

HRESULT GXTxnAssocMgr::AfterFinish(unsigned long tid) {
  if (auto l = Listener()) l->AfterFinish(tid);
  // Forgetting comes last, so the listener can still ask for the transaction's associations during
  // AfterFinish.
  m_map.TidCompleted(tid);
  return GX_OK;
}

HRESULT GXTxnAssocMgr::TxnAssociated(unsigned long tid, IGXObjectId* oid) {
  if (!oid) return GXE_POINTER;
  GXTxnTrace(GX_TXN_TRACE_ASSOC, "TxnAssociated :%d\n", static_cast<int>(tid));
  // The listener hears of the pair before it is stored; a lookup made from inside this call does
  // not yet find a new pair.
  if (auto l = Listener()) l->AfterAssociation(tid, oid);
  m_map.AssociateTid(tid, oid);
  return GX_OK;
}

HRESULT GXTxnAssocMgr::RegisterListener(IGXTxnAssocListener* listener) {
  bool had;
  {
    std::lock_guard lock(m_mutex);
    // A null listener ends the forwarding; completions still clear the map.
    m_listener = GXPtr<IGXTxnAssocListener>::Share(listener);
    had = listener != nullptr;
  }
  if (had) GXTxnTrace(GX_TXN_TRACE_INIT, "GXTxnAssocMgr::RegisterListener invoked");
  return GX_OK;
}

HRESULT GXTxnAssocMgr::GetAssociatedTid(IGXObjectId* oid, unsigned long* tid) {
  if (!tid) return GXE_POINTER;
  *tid = 0;
  if (!oid) return GXE_POINTER;
  std::vector<unsigned long> tids = m_map.GetAssociatedTids(oid);
  // An object in several transactions reports its oldest one. With none, *tid stays 0 and the
  // result is still GX_OK.
  if (!tids.empty()) *tid = tids.front();
  if (AssocBit())
    GXTxnTrace(GX_TXN_TRACE_ASSOC, "Tid %d was found associated with %s", static_cast<int>(*tid), Text(oid).c_str());
  return GX_OK;
}
