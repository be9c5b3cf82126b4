// The natives of com.tavoware.reposit.RepositELC: the result cache module's event log holder (IGXEventLogClient).
#include "com_tavoware_reposit_RepositELC.h"
#include "jbreposit.h"

GX_HOLDER_NATIVES(RepositELC, IGXEventLogClient)
