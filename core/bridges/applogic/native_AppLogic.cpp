// The natives of com.tavoware.applogic.AppLogic: each one call of the
// AppLogic's native peer (IGXAppLogic). A buffer to evaluate is copied for
// the template module, which takes it over; lengths beyond an array call
// nothing.
#include "com_tavoware_applogic_AppLogic.h"
#include "gx/jb_secret.h"
#include "jbapplogic.h"

// Binds each Java native to one IGXAppLogic method through a table line: Java name, method, shapes
// of the arguments in the method's order, and the form of the answer. Code answers the method's
// own result, Wrap a Java object of the named class made from what came back through Out, and
// String<N> the text written to Buf within N bytes, terminator included. The CHECKED lines name
// arguments by position, counted from 0, and test them before the call: SizeWithin<4, 5> holds the
// Int at 5 against the Bytes at 4. With seven bytes, RangeWithin passes offset 1 and length 5 but
// refuses 3 and 5.
GX_NATIVE(AppLogic, newRequestnative, &IGXAppLogic::NewRequest, (Str, Com, Com, Int, Int, Int), Code)
GX_NATIVE(AppLogic, newRequestAsyncnative, &IGXAppLogic::NewRequestAsync, (Str, Com, Com, Int, Int, Int, Out),
          Wrap<"com/tavoware/util/Order">)
GX_NATIVE(AppLogic, streamResultHeadernative, &IGXAppLogic::StreamResultHeader, (Str), Code)
GX_NATIVE(AppLogic, streamResultnative, &IGXAppLogic::StreamResult, (Str), Code)
GX_NATIVE_CHECKED(AppLogic, streamResultBinarynative, &IGXAppLogic::StreamResultBinary, (Bytes, Int, Int),
                  (RangeWithin<0, 1, 2>), Code)
GX_NATIVE(AppLogic, resultnative, &IGXAppLogic::Result, (Com, Str), Code)
GX_NATIVE(AppLogic, setVariablenative, &IGXAppLogic::SetVariable, (Com, Str, Str, Int, Str, Str, Bool), Code)
GX_NATIVE(AppLogic, setCacheCriterianative, &IGXAppLogic::SetCacheCriteria, (Int, Int, Str), Code)
GX_NATIVE(AppLogic, isCachednative, &IGXAppLogic::IsCached, (), Returned<jboolean>)
GX_NATIVE(AppLogic, skipCachenative, &IGXAppLogic::SkipCache, (), Code)
GX_NATIVE(AppLogic, deleteCachenative, &IGXAppLogic::DeleteCache, (Str), Code)
GX_NATIVE(AppLogic, removeCachedResultnative, &IGXAppLogic::RemoveCachedResult, (Str, Com), Code)
GX_NATIVE(AppLogic, removeAllCachedResultsnative, &IGXAppLogic::RemoveAllCachedResults, (Str), Code)
GX_NATIVE(AppLogic, lognative, &IGXAppLogic::Log, (Int, Int, Str), Code)
GX_NATIVE(AppLogic, evalTemplatenative, &IGXAppLogic::EvalTemplate, (Str, Com, Com, Com, Com), Code)
GX_NATIVE_CHECKED(AppLogic, evalTemplateBuffernative, &IGXAppLogic::EvalTemplateBuffer,
                  (Given, Int, Com, Com, Com, Com), (SizeWithin<0, 1>), Code)
GX_NATIVE(AppLogic, createDataConnnative, &IGXAppLogic::CreateDataConn, (Int, Int, Com, Com, Out),
          Wrap<"com/tavoware/data/DataConn">)
GX_NATIVE(AppLogic, createTransnative, &IGXAppLogic::CreateTrans, (Out), Wrap<"com/tavoware/trans/Trans">)
GX_NATIVE(AppLogic, createQuerynative, &IGXAppLogic::CreateQuery, (Out), Wrap<"com/tavoware/data/Query">)
GX_NATIVE(AppLogic, createHierQuerynative, &IGXAppLogic::CreateHierQuery, (Out), Wrap<"com/tavoware/datap/HierQuery">)
GX_NATIVE(AppLogic, getSessionnative, &IGXAppLogic::GetSession, (Int, Str, Com, Out),
          Wrap<"com/tavoware/session/Session2wrap">)
GX_NATIVE(AppLogic, createSessionnative, &IGXAppLogic::CreateSession, (Int, Int, Str, Str, Com, Out),
          Wrap<"com/tavoware/session/Session2wrap">)
GX_NATIVE(AppLogic, destroySessionnative, &IGXAppLogic::DestroySession, (Com), Code)
GX_NATIVE(AppLogic, saveSessionnative, &IGXAppLogic::SaveSession, (Com), Code)
GX_NATIVE(AppLogic, getStateTreeRootnative, &IGXAppLogic::GetStateTreeRoot, (Int, Str, Out),
          Wrap<"com/tavoware/state/State2">)
GX_NATIVE(AppLogic, setAppLogicConfignative, &IGXAppLogic::SetAppLogicConfig, (Str, Str), Code)
GX_NATIVE(AppLogic, getAppLogicConfignative, &IGXAppLogic::GetAppLogicConfig, (Str, Buf, Size), String<256>)
GX_NATIVE(AppLogic, setAppLogicStreamnative, &IGXAppLogic::SetAppLogicStream, (Int, Com), Code)
GX_NATIVE(AppLogic, getAppLogicStreamnative, &IGXAppLogic::GetAppLogicStream, (Int, Out),
          Wrap<"com/tavoware/util/Stream">)
GX_NATIVE_CHECKED(AppLogic, authenticatenative, &IGXAppLogic::Authenticate, (Str, Int, Int, Str, Bytes, Int, Out),
                  (SizeWithin<4, 5>), Wrap<"com/tavoware/security/Cred">)
GX_NATIVE(AppLogic, isAuthorizednative, &IGXAppLogic::IsAuthorized, (Str, Str, Str, Int, Int, Com, Com, Out), Value)
GX_NATIVE_CHECKED(AppLogic, loginSessionnative, &IGXAppLogic::LoginSession, (Str, Int, Int, Str, Bytes, Int),
                  (SizeWithin<4, 5>), Code)
GX_NATIVE(AppLogic, logoutSessionnative, &IGXAppLogic::LogoutSession, (Int), Code)
GX_NATIVE(AppLogic, getSessionCrednative, &IGXAppLogic::GetSessionCred, (Int, Out), Wrap<"com/tavoware/security/Cred">)
GX_NATIVE(AppLogic, evalOutputnative, &IGXAppLogic::EvalOutput, (Str, Com, Com, Com, Com), Code)
GX_NATIVE(AppLogic, evalExpressionnative, &IGXAppLogic::EvalExpression, (Str, Int, Com, Com, Buf, Size),
          String<4096>)
GX_NATIVE(AppLogic, createDataConnSetnative, &IGXAppLogic::CreateDataConnSet, (Int, Out),
          Wrap<"com/tavoware/loadq/DataConnSet">)
GX_NATIVE(AppLogic, loadHierQuerynative, &IGXAppLogic::LoadHierQuery, (Str, Com, Int, Com, Out),
          Wrap<"com/tavoware/datap/HierQuery">)
GX_NATIVE(AppLogic, loadQuerynative, &IGXAppLogic::LoadQuery, (Str, Str, Int, Com, Out), Wrap<"com/tavoware/data/Query">)
GX_NATIVE(AppLogic, createMailboxnative, &IGXAppLogic::CreateMailbox, (Str, Str, Secret, Str, Out),
          Wrap<"com/tavoware/mailbox/Mailbox">)
GX_NATIVE(AppLogic, getAppEventnative, &IGXAppLogic::GetAppEvent, (Out), Wrap<"com/tavoware/appevent/AppEvent">)
GX_NATIVE(AppLogic, createSessionWithCBnative, &IGXAppLogic::CreateSessionWithCB, (Int, Int, Str, Str, Com, Str, Int, Out),
          Wrap<"com/tavoware/session/Session2wrap">)
GX_NATIVE(AppLogic, setSessionVisibilitynative, &IGXAppLogic::SetSessionVisibility, (Str, Str, Bool), Code)
