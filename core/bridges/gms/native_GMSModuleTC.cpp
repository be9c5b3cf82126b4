// The natives of com.tavoware.gms.GMSModuleTC: the group messaging module's
// thread module holder (IGXModuleThreadClient).
#include "com_tavoware_gms_GMSModuleTC.h"
#include "jbgms.h"

GX_HOLDER_NATIVES(GMSModuleTC, IGXModuleThreadClient)
