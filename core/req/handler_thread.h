// The handler threads of a request manager: the thread procedure and one
// turn of it, which takes a request from the queue and runs its steps; and
// the same step loop on a caller's own thread (IGXRequestRunHere).
#pragma once

#include "gx/reqmgr.h"
#include "gx/thread.h"
#include "gx/types.h"

class GXReqMgr;

// The thread procedure's argument; the procedure frees it on entry. Each
// word carries one reference that passes to the procedure.
struct GXHandlerThreadArg {
  GXReqMgr* manager;
  IGXThread* thread;
};

unsigned long GXRequestProc(void* argument);

// One turn: waits in the queue for a request and runs it, at most StepMax
// steps. 0 or GXE_REQ_WAITTIMEOUT keep the thread going; anything else ends it.
HRESULT GXHandlerTurn(GXReqMgr& manager, IGXThread* thread);

// The manager's IGXRequestRunHere face; counted with its manager.
class GXReqMgrRunHere final : public IGXRequestRunHere {
 public:
  explicit GXReqMgrRunHere(GXReqMgr* owner) : m_owner(owner) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT Take(IGXRequestAdmin* request) override;
  HRESULT Run(IGXRequestAdmin* request) override;

 private:
  GXReqMgr* m_owner;
};
