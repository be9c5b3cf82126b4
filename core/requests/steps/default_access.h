// The configured default access level of the security step: the value
// "DefaultAccess" below "SECURITY\REQUEST\GROUPS\<application>", else below
// "SECURITY\REQUEST" (relative to the instance key). 0 or a missing value is
// not set. Kept per thread while the settings stay the same, so a changed
// value takes effect as soon as the configuration directory sees the change.
#pragma once

#include "gx/context.h"

// Bits of the level.
enum : unsigned long {
  GXACCESS_REFUSE_NO_DECISION = 1,  // refuse callers the ACL says nothing about
  GXACCESS_REFUSE_UNDECIDED = 2,    // refuse whenever no ACL decision can be made (and as bit 1)
};

// The application's level, else the level for every request, else `def`.
// An empty or null application has no group of its own.
unsigned long GetDefaultAccessLevel(IGXContext* context, const char* application, unsigned long def);
