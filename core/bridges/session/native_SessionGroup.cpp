// The natives of com.tavoware.session.SessionGroup: the sessions of one
// application (IGXSessionGroup).
#include "com_tavoware_session_SessionGroup.h"
#include "jbsession.h"

// The shape list follows the parameter order of GetSession: a text, an object and a number go in,
// and the Out place receives the session, which Wrap hands to Java as a Session2wrap. The list
// must change together with the interface method. The class name is only a string, so the compiler
// cannot check it against the Java class.
GX_NATIVE(SessionGroup, getSessionnative, &IGXSessionGroup::GetSession, (Str, Com, Int, Out),
          Wrap<"com/tavoware/session/Session2wrap">)
GX_NATIVE(SessionGroup, createSessionnative, &IGXSessionGroup::CreateSession, (Int, Int, Com, Str, Out),
          Wrap<"com/tavoware/session/Session2wrap">)
GX_NATIVE(SessionGroup, destroySessionnative, &IGXSessionGroup::DestroySession, (Str, Com), Code)
GX_NATIVE(SessionGroup, enumSessionsnative, &IGXSessionGroup::EnumSessions, (Out), Wrap<"com/tavoware/types/COM">)
GX_NATIVE(SessionGroup, getGroupAppnative, &IGXSessionGroup::GetGroupApp, (Buf, Size), String<256>)
GX_NATIVE(SessionGroup, operateSessionsnative, &IGXSessionGroup::OperateSessions, (Int), Code)
GX_NATIVE(SessionGroup, createSessionWithCBnative, &IGXSessionGroup::CreateSessionWithCB,
          (Int, Int, Com, Str, Str, Int, Out), Wrap<"com/tavoware/session/Session2wrap">)
GX_NATIVE(SessionGroup, getSessionCountnative, &IGXSessionGroup::GetSessionCount, (Int, Out), Value)
