// The natives of com.tavoware.session.SessionModule: the session module
// (IGXModuleSession), its event log holder and its id generator
// (IGXSessionIDGen, ids in 256 bytes).
#include "com_tavoware_session_SessionModule.h"
#include "jbsession.h"

GX_NATIVE(SessionModule, getSessionGroupnative, &IGXModuleSession::GetSessionGroup, (Str, Out),
          Wrap<"com/tavoware/session/SessionGroup">)
GX_NATIVE(SessionModule, enumSessionGroupsnative, &IGXModuleSession::EnumSessionGroups, (Out),
          Wrap<"com/tavoware/types/COM">)
GX_NATIVE(SessionModule, operateSessionGroupsnative, &IGXModuleSession::OperateSessionGroups, (Int), Code)
GX_HOLDER_NATIVES(SessionModule, IGXEventLogClient)
GX_NATIVE(SessionModule, generateSessIDnative, &IGXSessionIDGen::GenerateSessID, (Int, Size, Buf), String<256>)
GX_NATIVE(SessionModule, generateVariantIDnative, &IGXSessionIDGen::GenerateVariantID, (Str, Int, Size, Buf),
          String<256>)
GX_NATIVE(SessionModule, mapToBaseIDnative, &IGXSessionIDGen::MapToBaseID, (Str, Int, Size, Buf), String<256>)
