// The natives of com.tavoware.conn.ConnStream: an output stream on a
// connection (IGXStream). sendnative sends the converted text: a length
// beyond it (a null text holds none) is refused with GXE_NOTAVAILABLE and nothing
// is sent.
#include "com_tavoware_conn_ConnStream.h"
#include "jbconn.h"

GX_NATIVE_CHECKED(ConnStream, sendnative, &IGXStream::Send, (Int, Str, Int), (SizeWithin<1, 2>), Code)
GX_NATIVE(ConnStream, sendBuffernative, &IGXStream::SendBuffer, (Int, Com), Code)
GX_NATIVE(ConnStream, flushnative, &IGXStream::Flush, (), Code)
GX_NATIVE(ConnStream, closenative, &IGXStream::Close, (), Code)
GX_NATIVE(ConnStream, getBuffernative, &IGXStream::GetBuffer, (Out, Out),
          Holder<"com/tavoware/types/getBufferIStream", Field<"length">, Field<"buffer", "com/tavoware/util/Buffer">>)
GX_NATIVE(ConnStream, getAttributesnative, &IGXStream::GetAttributes, (Int, Out), Value)
GX_NATIVE(ConnStream, setAttributesnative, &IGXStream::SetAttributes, (Int, InOut), Value)
