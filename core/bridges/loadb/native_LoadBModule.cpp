// The native of com.tavoware.loadb.LoadBModule: the load balancer module
// (IGXModuleLoadB).
#include "com_tavoware_loadb_LoadBModule.h"
#include "jbloadb.h"

GX_NATIVE(LoadBModule, createLoadBnative, &IGXModuleLoadB::CreateLoadB, (Out), Wrap<"com/tavoware/types/COM">)
