// The natives of com.tavoware.extdata.ExtData: the session each thread works
// for (IGXModuleExtensionData). The last argument of each is the thread; a
// null one is the calling thread. The id is read into 512 bytes.
#include "com_tavoware_extdata_ExtData.h"
#include "jbextdata.h"

GX_NATIVE(ExtData, saveSessionInfonative, &IGXModuleExtensionData::SaveSessionInfo, (Str, Int, Int, Com), Code)
GX_NATIVE(ExtData, getSessionIDnative, &IGXModuleExtensionData::GetSessionID, (Buf, Size, Com), String<512>)
GX_NATIVE(ExtData, getSessionTimeoutnative, &IGXModuleExtensionData::GetSessionTimeout, (Out, Com), Value)
GX_NATIVE(ExtData, getSessionFlagsnative, &IGXModuleExtensionData::GetSessionFlags, (Out, Com), Value)
GX_NATIVE(ExtData, removeSessionInfonative, &IGXModuleExtensionData::RemoveSessionInfo, (Com), Code)
