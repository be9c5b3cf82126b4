// What the natives of libjbsession (com.tavoware.session) share.
#pragma once

#include "gx/eventlog.h"
#include "gx/security.h"
#include "lock_rows.h"

GX_JB_INTERFACE(IGXModuleSession);
GX_JB_INTERFACE(IGXSessionGroup);
GX_JB_INTERFACE(IGXSession);
GX_JB_INTERFACE(IGXSessionIDGen);
GX_JB_INTERFACE(IGXEventLogClient);

using namespace gx::jb::shape;

#define GX_JB_PACKAGE session
