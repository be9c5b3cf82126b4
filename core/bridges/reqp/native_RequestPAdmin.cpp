// The natives of com.tavoware.reqp.RequestPAdmin: a remote request's administration view (IGXRequestAdmin).
#include "com_tavoware_reqp_RequestPAdmin.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE reqp
GX_JBREQ_ROWS_RequestAdmin(RequestPAdmin)
