// What the natives of libjbtxnmgr (com.tavoware.txnmgr) share.
#pragma once

#include "gx/bean_container.h"
#include "gx/jb_shape.h"
#include "gx/trans.h"

// Declares the interfaces the native rows call through, brings in the argument roles and sets the
// package, all before any row.
GX_JB_INTERFACE(IGXTxnMgrModule);
GX_JB_INTERFACE(IGXTxnMgr);
GX_JB_INTERFACE(IGXTxnAssocMgr);
GX_JB_INTERFACE(IGXTxnListener);
GX_JB_INTERFACE(IGXTxnAssocListener);
GX_JB_INTERFACE(IGXTxnResource);
GX_JB_INTERFACE(IGXObjectId);

using namespace gx::jb::shape;

#define GX_JB_PACKAGE txnmgr
