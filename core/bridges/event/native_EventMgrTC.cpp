// The natives of com.tavoware.event.EventMgrTC: the event manager's thread module holder (IGXModuleThreadClient).
#include "com_tavoware_event_EventMgrTC.h"
#include "jbevent.h"

GX_HOLDER_NATIVES(EventMgrTC, IGXModuleThreadClient)
