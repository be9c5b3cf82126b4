// The natives of com.tavoware.event.Event: one event (IGXEvent).
#include "com_tavoware_event_Event.h"
#include "jbevent.h"

GX_NATIVE(Event, setnative, &IGXEvent::Set, (), Code)
GX_NATIVE(Event, getnative, &IGXEvent::Get, (Int, Out), Value)
GX_NATIVE(Event, getMasknative, &IGXEvent::GetMask, (Out), Value)
