// The natives of com.tavoware.reqp.RequestPNotifySRC: a remote request's notification source (IGXNotifySource).
#include "com_tavoware_reqp_RequestPNotifySRC.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE reqp
GX_JBREQ_ROWS_NotifySRC(RequestPNotifySRC)
