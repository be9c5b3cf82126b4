// The natives of com.tavoware.conn.ConnMgrEMC: the connection manager's event manager holder (IGXEventMgrClient).
#include "com_tavoware_conn_ConnMgrEMC.h"
#include "jbconn.h"

GX_HOLDER_NATIVES(ConnMgrEMC, IGXEventMgrClient)
