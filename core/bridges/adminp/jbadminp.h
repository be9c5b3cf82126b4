// What the natives of libjbadminp (com.tavoware.adminp) share.
#pragma once

#include "gx/exec.h"
#include "jbreq.h"

GX_JB_INTERFACE(IGXExec);

#define GX_JB_PACKAGE adminp
