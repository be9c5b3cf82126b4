// The natives of com.tavoware.gds.GDSModuleELC: the directory module's event log holder (IGXEventLogClient).
#include "com_tavoware_gds_GDSModuleELC.h"
#include "jbgds.h"

GX_HOLDER_NATIVES(GDSModuleELC, IGXEventLogClient)
