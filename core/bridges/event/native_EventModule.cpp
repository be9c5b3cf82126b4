// The natives of com.tavoware.event.EventModule: the engine's event module (IGXModuleEvent).
#include "com_tavoware_event_EventModule.h"
#include "jbevent.h"

GX_NATIVE(EventModule, createEventMgrnative, &IGXModuleEvent::CreateEventMgr, (Out), Wrap<"com/tavoware/types/COM">)
