// The natives of com.tavoware.conn.ConnModule: the engine's connection module (IGXModuleConn).
#include "com_tavoware_conn_ConnModule.h"
#include "jbconn.h"

GX_NATIVE(ConnModule, createConnMgrnative, &IGXModuleConn::CreateConnMgr, (Out), Wrap<"com/tavoware/conn/ConnMgr">)
