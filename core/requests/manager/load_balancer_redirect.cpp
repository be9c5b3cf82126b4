// Asking the load balancer and sending its redirect.
#include "load_balancer_redirect.h"

#include <cstdio>

#include "gx/context_functions.h"
#include "gx/control_values.h"
#include "gx/iids.h"
#include "gx/loadb.h"
#include "gx/ptr.h"

bool GXAskLoadBalancer(IGXContext* context, GUID* classId, IGXValList* input, GXLoadBalancerAnswer* answer) {
  if (!context) return false;
  GXPtr<IGXLoadB> balancer;
  if (GXContextGetObject(context, GX_LOADB_NAME, IID_IGXLoadB, balancer.put_void()) != GX_OK || !balancer)
    return false;
  int32_t offeredHost = 0, offeredPort = 0;
  GXGetValListInt(input, GXREQ_VALUE_LB_HOST, &offeredHost);
  GXGetValListInt(input, GXREQ_VALUE_LB_PORT, &offeredPort);
  unsigned long host = static_cast<uint32_t>(offeredHost);
  unsigned short port = static_cast<unsigned short>(offeredPort & 0xFFFF);
  char chosen = 0;
  unsigned long x = 0, y = 0;
  HRESULT hr = balancer->GetServerToExecOn(classId, input, &host, &port, &chosen, &x, &y);
  balancer.reset();
  answer->redirect = hr == GX_OK && chosen && host != 0 && port != 0;
  answer->host = host;
  answer->port = port;
  answer->hops = GXGetValListInt(input, GXREQ_VALUE_HOPS);
  return true;
}

HRESULT GXSendRedirect(IGXConn* connection, bool hasStream, unsigned long requestKey,
                       const GXLoadBalancerAnswer& answer) {
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%d;%d;%d;", static_cast<int32_t>(answer.host),
                                   static_cast<int>(answer.port), static_cast<int>(answer.hops));
  if (length < 0 || static_cast<size_t>(length) >= sizeof text) return GXE_NOTAVAILABLE;
  return connection->Send(hasStream ? GXCONN_MORE_REPLY : GXCONN_LAST_REPLY, GXREQ_REDIRECT_TYPE,
                          requestKey, reinterpret_cast<const uint8_t*>(text),
                          static_cast<unsigned long>(length) + 1, 0);
}
