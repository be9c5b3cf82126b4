// The natives of com.tavoware.conn.ConnMgrTC: the connection manager's thread module holder (IGXModuleThreadClient).
#include "com_tavoware_conn_ConnMgrTC.h"
#include "jbconn.h"

GX_HOLDER_NATIVES(ConnMgrTC, IGXModuleThreadClient)
