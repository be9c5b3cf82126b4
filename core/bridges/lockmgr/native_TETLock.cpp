// The natives of com.tavoware.lockmgr.TETLock: a named lock (IGXLock).
#include "com_tavoware_lockmgr_TETLock.h"
#include "jblockmgr.h"

GX_JB_LOCK_ROWS(TETLock)
