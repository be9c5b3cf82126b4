// What the natives of libjbprot (com.tavoware.prot) share.
#pragma once

#include "jbreq.h"

GX_JB_INTERFACE(IGXProtMgr);
GX_JB_INTERFACE(IGXModuleProtMgr);

#define GX_JB_PACKAGE prot
