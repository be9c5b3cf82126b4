// The inbound side: the accept loop on the administration port and the
// serving of one request, which runs under the request lock for the whole
// process. Client connections are served from the client loop
// (client_loop.h); a connection that comes through Accept (a key holder)
// is served by a thread of its own.
#pragma once

#include "gx/connmgr.h"
#include "request_frame.h"

namespace gx::tas {

// Accepts until the listener ends (0x801F0024), a thread per connection.
// Takes over one reference of `listener`.
void RunAccept(IGXConnAccept* listener);
// Serves one client until its connection breaks. Takes over one reference.
void RunInboundConn(IGXConn* conn);

// Who is at the other end of the connection: its address (a client of the
// TLS front: the front's client), its port, whether it proved the key.
ClientState IdentifyClient(IGXConn* conn);
// Serves one request of the connection under the request lock; a client of
// the roster (`counted`) is idle again afterwards. False when the server
// is stopping: the connection is to end.
bool ServeOne(IGXConn* conn, ClientState* client, bool counted, unsigned long first, unsigned long type,
              unsigned long id, IGXBuffer* message);
// The connection ended: a running deployment action keeps the client's
// state until it ends, then the state goes.
void EndClient(ClientState* client);

}  // namespace gx::tas
