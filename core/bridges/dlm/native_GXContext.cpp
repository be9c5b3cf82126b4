// The static natives of com.tavoware.dlm.GXContext: each one call of the
// context function of its name on the context held by the first Java
// argument. A buffer to evaluate is copied for the template module, which
// takes it over; lengths beyond an array call nothing.
#include "com_tavoware_dlm_GXContext.h"
#include "jbdlm.h"

namespace {

// The two functions that also have a form of main's own callers.
constexpr auto GetSession =
    static_cast<HRESULT (*)(IGXContext*, unsigned long, const char*, const char*, IGXSessionIDGen*, IGXObject**)>(
        &GXContextGetSession);
// The function is overloaded, so its plain name does not say which one is meant; the cast picks
// the overload with exactly this signature. Its eight parameters are the context, which comes from
// the first Java argument, and seven more that must match the shapes of authenticatenative in
// order: Str, Int, Int, Str, Bytes, Int, Out. Counted from zero without the context, the byte
// array is 4 and its length 5, which are the numbers in SizeWithin<4, 5>. A parameter added before
// them would shift both.
constexpr auto Authenticate =
    static_cast<HRESULT (*)(IGXContext*, const char*, unsigned long, unsigned long, const char*,
                            const unsigned char*, unsigned long, IGXCred**)>(&GXContextAuthenticate);

}  // namespace

// In each entry the shapes follow the C function's parameters after the context, and the last
// argument turns the outcome into the Java answer. Code hands back the result code, so a caller
// sees why a call failed; Wrap gives null and Value gives 0 when there is no result. The CHECKED
// entries compare a length with its array before calling: for 60 bytes a length of 60 passes and
// 61 is refused. Template buffers use Given, since the module keeps the copy it gets, whereas the
// password uses Bytes. String<4096> leaves room for 4095 characters and the terminator.
GX_STATIC_NATIVE(GXContext, newRequestnative, &GXContextNewRequest, (Str, Com, Com, Int, Int, Int), Code)
GX_STATIC_NATIVE(GXContext, newRequestAsyncnative, &GXContextNewRequestAsync, (Str, Com, Com, Int, Int, Int, Out),
                 Wrap<"com/tavoware/util/Order">)
GX_STATIC_NATIVE(GXContext, lognative, &GXContextLog, (Int, Int, Str), Code)
GX_STATIC_NATIVE(GXContext, createDataConnnative, &GXContextCreateDataConn, (Int, Int, Com, Out),
                 Wrap<"com/tavoware/data/DataConn">)
GX_STATIC_NATIVE(GXContext, createTransnative, &GXContextCreateTrans, (Out), Wrap<"com/tavoware/trans/Trans">)
GX_STATIC_NATIVE(GXContext, createQuerynative, &GXContextCreateQuery, (Out), Wrap<"com/tavoware/data/Query">)
GX_STATIC_NATIVE(GXContext, createHierQuerynative, &GXContextCreateHierQuery, (Out),
                 Wrap<"com/tavoware/datap/HierQuery">)
GX_STATIC_NATIVE(GXContext, getSessionnative, GetSession, (Int, Str, Str, Com, Out),
                 Wrap<"com/tavoware/session/Session2wrap">)
GX_STATIC_NATIVE(GXContext, getSessionCountnative, &GXContextGetSessionCount, (Int, Str, Out), Value)
GX_STATIC_NATIVE(GXContext, createSessionWithCBnative, &GXContextCreateSessionWithCB,
                 (Int, Int, Str, Str, Com, Str, Int, Out), Wrap<"com/tavoware/session/Session2wrap">)
GX_STATIC_NATIVE(GXContext, destroySessionnative, &GXContextDestroySession, (Str, Str, Com), Code)
GX_STATIC_NATIVE(GXContext, getStateTreeRootnative, &GXGetStateTreeRoot, (Int, Str, Out),
                 Wrap<"com/tavoware/state/State2">)
GX_STATIC_NATIVE_CHECKED(GXContext, authenticatenative, Authenticate, (Str, Int, Int, Str, Bytes, Int, Out),
                         (SizeWithin<4, 5>), Wrap<"com/tavoware/security/Cred">)
GX_STATIC_NATIVE(GXContext, isAuthorizednative, &GXContextIsAuthorized, (Str, Str, Str, Int, Int, Com, Com, Out),
                 Value)
GX_STATIC_NATIVE(GXContext, evalTemplateTilenative, &GXContextEvalTemplateTile, (Str, Com, Com, Com, Com), Code)
GX_STATIC_NATIVE_CHECKED(GXContext, evalTemplateTileBuffernative, &GXContextEvalTemplateTileBuffer,
                         (Given, Int, Com, Com, Com, Com), (SizeWithin<0, 1>), Code)
GX_STATIC_NATIVE(GXContext, evalTemplatenative, &GXContextEvalTemplate, (Str, Com, Com, Com, Com), Code)
GX_STATIC_NATIVE_CHECKED(GXContext, evalTemplateBuffernative, &GXContextEvalTemplateBuffer,
                         (Given, Int, Com, Com, Com, Com), (SizeWithin<0, 1>), Code)
GX_STATIC_NATIVE(GXContext, evalExpressionnative, &GXContextEvalExpression, (Str, Int, Com, Com, Buf, Size),
                 String<4096>)
GX_STATIC_NATIVE(GXContext, createDataConnSetnative, &GXContextCreateDataConnSet, (Int, Out),
                 Wrap<"com/tavoware/loadq/DataConnSet">)
GX_STATIC_NATIVE(GXContext, loadHierQuerynative, &GXContextLoadHierQuery, (Str, Com, Int, Com, Out),
                 Wrap<"com/tavoware/datap/HierQuery">)
GX_STATIC_NATIVE(GXContext, loadQuerynative, &GXContextLoadQuery, (Str, Str, Int, Com, Out),
                 Wrap<"com/tavoware/data/Query">)
GX_STATIC_NATIVE(GXContext, createMailboxnative, &GXContextCreateMailbox, (Str, Str, Str, Str, Out),
                 Wrap<"com/tavoware/mailbox/Mailbox">)
GX_STATIC_NATIVE(GXContext, getAppEventnative, &GXContextGetAppEvent, (Out), Wrap<"com/tavoware/appevent/AppEvent">)
GX_STATIC_NATIVE(GXContext, getAppEventMgrnative, &GXContextGetAppEventMgr, (Out),
                 Wrap<"com/tavoware/appevent2/AppEventMgr">)
