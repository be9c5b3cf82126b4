// The natives of com.tavoware.req.ReqModule: the request manager module (IGXModuleReq).
#include "com_tavoware_req_ReqModule.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE req
GX_NATIVE(ReqModule, createReqMgrnative, &IGXModuleReq::CreateReqMgr, (Out), Wrap<"com/tavoware/types/COM">)
GX_NATIVE(ReqModule, createReqMgrByNamenative, &IGXModuleReq::CreateReqMgrByName, (Str, Com, Out),
          Wrap<"com/tavoware/types/COM">)
