// The request reader's use of the load balancer: asking where a request
// should run, and the redirect reply that sends the web connector elsewhere.
#pragma once

#include "gx/conn.h"
#include "gx/context.h"
#include "gx/value.h"

// The redirect's message type: kind 5 (load balancing), 1, subtype 3.
constexpr unsigned long GXREQ_REDIRECT_TYPE = 0x05010003;

struct GXLoadBalancerAnswer {
  bool redirect = false;   // run on host:port, not here
  unsigned long host = 0;  // IPv4 address as a number
  unsigned short port = 0;
  long hops = 0;           // the hop count after the load balancer raised it
};

// False when no load balancer is registered. Otherwise true, with the
// answer: a redirect needs result 0, the choice flag and a nonzero host and port.
bool GXAskLoadBalancer(IGXContext* context, GUID* classId, IGXValList* input, GXLoadBalancerAnswer* answer);

// Sends "host;port;hops;" with its NUL on the connection under the request key:
// as the last reply (0xBEEF) when the request has no output stream, else
// as one of several (0xF00D).
HRESULT GXSendRedirect(IGXConn* connection, bool hasStream, unsigned long requestKey,
                       const GXLoadBalancerAnswer& answer);
