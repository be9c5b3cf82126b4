// The natives of com.tavoware.prot.ProtMgrN: the protocol manager's connection notification object (IGXNotify).
#include "com_tavoware_prot_ProtMgrN.h"
#include "jbprot.h"
#include "rows/req_rows.h"

GX_JBREQ_ROWS_Notify(ProtMgrN)
