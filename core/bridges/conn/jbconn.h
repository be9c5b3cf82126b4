// What the natives of libjbconn (com.tavoware.conn) share.
#pragma once

#include "gx/conn.h"
#include "gx/connmgr.h"
#include "gx/eventmgr.h"
#include "jbreq.h"

GX_JB_INTERFACE(IGXModuleConn);
GX_JB_INTERFACE(IGXConnMgr);
GX_JB_INTERFACE(IGXConnAccept);
GX_JB_INTERFACE(IGXConnCallback);
GX_JB_INTERFACE(IGXEvent);
GX_JB_INTERFACE(IGXEventMgrClient);

#define GX_JB_PACKAGE conn
