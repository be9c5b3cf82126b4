// The natives of com.tavoware.admincli.AdminCli: the engine's administration client (IGXNotify).
#include "com_tavoware_admincli_AdminCli.h"
#include "jbadmincli.h"
#include "rows/req_rows.h"

GX_JBREQ_ROWS_Notify(AdminCli)
