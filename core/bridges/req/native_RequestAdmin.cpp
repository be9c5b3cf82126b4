// The natives of com.tavoware.req.RequestAdmin: a request's administration view (IGXRequestAdmin).
#include "com_tavoware_req_RequestAdmin.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE req
GX_JBREQ_ROWS_RequestAdmin(RequestAdmin)
