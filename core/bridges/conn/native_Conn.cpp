// The natives of com.tavoware.conn.Conn: one connection between engines
// (IGXConn). sendnative sends the Java array's own bytes: a length beyond
// the array (a null one holds none) is refused with GXE_NOTAVAILABLE and nothing
// is sent, since the connection would read past the array and send process
// memory to the peer. Holders are made only after a 0 result; the buffers
// the connection handed out are released on every path.
#include "com_tavoware_conn_Conn.h"
#include "jbconn.h"

GX_NATIVE(Conn, closenative, &IGXConn::Close, (), Code)
GX_NATIVE_CHECKED(Conn, sendnative, &IGXConn::Send, (Int, Int, Int, Bytes, Int, Int), (SizeWithin<3, 4>), Code)
GX_NATIVE(Conn, sendBuffernative, &IGXConn::SendBuffer, (Int, Int, Int, Com, Int), Code)
GX_NATIVE(Conn, sendBufferRequestnative, &IGXConn::SendBufferRequest, (Int, Com, Out), Wrap<"com/tavoware/event/Event">)
GX_NATIVE(Conn, sendBufferRequestCallbacknative, &IGXConn::SendBufferRequestCallback, (Int, Com, Com, Int), Code)
// The last answer of a request comes with GXCONN_S_LAST: it is handed over
// as the others are (a holder made only for 0 would lose it).
GX_NATIVE(Conn, getNextBuffernative, &IGXConn::GetNextBuffer, (Com, Int, Out, Out),
          HolderAlso<GXCONN_S_LAST, "com/tavoware/types/getNextBufferIConn", Field<"buffer", "com/tavoware/util/Buffer">,
                     Field<"value">>)
GX_NATIVE(Conn, recvBuffernative, &IGXConn::RecvBuffer, (Out, Out, Out, Out),
          Holder<"com/tavoware/types/recvBufferIConn", Field<"first">, Field<"type">, Field<"requestKey">,
                 Field<"buffer", "com/tavoware/util/Buffer">>)
GX_NATIVE(Conn, createStreamnative, &IGXConn::CreateStream, (Int, Int, Out), Wrap<"com/tavoware/conn/ConnStream">)
GX_NATIVE(Conn, sendBufferWithEventnative, &IGXConn::SendBufferWithEvent, (Int, Int, Int, Int, Com, Out),
          Wrap<"com/tavoware/event/Event">)
GX_NATIVE(Conn, connBreakDetectionnative, &IGXConn::ConnBreakDetection, (Int), Code)
