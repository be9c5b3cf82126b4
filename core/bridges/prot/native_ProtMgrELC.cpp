// The natives of com.tavoware.prot.ProtMgrELC: the protocol manager's event log holder (IGXEventLogClient).
#include "com_tavoware_prot_ProtMgrELC.h"
#include "jbprot.h"

GX_HOLDER_NATIVES(ProtMgrELC, IGXEventLogClient)
