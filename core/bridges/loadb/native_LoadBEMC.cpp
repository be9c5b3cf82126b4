// The natives of com.tavoware.loadb.LoadBEMC: the load balancer's event
// manager holder (IGXEventMgrClient).
#include "com_tavoware_loadb_LoadBEMC.h"
#include "jbloadb.h"

GX_HOLDER_NATIVES(LoadBEMC, IGXEventMgrClient)
