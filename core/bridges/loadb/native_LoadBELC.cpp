// The natives of com.tavoware.loadb.LoadBELC: the load balancer's event log
// holder (IGXEventLogClient).
#include "com_tavoware_loadb_LoadBELC.h"
#include "jbloadb.h"

GX_HOLDER_NATIVES(LoadBELC, IGXEventLogClient)
