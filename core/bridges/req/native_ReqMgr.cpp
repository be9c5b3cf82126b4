// The natives of com.tavoware.req.ReqMgr: a request manager (IGXRequestMgr).
#include "com_tavoware_req_ReqMgr.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE req
GX_JBREQ_ROWS_ReqMgr(ReqMgr)
