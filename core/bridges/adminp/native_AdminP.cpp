// The natives of com.tavoware.adminp.AdminP: the administration step's executor (IGXExec).
#include "com_tavoware_adminp_AdminP.h"
#include "jbadminp.h"

GX_NATIVE(AdminP, executenative, &IGXExec::Execute, (Int, Com, Com, Com, Int, Int, Int, Com, Com), Code)
