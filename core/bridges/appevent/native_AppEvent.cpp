// The natives of com.tavoware.appevent.AppEvent: the first-generation event
// service (IGXAppEvent), whose events are value lists.
#include "com_tavoware_appevent_AppEvent.h"
#include "jbappevent.h"

// Binds each Java native to one IGXAppEvent method and states how arguments and result cross over.
// Rows ending in Code give Java the service's result code; the query and the enumeration give a
// wrapped object instead.
GX_NATIVE(AppEvent, registerEventnative, &IGXAppEvent::RegisterEvent, (Str, Com), Code)
GX_NATIVE(AppEvent, setEventnative, &IGXAppEvent::SetEvent, (Str, Int, Com), Code)
GX_NATIVE(AppEvent, enableEventnative, &IGXAppEvent::EnableEvent, (Str), Code)
GX_NATIVE(AppEvent, disableEventnative, &IGXAppEvent::DisableEvent, (Str), Code)
GX_NATIVE(AppEvent, deleteEventnative, &IGXAppEvent::DeleteEvent, (Str), Code)
GX_NATIVE(AppEvent, queryEventnative, &IGXAppEvent::QueryEvent, (Str, Out), Wrap<"com/tavoware/util/ValList">)
GX_NATIVE(AppEvent, enumEventsnative, &IGXAppEvent::EnumEvents, (Out), Wrap<"com/tavoware/util/ValList_EnumObject">)
