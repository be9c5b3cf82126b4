// The configured default access level of the security step: the value
// "DefaultAccess" below "SECURITY\REQUEST\GROUPS\<application>", else below
// "SECURITY\REQUEST" (relative to the instance key). 0 or a missing value is
// not set. Kept per thread while the settings stay the same, so a changed
// value takes effect as soon as the configuration directory sees the change.
#pragma once

#include "gx/context.h"
#include "gx/setting_rows.h"

// Bits of the level.
enum : unsigned long {
  GXACCESS_REFUSE_NO_DECISION = 1,  // refuse callers the ACL says nothing about
  GXACCESS_REFUSE_UNDECIDED = 2,    // refuse whenever no ACL decision can be made (and as bit 1)
};

// The application's level, else the level for every request, else `def`.
// An empty or null application has no group of its own.
unsigned long GetDefaultAccessLevel(IGXContext* context, const char* application, unsigned long def);

// The application's row first, then the one for every request.
inline constexpr GXSettingRow kDefaultAccessRows[] = {
    {.path = "SECURITY\\REQUEST\\GROUPS\\<application>",
     .name = "DefaultAccess",
     .min = 0,
     .max = 0xFFFFFFFF,
     .zeroMeans = "not set: SECURITY\\REQUEST's level is used",
     .effect = GXSettingEffect::EachUse,
     .description = "the security step's default access level for the application's requests (bits as below)"},
    {.path = "SECURITY\\REQUEST",
     .name = "DefaultAccess",
     .min = 0,
     .max = 0xFFFFFFFF,
     .zeroMeans = "not set: callers the ACL says nothing about are refused, undecided ones let through",
     .effect = GXSettingEffect::EachUse,
     .description = "the security step's default access level, bits: 1 refuse callers the ACL says nothing about, "
                    "2 refuse whenever no ACL decision can be made"},
};
