// The natives of com.tavoware.reqp.RequestPProt: the remote request module's protocol handler (IGXProt).
#include "com_tavoware_reqp_RequestPProt.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE reqp
GX_JBREQ_ROWS_Prot(RequestPProt)
