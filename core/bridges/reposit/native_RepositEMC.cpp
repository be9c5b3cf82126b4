// The natives of com.tavoware.reposit.RepositEMC: the result cache module's event manager holder (IGXEventMgrClient).
#include "com_tavoware_reposit_RepositEMC.h"
#include "jbreposit.h"

GX_HOLDER_NATIVES(RepositEMC, IGXEventMgrClient)
