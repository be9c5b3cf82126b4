// The natives of com.tavoware.conn.ConnMgrELC: the connection manager's event log holder (IGXEventLogClient).
#include "com_tavoware_conn_ConnMgrELC.h"
#include "jbconn.h"

GX_HOLDER_NATIVES(ConnMgrELC, IGXEventLogClient)
