// The natives of com.tavoware.gds.GDSModuleEMC: the directory module's event manager holder (IGXEventMgrClient).
#include "com_tavoware_gds_GDSModuleEMC.h"
#include "jbgds.h"

GX_HOLDER_NATIVES(GDSModuleEMC, IGXEventMgrClient)
