// Extension helpers: the session of the current thread, and the session
// kinds a module object asks for.
#pragma once

#include <gxplat.h>

#include "IGXContext.h"
#include "IGXSession2.h"

#define GXSESSION_LOCAL 1
#define GXSESSION_DISTRIB 2
#define GXSESSION_CLUSTER 4

HRESULT GXContextGetThreadSession(IGXContext* context, unsigned long flags, LPCSTR application, IGXSession2** out);
