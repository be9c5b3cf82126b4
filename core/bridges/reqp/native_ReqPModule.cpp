// The natives of com.tavoware.reqp.ReqPModule: the remote request module (IGXModuleReqRemote).
#include "com_tavoware_reqp_ReqPModule.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE reqp
// Only the low 16 bits of the Java port are passed.
GX_NATIVE(ReqPModule, findReqMgrnative, &IGXModuleReqRemote::FindReqMgr, (Int, Low16, Out), Wrap<"com/tavoware/types/COM">)
