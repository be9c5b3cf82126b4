// The natives of com.tavoware.admincli.AdminCliProt: the administration
// client's protocol handler (IGXProt) and its request manager holder
// (IGXRequestMgrClient).
#include "com_tavoware_admincli_AdminCliProt.h"
#include "jbadmincli.h"
#include "rows/req_rows.h"

GX_JBREQ_ROWS_Prot(AdminCliProt)
GX_HOLDER_NATIVES(AdminCliProt, IGXRequestMgrClient)
