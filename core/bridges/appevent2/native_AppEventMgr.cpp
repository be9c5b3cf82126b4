// The natives of com.tavoware.appevent2.AppEventMgr: the engine's event
// manager (IGXAppEventMgr). A trigger's synchronous flag is a byte: the low
// 8 bits of the Java int, sign-extended.
#include "com_tavoware_appevent2_AppEventMgr.h"
#include "jbappevent2.h"

GX_NATIVE(AppEventMgr, createEventnative, &IGXAppEventMgr::CreateEvent, (Str, Out),
          Wrap<"com/tavoware/appevent2/AppEventObj">)
GX_NATIVE(AppEventMgr, registerEventnative, &IGXAppEventMgr::RegisterEvent, (Com), Code)
GX_NATIVE(AppEventMgr, getEventnative, &IGXAppEventMgr::GetEvent, (Str, Out), Wrap<"com/tavoware/appevent2/AppEventObj">)
GX_NATIVE(AppEventMgr, triggerEventnative, &IGXAppEventMgr::TriggerEvent, (Str, Com, Low8), Code)
GX_NATIVE(AppEventMgr, enableEventnative, &IGXAppEventMgr::EnableEvent, (Str), Code)
GX_NATIVE(AppEventMgr, disableEventnative, &IGXAppEventMgr::DisableEvent, (Str), Code)
GX_NATIVE(AppEventMgr, deleteEventnative, &IGXAppEventMgr::DeleteEvent, (Str), Code)
GX_NATIVE(AppEventMgr, enumEventsnative, &IGXAppEventMgr::EnumEvents, (Out),
          Wrap<"com/tavoware/appevent2/AppEventObj_EnumObject">)
