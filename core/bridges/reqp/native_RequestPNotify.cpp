// The natives of com.tavoware.reqp.RequestPNotify: a remote request's notification object (IGXNotify).
#include "com_tavoware_reqp_RequestPNotify.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE reqp
GX_JBREQ_ROWS_Notify(RequestPNotify)
