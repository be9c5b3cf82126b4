// The natives of com.tavoware.session.Session2wrap: a session, its lock
// (IGXLock) and its data, id, time-out and application (IGXSession; texts in
// 256 bytes).
#include "com_tavoware_session_Session2wrap.h"
#include "jbsession.h"

GX_JB_LOCK_ROWS(Session2wrap)
GX_NATIVE(Session2wrap, getSessionDatanative, &IGXSession::GetSessionData, (Out), Wrap<"com/tavoware/util/ValList">)
GX_NATIVE(Session2wrap, setSessionDatanative, &IGXSession::SetSessionData, (Com), Code)
GX_NATIVE(Session2wrap, getSessionIDnative, &IGXSession::GetSessionID, (Buf, Size), String<256>)
GX_NATIVE(Session2wrap, getSessionTimeoutnative, &IGXSession::GetSessionTimeout, (Out), Value)
GX_NATIVE(Session2wrap, getSessionFlagsnative, &IGXSession::GetSessionFlags, (Out), Value)
GX_NATIVE(Session2wrap, getSessionAppnative, &IGXSession::GetSessionApp, (Buf, Size), String<256>)
GX_NATIVE(Session2wrap, saveSessionnative, &IGXSession::SaveSession, (Int), Code)
