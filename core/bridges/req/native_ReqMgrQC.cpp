// The natives of com.tavoware.req.ReqMgrQC: a request manager's queue holder (IGXQueueClient).
#include "com_tavoware_req_ReqMgrQC.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE req
GX_HOLDER_NATIVES(ReqMgrQC, IGXQueueClient)
