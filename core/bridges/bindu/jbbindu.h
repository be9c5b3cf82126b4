// What the natives of libjbbindu (com.tavoware.bindu) share.
#pragma once

#include "gx/binder.h"
#include "jbreq.h"

GX_JB_INTERFACE(IGXBinder);
GX_JB_INTERFACE(IGXModule);
GX_JB_INTERFACE(IGXBinderClient);
GX_JB_INTERFACE(IGXModuleReqRemoteClient);

#define GX_JB_PACKAGE bindu
