// What the natives of libjbmailbox (com.tavoware.mailbox) share.
#pragma once

#include "gx/eventlog.h"
#include "gx/jb_secret.h"
#include "gx/jb_shape.h"
#include "gx/mailbox.h"

GX_JB_INTERFACE(IGXModuleMailbox);
GX_JB_INTERFACE(IGXMailbox);
GX_JB_INTERFACE(IGXEventLogClient);

using namespace gx::jb::shape;

#define GX_JB_PACKAGE mailbox
