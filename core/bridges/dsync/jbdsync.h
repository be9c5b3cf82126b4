// What the natives of libjbdsync (com.tavoware.dsync) share.
#pragma once

#include "gx/dsync.h"
#include "lock_rows.h"

GX_JB_INTERFACE(IGXModuleDSync);
GX_JB_INTERFACE(IGXDSyncNode);

using namespace gx::jb::shape;

#define GX_JB_PACKAGE dsync
