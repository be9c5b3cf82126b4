// The natives of com.tavoware.conn.ConnAccept: a listener (IGXConnAccept).
#include "com_tavoware_conn_ConnAccept.h"
#include "jbconn.h"

GX_NATIVE(ConnAccept, closenative, &IGXConnAccept::Close, (), Code)
GX_NATIVE(ConnAccept, acceptnative, &IGXConnAccept::Accept, (Out), Wrap<"com/tavoware/conn/Conn">)
