// The natives of com.tavoware.event.EventMgrELC: the event manager's event log holder (IGXEventLogClient).
#include "com_tavoware_event_EventMgrELC.h"
#include "jbevent.h"

GX_HOLDER_NATIVES(EventMgrELC, IGXEventLogClient)
