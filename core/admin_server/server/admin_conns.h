// The inbound side: the accept loop on the administration port and one
// thread per client connection, which serves its requests one at a time
// for the whole process (the request lock).
#pragma once

#include "gx/connmgr.h"

namespace gx::tas {

// Accepts until the listener ends (0x801F0024), a thread per connection.
// Takes over one reference of `listener`.
void RunAccept(IGXConnAccept* listener);
// Serves one client until its connection breaks. Takes over one reference.
void RunInboundConn(IGXConn* conn);

}  // namespace gx::tas
