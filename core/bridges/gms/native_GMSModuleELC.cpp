// The natives of com.tavoware.gms.GMSModuleELC: the group messaging module's
// event log holder (IGXEventLogClient).
#include "com_tavoware_gms_GMSModuleELC.h"
#include "jbgms.h"

GX_HOLDER_NATIVES(GMSModuleELC, IGXEventLogClient)
