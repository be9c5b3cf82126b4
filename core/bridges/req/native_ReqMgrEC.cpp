// The natives of com.tavoware.req.ReqMgrEC: a request manager's event log holder (IGXEventLogClient).
#include "com_tavoware_req_ReqMgrEC.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE req
GX_HOLDER_NATIVES(ReqMgrEC, IGXEventLogClient)
