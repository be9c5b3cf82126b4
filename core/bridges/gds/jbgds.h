// What the natives of libjbgds (com.tavoware.gds) share.
#pragma once

#include "gx/gds.h"
#include "jbreq.h"

GX_JB_INTERFACE(IGXModuleGDS);
GX_JB_INTERFACE(IGXGDSKey);
GX_JB_INTERFACE(IGXEventMgrClient);

#define GX_JB_PACKAGE gds
