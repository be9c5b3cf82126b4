// The natives of com.tavoware.req.RequestNotifySRC: a request's notification source (IGXNotifySource).
#include "com_tavoware_req_RequestNotifySRC.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE req
GX_JBREQ_ROWS_NotifySRC(RequestNotifySRC)
