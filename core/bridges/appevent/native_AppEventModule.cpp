// The natives of com.tavoware.appevent.AppEventModule: the first-generation
// event module (IGXModuleAppEvent) and its event log holder.
#include "com_tavoware_appevent_AppEventModule.h"
#include "jbappevent.h"

GX_NATIVE(AppEventModule, createAppEventnative, &IGXModuleAppEvent::CreateAppEvent, (Out), Wrap<"com/tavoware/types/COM">)
GX_HOLDER_NATIVES(AppEventModule, IGXEventLogClient)
