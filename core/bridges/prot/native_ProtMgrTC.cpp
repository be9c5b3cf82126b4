// The natives of com.tavoware.prot.ProtMgrTC: the protocol manager's thread module holder (IGXModuleThreadClient).
#include "com_tavoware_prot_ProtMgrTC.h"
#include "jbprot.h"

GX_HOLDER_NATIVES(ProtMgrTC, IGXModuleThreadClient)
