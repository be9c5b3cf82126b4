// The natives of com.tavoware.dsync.DSyncModule: the state synchroniser (IGXModuleDSync).
#include "com_tavoware_dsync_DSyncModule.h"
#include "jbdsync.h"

GX_NATIVE(DSyncModule, getRootNodenative, &IGXModuleDSync::GetRootNode, (Str, Out), Wrap<"com/tavoware/dsync/DSyncNode">)
GX_NATIVE(DSyncModule, startupnative, &IGXModuleDSync::Startup, (), Code)
GX_NATIVE(DSyncModule, shutdownnative, &IGXModuleDSync::Shutdown, (), Code)
