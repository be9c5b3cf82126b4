// What the natives of libjbodbc (com.tavoware.odbc) share: the rows of the
// com.tavoware.data classes that its classes mirror, and the interfaces of
// the ODBC driver's own machinery.
#pragma once

#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/request.h"
#include "gx/request_step.h"
#include "gx/trans.h"
#include "jbdata.h"

#undef GX_JB_PACKAGE
#define GX_JB_PACKAGE odbc

GX_JB_INTERFACE(IGXAsyncDAEOp);
GX_JB_INTERFACE(IGXTableOps);
GX_JB_INTERFACE(IGXTransResource);
GX_JB_INTERFACE(IGXRequestStep);
GX_JB_INTERFACE(IGXRequest);
GX_JB_INTERFACE(IGXEventTimerCallback);
GX_JB_INTERFACE(IGXEventLogClient);
GX_JB_INTERFACE(IGXEventMgrClient);
