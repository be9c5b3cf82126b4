// The natives of com.tavoware.reqp.RequestP: a remote request (IGXRequest).
#include "com_tavoware_reqp_RequestP.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE reqp
GX_JBREQ_ROWS_Request(RequestP)
