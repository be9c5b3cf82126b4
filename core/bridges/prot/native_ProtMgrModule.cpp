// The natives of com.tavoware.prot.ProtMgrModule: the protocol manager's module (IGXModuleProtMgr).
#include "com_tavoware_prot_ProtMgrModule.h"
#include "jbprot.h"

GX_NATIVE(ProtMgrModule, createProtMgrnative, &IGXModuleProtMgr::CreateProtMgr, (Out), Wrap<"com/tavoware/types/COM">)
