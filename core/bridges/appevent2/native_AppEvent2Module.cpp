// The natives of com.tavoware.appevent2.AppEvent2Module: the second-generation
// event module (IGXModuleAppEvent2) and its event log holder.
#include "com_tavoware_appevent2_AppEvent2Module.h"
#include "jbappevent2.h"

GX_NATIVE(AppEvent2Module, createAppEventMgrnative, &IGXModuleAppEvent2::CreateAppEventMgr, (Out),
          Wrap<"com/tavoware/types/COM">)
GX_HOLDER_NATIVES(AppEvent2Module, IGXEventLogClient)
