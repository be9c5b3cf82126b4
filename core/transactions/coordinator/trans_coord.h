// GXTransCoord: one numbered local transaction over at most one resource.
// Drivers ask its IGXTrans face for IGXTransCoord and register their
// resource; Commit asks the resource to vote, then to commit or roll back.
// Only one of two concurrent Commit/Rollback calls gets the resource.
#pragma once

#include <atomic>

#include "gx/dataaccess.h"
#include "gx/eventlog.h"
#include "gx/holder.h"
#include "gx/module_glue.h"
#include "gx/trans.h"

class GXTransModule;

// The states of a transaction (GetStat).
enum GXTransState : unsigned long {
  GX_TRANS_COMMITTING = 0,
  GX_TRANS_BEGUN = 1,
  GX_TRANS_CREATED = 2,
  GX_TRANS_COMMITTED = 3,
  GX_TRANS_ROLLEDBACK = 4,
  GX_TRANS_PREPARED = 5,
};

class GXTransCoord final : public IGXTransCoord {
 public:
  GXTransCoord(GXTransModule* module, unsigned long number);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetStat(unsigned long which, unsigned long* state) override;
  HRESULT Compare(IGXTransCoord* other, unsigned long* same) override;
  HRESULT ID(unsigned long* id) override;
  HRESULT IDTop(unsigned long* id) override;
  HRESULT RegisterResource(IGXObject* resource, IGXObject** out) override;

  HRESULT Begin();
  HRESULT Commit(unsigned long flags, IGXObject** out);
  HRESULT Rollback();
  HRESULT CreateTrans(IGXTrans** out);
  HRESULT SetEventLog(IGXObject* log);
  HRESULT GetEventLog(IGXObject** out);

 private:
  ~GXTransCoord();
  // Moves a begun transaction to `next`; false when it was not begun.
  bool Leave(unsigned long next);
  GXPtr<IGXObject> TakeResource();

  // The application's face; one count with the coordinator.
  class Trans final : public IGXTrans {
   public:
    explicit Trans(GXTransCoord* owner) : m_owner(owner) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override { return m_owner->QueryInterface(iid, out); }
    unsigned long AddRef() override { return m_owner->AddRef(); }
    unsigned long Release() override { return m_owner->Release(); }
    HRESULT Begin() override { return m_owner->Begin(); }
    HRESULT Commit(unsigned long flags, IGXObject** out) override { return m_owner->Commit(flags, out); }
    HRESULT Rollback() override { return m_owner->Rollback(); }
    HRESULT CreateTrans(IGXTrans** out) override { return m_owner->CreateTrans(out); }

   private:
    GXTransCoord* m_owner;
  };

  GXBasic m_ref;
  GXDllLock m_lock;
  const unsigned long m_number;
  std::atomic<unsigned long> m_state{GX_TRANS_CREATED};
  GXPtr<GXTransModule> m_module;
  mutex_t m_mutex;  // the resource and the event log
  GXPtr<IGXObject> m_resource;
  GXServiceSlot<IGXEventLog> m_eventLog{IID_IGXEventLog, m_mutex};
  Trans m_trans{this};
  GXHolder<GXTransCoord, IGXEventLogClient, &GXTransCoord::SetEventLog, &GXTransCoord::GetEventLog> m_elc{this};
};
