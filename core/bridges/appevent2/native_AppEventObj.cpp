// The natives of com.tavoware.appevent2.AppEventObj: one event's name (in
// 256 bytes), attributes and actions (IGXAppEventObj).
#include "com_tavoware_appevent2_AppEventObj.h"
#include "jbappevent2.h"

// Gives Java one event object to read and change. Attributes travel as a whole value list, while
// actions are added one list at a time, read through an enumeration and deleted together. The
// changing calls return the engine's code.
GX_NATIVE(AppEventObj, getNamenative, &IGXAppEventObj::GetName, (Buf, Size), String<256>)
GX_NATIVE(AppEventObj, getAttributesnative, &IGXAppEventObj::GetAttributes, (Out), Wrap<"com/tavoware/util/ValList">)
GX_NATIVE(AppEventObj, setAttributesnative, &IGXAppEventObj::SetAttributes, (Com), Code)
GX_NATIVE(AppEventObj, addActionnative, &IGXAppEventObj::AddAction, (Com), Code)
GX_NATIVE(AppEventObj, enumActionsnative, &IGXAppEventObj::EnumActions, (Out),
          Wrap<"com/tavoware/util/ValList_EnumObject">)
GX_NATIVE(AppEventObj, deleteActionsnative, &IGXAppEventObj::DeleteActions, (), Code)
