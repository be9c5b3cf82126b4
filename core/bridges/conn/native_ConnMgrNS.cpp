// The natives of com.tavoware.conn.ConnMgrNS: the connection manager as a source of notices (IGXNotifySource).
#include "com_tavoware_conn_ConnMgrNS.h"
#include "jbconn.h"
#include "rows/req_rows.h"

GX_JBREQ_ROWS_NotifySRC(ConnMgrNS)
