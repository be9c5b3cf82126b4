// The natives of com.tavoware.req.ReqMgrTC: a request manager's thread module holder (IGXModuleThreadClient).
#include "com_tavoware_req_ReqMgrTC.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE req
GX_HOLDER_NATIVES(ReqMgrTC, IGXModuleThreadClient)
