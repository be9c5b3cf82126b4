// The natives of com.tavoware.req.Request: a request (IGXRequest).
#include "com_tavoware_req_Request.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE req
GX_JBREQ_ROWS_Request(Request)
