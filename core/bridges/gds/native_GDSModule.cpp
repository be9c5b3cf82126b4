// The natives of com.tavoware.gds.GDSModule: the configuration directory module (IGXModuleGDS).
#include "com_tavoware_gds_GDSModule.h"
#include "jbgds.h"

GX_NATIVE(GDSModule, getLocalRootnative, &IGXModuleGDS::GetLocalRoot, (Out), Wrap<"com/tavoware/gds/GDSKey">)
GX_NATIVE(GDSModule, initCachenative, &IGXModuleGDS::InitCache, (), Code)
