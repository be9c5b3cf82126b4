// The natives of com.tavoware.gms.GMSModuleEMC: the group messaging module's
// event manager holder (IGXEventMgrClient).
#include "com_tavoware_gms_GMSModuleEMC.h"
#include "jbgms.h"

GX_HOLDER_NATIVES(GMSModuleEMC, IGXEventMgrClient)
