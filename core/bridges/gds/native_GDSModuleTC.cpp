// The natives of com.tavoware.gds.GDSModuleTC: the directory module's thread module holder (IGXModuleThreadClient).
#include "com_tavoware_gds_GDSModuleTC.h"
#include "jbgds.h"

GX_HOLDER_NATIVES(GDSModuleTC, IGXModuleThreadClient)
