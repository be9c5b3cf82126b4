// GXTxnAssocMgr: which bean objects (by object id) took part in which
// transactions. It is the transaction service's listener: completion
// events pass on to one association listener, and a finished transaction's
// associations are forgotten. Two latched tables, tids and object ids; a
// pair is on both sides or on neither; the tid latch is always taken
// before an object latch.
#pragma once

#include <vector>

#include "gx/bean_container.h"
#include "gx/module_base.h"
#include "gx/trans.h"
#include "latched_table.h"

class TidOidMap {
 public:
  void AssociateTid(unsigned long tid, IGXObjectId* oid);
  void TidCompleted(unsigned long tid);
  // The object's tids, first one first; empty when it has none.
  std::vector<unsigned long> GetAssociatedTids(IGXObjectId* oid);

 private:
  BvHashTable m_tids{64};
  BvHashTable m_oids{64};
};

class GXTxnAssocMgr final : public IGXTxnListener {
 public:
  explicit GXTxnAssocMgr(IGXTxnMgr* service);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT BeforeCompletion(unsigned long tid) override;
  HRESULT AfterCompletion(unsigned long tid, char committed) override;
  HRESULT AfterFinish(unsigned long tid) override;

  HRESULT TxnAssociated(unsigned long tid, IGXObjectId* oid);
  HRESULT RegisterListener(IGXTxnAssocListener* listener);
  HRESULT GetAssociatedTid(IGXObjectId* oid, unsigned long* tid);

  IGXTxnAssocMgr* AssocFace() { return &m_face; }

 private:
  ~GXTxnAssocMgr() = default;
  GXPtr<IGXTxnAssocListener> Listener();

  class Face final : public IGXTxnAssocMgr {
   public:
    explicit Face(GXTxnAssocMgr* owner) : m_owner(owner) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override { return m_owner->QueryInterface(iid, out); }
    unsigned long AddRef() override { return m_owner->AddRef(); }
    unsigned long Release() override { return m_owner->Release(); }
    HRESULT TxnAssociated(unsigned long tid, IGXObjectId* oid) override { return m_owner->TxnAssociated(tid, oid); }
    HRESULT RegisterListener(IGXTxnAssocListener* l) override { return m_owner->RegisterListener(l); }
    HRESULT GetAssociatedTid(IGXObjectId* oid, unsigned long* tid) override {
      return m_owner->GetAssociatedTid(oid, tid);
    }

   private:
    GXTxnAssocMgr* m_owner;
  };

  GXDllLock m_lock;
  GXBasic m_ref;
  Face m_face{this};
  std::mutex m_mutex;
  GXPtr<IGXTxnAssocListener> m_listener;
  TidOidMap m_map;
};
