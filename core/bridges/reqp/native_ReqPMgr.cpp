// The natives of com.tavoware.reqp.ReqPMgr: a remote request manager (IGXRequestMgr).
#include "com_tavoware_reqp_ReqPMgr.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE reqp
GX_JBREQ_ROWS_ReqMgr(ReqPMgr)
