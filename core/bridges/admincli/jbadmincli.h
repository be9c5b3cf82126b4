// What the natives of libjbadmincli (com.tavoware.admincli) share.
#pragma once

#include "gx/admincli.h"
#include "jbreq.h"

GX_JB_INTERFACE(IGXModuleProt);
GX_JB_INTERFACE(IGXRequestMgrClient);

#define GX_JB_PACKAGE admincli
