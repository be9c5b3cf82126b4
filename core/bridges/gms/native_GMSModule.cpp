// The natives of com.tavoware.gms.GMSModule: the group messaging module
// (IGXModuleGMS), which looks up and joins groups.
#include "com_tavoware_gms_GMSModule.h"
#include "jbgms.h"

GX_NATIVE(GMSModule, lookupGMSGroupnative, &IGXModuleGMS::LookupGMSGroup, (Str, Out), Wrap<"com/tavoware/gms/GMSGroup">)
GX_NATIVE(GMSModule, joinGMSGroupnative, &IGXModuleGMS::JoinGMSGroup, (Str, Int, Int, Int, Int, Int, Int, Int, Out),
          Wrap<"com/tavoware/gms/GMSGroup">)
