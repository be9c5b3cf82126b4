// What the natives of libjbreq (com.tavoware.req) and libjbreqp
// (com.tavoware.reqp) share: the interfaces their rows name.
#pragma once

#include "gx/eventlog.h"
#include "gx/jb_shape.h"
#include "gx/module.h"
#include "gx/notify.h"
#include "gx/protmgr.h"
#include "gx/queue.h"
#include "gx/reqmgr.h"
#include "gx/reqremote.h"
#include "gx/request.h"

// Declares the interfaces that the rows name as method owners and opens the shape namespace, so
// that rows can write Com, Out or Wrap unqualified. GX_JB_PACKAGE is left to the including file,
// because several packages build on this header.
GX_JB_INTERFACE(IGXModuleReq);
GX_JB_INTERFACE(IGXReqMgrCB);
GX_JB_INTERFACE(IGXRequestMgr);
GX_JB_INTERFACE(IGXRequest);
GX_JB_INTERFACE(IGXRequestAdmin);
GX_JB_INTERFACE(IGXNotify);
GX_JB_INTERFACE(IGXNotifySource);
GX_JB_INTERFACE(IGXQueue);
GX_JB_INTERFACE(IGXConn);
GX_JB_INTERFACE(IGXProt);
GX_JB_INTERFACE(IGXModuleReqRemote);
GX_JB_INTERFACE(IGXEventLogClient);
GX_JB_INTERFACE(IGXQueueClient);
GX_JB_INTERFACE(IGXModuleThreadClient);
GX_JB_INTERFACE(IGXConnMgrClient);

using namespace gx::jb::shape;
