// The natives of com.tavoware.reqp.ReqPModuleEC: the remote request module's event log holder (IGXEventLogClient).
#include "com_tavoware_reqp_ReqPModuleEC.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE reqp
GX_HOLDER_NATIVES(ReqPModuleEC, IGXEventLogClient)
