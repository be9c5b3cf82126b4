// The session functions of the context: a caller's session, the count of an
// application's sessions, sessions made (with or without a callback event)
// and destroyed, each through the group of the session module registered as
// "IID_IGXModuleSession".
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/security.h"

namespace {

// The group of `application`: 0 and the group, or the lookup's, the
// module's or GXE_NOTAVAILABLE for none.
HRESULT Group(IGXContext* context, const char* application, GXPtr<IGXSessionGroup>& group) {
  // Checked here for every session function of this file, so the public ones test only what is
  // their own: the output pointer and, where one is required, the session id.
  if (!context || !application) return GXE_POINTER;
  GXPtr<IGXModuleSession> module;
  HRESULT hr = GXContextGetObject(context, GX_SESSION_MODULE_NAME, IID_IGXModuleSession, module.put_void());
  // A result other than GX_OK goes back unchanged, so the caller can see which step failed.
  if (hr != GX_OK) return hr;
  hr = module->GetSessionGroup(application, group.put());
  if (hr != GX_OK) return hr;
  // A module may answer GX_OK and hand over no group; turning that into an error lets callers use
  // the group without a test of their own.
  return group ? GX_OK : GXE_NOTAVAILABLE;
}

// *out set only for 0 and a session.
HRESULT Hand(HRESULT hr, GXPtr<IGXSession>& made, IGXObject** out) {
  // The result is tested before the pointer: a session that came along with a failure code stays
  // in `made` and never reaches the caller.
  if (hr != GX_OK) return hr;
  if (!made) return GXE_NOTAVAILABLE;
  *out = made.detach();
  return GX_OK;
}

}  // namespace

HRESULT GXContextGetSession(IGXContext* context, unsigned long flags, const char* application,
                            const char* sessionId, IGXSessionIDGen* ids, IGXObject** session) {
  // The output pointer is tested first so that it can be cleared; every later failure then leaves
  // the caller with a null session.
  if (!session) return GXE_POINTER;
  *session = nullptr;
  // A lookup needs an id, as destroying does. The two creating functions pass a null id on to the
  // group instead.
  if (!sessionId) return GXE_POINTER;
  GXPtr<IGXSessionGroup> group;
  if (HRESULT hr = Group(context, application, group); hr != GX_OK) return hr;
  GXPtr<IGXSession> found;
  // `found` goes to Hand by reference and the group's call is complete before Hand's body runs, so
  // Hand sees the session whatever the order in which the arguments are evaluated.
  return Hand(group->GetSession(sessionId, ids, flags, found.put()), found, session);
}

HRESULT GXContextGetSession(IGXContext* context, unsigned long flags, const char* application,
                            const char* sessionId, unsigned long, IGXObject** session) {
  // The pointer type of the null selects the overload above and not this one. The unnamed number
  // is dropped, and the group gets no generator.
  return GXContextGetSession(context, flags, application, sessionId, static_cast<IGXSessionIDGen*>(nullptr),
                             session);
}

HRESULT GXContextGetSessionCount(IGXContext* context, unsigned long flags, const char* application,
                                 unsigned long* count) {
  if (!count) return GXE_POINTER;
  *count = 0;
  GXPtr<IGXSessionGroup> group;
  if (HRESULT hr = Group(context, application, group); hr != GX_OK) return hr;
  // Counted into a local, so a group that writes a number and then fails still leaves the caller's
  // count at 0.
  unsigned long n = 0;
  if (HRESULT hr = group->GetSessionCount(flags, &n); hr != GX_OK) return hr;
  *count = n;
  return GX_OK;
}

HRESULT GXContextCreateSession(IGXContext* context, unsigned long flags, unsigned long timeout,
                               const char* application, const char* sessionId, IGXSessionIDGen* ids,
                               IGXObject** session) {
  if (!session) return GXE_POINTER;
  *session = nullptr;
  GXPtr<IGXSessionGroup> group;
  if (HRESULT hr = Group(context, application, group); hr != GX_OK) return hr;
  GXPtr<IGXSession> made;
  // The group takes `ids` before `sessionId`, the reverse of this function's own parameters.
  // Neither is checked here.
  return Hand(group->CreateSession(flags, timeout, ids, sessionId, made.put()), made, session);
}

HRESULT GXContextCreateSessionWithCB(IGXContext* context, unsigned long flags, unsigned long timeout,
                                     const char* application, const char* sessionId, IGXSessionIDGen* ids,
                                     const char* eventName, unsigned long callbackFlags, IGXObject** session) {
  if (!session) return GXE_POINTER;
  *session = nullptr;
  GXPtr<IGXSessionGroup> group;
  if (HRESULT hr = Group(context, application, group); hr != GX_OK) return hr;
  GXPtr<IGXSession> made;
  // The event name and callback flags go to the group as given, a null name included; the result
  // is judged as in GXContextCreateSession.
  return Hand(group->CreateSessionWithCB(flags, timeout, ids, sessionId, eventName, callbackFlags, made.put()),
              made, session);
}

HRESULT GXContextDestroySession(IGXContext* context, const char* application, const char* sessionId,
                                IGXSessionIDGen* ids) {
  if (!sessionId) return GXE_POINTER;
  GXPtr<IGXSessionGroup> group;
  if (HRESULT hr = Group(context, application, group); hr != GX_OK) return hr;
  // There is nothing to hand out, so the group's own result is the answer, for an unknown session
  // too.
  return group->DestroySession(sessionId, ids);
}
