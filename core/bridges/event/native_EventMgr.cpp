// The natives of com.tavoware.event.EventMgr: the event manager (IGXEventMgr).
// A timer comes back as an Event, an alarm as a plain COM.
#include "com_tavoware_event_EventMgr.h"
#include "jbevent.h"

GX_NATIVE(EventMgr, createEventnative, &IGXEventMgr::CreateEvent, (Out), Wrap<"com/tavoware/event/Event">)
GX_NATIVE(EventMgr, createTimernative, &IGXEventMgr::CreateTimer, (Int, Int, Com, Out), Wrap<"com/tavoware/event/Event">)
GX_NATIVE(EventMgr, getEventnative, &IGXEventMgr::GetEvent, (Int, Int, Out), Value)
GX_NATIVE(EventMgr, setEventnative, &IGXEventMgr::SetEvent, (Com, Int), Code)
GX_NATIVE(EventMgr, clearEventsnative, &IGXEventMgr::ClearEvents, (Com), Code)
GX_NATIVE(EventMgr, createAlarmnative, &IGXEventMgr::CreateAlarm, (Int, Int, Com, Out), Wrap<"com/tavoware/types/COM">)
