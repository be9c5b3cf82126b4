// The natives of com.tavoware.odbc.ConnCacheCB: the timer callback of the ODBC driver's connection cache cleaner (IGXEventTimerCallback).
#include "com_tavoware_odbc_ConnCacheCB.h"
#include "jbodbc.h"

GX_NATIVE(ConnCacheCB, executenative, &IGXEventTimerCallback::Execute, (), Code)
