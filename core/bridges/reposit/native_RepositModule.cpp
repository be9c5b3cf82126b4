// The natives of com.tavoware.reposit.RepositModule: the result cache module (IGXModuleReposit).
#include "com_tavoware_reposit_RepositModule.h"
#include "jbreposit.h"

GX_NATIVE(RepositModule, createRepositnative, &IGXModuleReposit::CreateReposit, (Out), Wrap<"com/tavoware/types/COM">)
