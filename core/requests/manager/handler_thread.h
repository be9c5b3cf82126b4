// The handler threads of a request manager: the thread procedure and one
// turn of it, which takes a request from the queue and runs its steps; and
// the same step loop on a caller's own thread (IGXRequestRunHere).
#pragma once

#include <memory>

#include "gx/ptr.h"
#include "gx/reqmgr.h"
#include "gx/thread.h"
#include "gx/types.h"

class GXReqMgr;
class GXRequestAdmin;
struct GXHandlerGate;

// The thread procedure's argument; the procedure frees it on entry. Each
// pointer carries one reference that passes to the procedure.
struct GXHandlerThreadArg {
  GXReqMgr* manager;
  IGXThread* thread;
  std::shared_ptr<GXHandlerGate> gate;  // entered by the manager for this thread
};

unsigned long GXRequestProc(void* argument);

// One turn: waits in the queue for a request and runs it, at most StepMax
// steps. 0 or GXE_REQ_WAITTIMEOUT keep the thread going; anything else ends
// it: GXE_REQ_SHUTDOWN once the manager shuts down and nothing is queued.
HRESULT GXHandlerTurn(GXReqMgr& manager, IGXThread* thread);

// The queued item as one of this library's requests; null for anything else.
GXPtr<GXRequestAdmin> GXOwnRequest(const GXPtr<IGXObject>& item);

// The manager's IGXRequestRunHere face; counted with its manager.
class GXReqMgrRunHere final : public IGXRequestRunHere {
 public:
  explicit GXReqMgrRunHere(GXReqMgr* owner) : m_owner(owner) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT Take(IGXRequestAdmin* request) override;
  HRESULT Run(IGXRequestAdmin* request) override;
  HRESULT RunUntilWait(IGXRequestAdmin* request) override;

 private:
  GXReqMgr* m_owner;
};
