// The natives of com.tavoware.conn.ConnMgr: the connection manager between
// engines (IGXConnMgr). Ports are their low 16 bits; makeConnnative's holder
// is made only after a 0 result, and the connection it got is released on
// every path.
#include "com_tavoware_conn_ConnMgr.h"
#include "jbconn.h"

GX_NATIVE(ConnMgr, shutdownnative, &IGXConnMgr::Shutdown, (), Code)
GX_NATIVE(ConnMgr, makeConnAcceptnative, &IGXConnMgr::MakeConnAccept, (Low16, Out), Wrap<"com/tavoware/conn/ConnAccept">)
GX_NATIVE(ConnMgr, makeConnnative, &IGXConnMgr::MakeConn, (Int, Low16, Out, Out),
          Holder<"com/tavoware/types/makeConnIConnMgr", Field<"conn", "com/tavoware/conn/Conn">, Field<"made">>)
