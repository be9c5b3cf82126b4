// The natives of com.tavoware.reqp.ReqPModuleCC: the remote request module's connection manager holder (IGXConnMgrClient).
#include "com_tavoware_reqp_ReqPModuleCC.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE reqp
GX_HOLDER_NATIVES(ReqPModuleCC, IGXConnMgrClient)
