// The handler threads of a request manager: the thread procedure and one
// turn of it, which takes a request from the queue and runs its steps.
#pragma once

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
