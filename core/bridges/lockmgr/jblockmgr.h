// What the natives of libjblockmgr (com.tavoware.lockmgr) share.
#pragma once

#include "gx/extensions.h"
#include "lock_rows.h"

GX_JB_INTERFACE(IGXLockManager);

using namespace gx::jb::shape;

#define GX_JB_PACKAGE lockmgr
