// The base library's calls around the server context: making it (the engine
// host does), finding it in a module's Init argument, and looking services up
// in it by name.
//
// The context registers objects under names ("IID_IGXRequestMgr" ...),
// compared with case. It keeps one reference per registered object,
// releases the object it replaces or removes, and everything it still holds
// at its last release. It answers IID_IGXAdmin with its own administration
// object (administration requests address it as "IID_IGXContext").
// SetObject with a null object removes the name. It is safe to use from any
// thread; no registered object is released or called while its lock is held.
#pragma once

#include <cstdint>

#include "gx/context.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

// A new, empty context with one reference for the caller; null when memory
// runs out.
IGXContext* GXCreateContext();

// A number every context made by GXCreateContext moves on whenever a name
// is registered, replaced or removed, and when a context is made or ends.
// While it stays, a lookup in such a context (one that answers
// IID_IGXContextGeneration) gives what it gave before (gx/kept_object.h).
uint64_t GXContextGeneration();

// The context given to a module's Init (the argument answers IGXContext),
// with one reference the caller keeps; null when there is none.
IGXContext* GXGetContext(IGXObject* initArgument);

// Looks `name` up and asks the object for `iid`: *out with one reference, and
// 0. Otherwise *out is null and the result is nonzero: GXE_POINTER for a null
// argument, the context's code for an absent name (GXE_NOTAVAILABLE), or the
// object's QueryInterface result.
HRESULT GXContextGetObject(IGXContext* context, const char* name, const GUID& iid, void** out);

// Hands the service registered as `serviceName` to `user`'s holder: asks the
// user for the client interface `clientIid` and calls its SetObject with the
// service. Results: 0; GXE_POINTER for a null argument; the user's
// QueryInterface result; the context's code when the name is absent (the
// holder is then not touched); otherwise the holder's SetObject result.
HRESULT GXUseContext(IGXObject* user, IGXContext* context, const char* serviceName,
                     const GUID* clientIid);

struct IGXQuery;
struct IGXHierQuery;
// A new empty classic query of the data-access front end registered as
// "IID_IGXModuleData", and a new empty hierarchical query of the module
// registered as "IID_IGXModuleDataProcess", each with the caller's
// reference. Nonzero (and *out null) when the module is absent or fails.
HRESULT GXContextCreateQuery(IGXContext* context, IGXQuery** out);
HRESULT GXContextCreateHierQuery(IGXContext* context, IGXHierQuery** out);

// Services of the context by their registered names, each one call of the
// service found there. Results: the service's own, or the lookup's code when
// it is not registered (GXE_NOTAVAILABLE); GXE_POINTER for a null out-argument. An
// out-argument is null unless the call gave 0.
struct IGXOrder;
struct IGXTemplateData;
struct IGXTemplateMap;
struct IGXStream;
struct IGXValList;
struct IGXDataConnSet;
// "IID_IGXNewRequest".
HRESULT GXContextNewRequest(IGXContext* context, const char* name, IGXObject* input, IGXObject* output,
                            unsigned long a, unsigned long b, unsigned long flags);
HRESULT GXContextNewRequestAsync(IGXContext* context, const char* name, IGXObject* input, IGXObject* output,
                                 unsigned long a, unsigned long b, unsigned long flags, IGXOrder** order);
// One record of the context's event log ("IID_IGXEventLog").
HRESULT GXContextLog(IGXContext* context, unsigned long type, unsigned long category, const char* text);
// "IID_IGXEvalTemplate" and "IID_IGXEvalTemplateTile". The buffer forms take
// the buffer over (length + 1 bytes from new[]), also when no template module
// is registered.
HRESULT GXContextEvalTemplate(IGXContext* context, const char* path, IGXTemplateData* data, IGXTemplateMap* map,
                              IGXStream* stream, IGXValList* options);
HRESULT GXContextEvalTemplateBuffer(IGXContext* context, unsigned char* buffer, unsigned long length,
                                    IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                                    IGXValList* options);
HRESULT GXContextEvalTemplateTile(IGXContext* context, const char* path, IGXTemplateData* data,
                                  IGXTemplateMap* map, IGXStream* stream, IGXValList* options);
HRESULT GXContextEvalTemplateTileBuffer(IGXContext* context, unsigned char* buffer, unsigned long length,
                                        IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                                        IGXValList* options);
// "IID_IGXDataConnSetFactory" and "IID_IGXModuleLoadQuery".
HRESULT GXContextCreateDataConnSet(IGXContext* context, unsigned long flags, IGXDataConnSet** out);
HRESULT GXContextLoadHierQuery(IGXContext* context, const char* file, IGXDataConnSet* connections,
                               unsigned long flags, IGXValList* values, IGXHierQuery** out);
HRESULT GXContextLoadQuery(IGXContext* context, const char* file, const char* queryName, unsigned long flags,
                           IGXValList* values, IGXQuery** out);

struct IGXDataConn;
struct IGXTrans;
struct IGXCred;
struct IGXSessionIDGen;
// A new connection of the data-access front end ("IID_IGXModuleData") to
// `driver` with `properties`.
HRESULT GXContextCreateDataConn(IGXContext* context, unsigned long flags, unsigned long driver,
                                IGXValList* properties, IGXDataConn** out);
// A new transaction of "IID_IGXModuleTrans", not begun.
HRESULT GXContextCreateTrans(IGXContext* context, IGXTrans** out);
// The value of `expression` as text, evaluated by "IID_IGXEvalMgr" against
// `data` (template data, a result set or a value list; none: the inputs'
// values, or no names without inputs) and `inputs` (the request's input
// list, or null), into buffer (a number as its text; `size` bytes
// with the terminator). The evaluator's code when it fails or the value is
// no text; 0x80240006 when the text does not fit. buffer starts empty.
HRESULT GXContextEvalExpression(IGXContext* context, const char* expression, unsigned long flags, IGXObject* data,
                                IGXObject* inputs, char* buffer, unsigned long size);

// Sessions through the session module ("IID_IGXModuleSession", gx/security.h):
// the session `sessionId` of `application` made or found with the id
// generator `ids` (null: the module's own). gx/security.h also has the form
// of GXContextGetSession with a reserved number in place of `ids`; pass a
// typed null (or 0ul to that form) where the two could be confused.
HRESULT GXContextGetSession(IGXContext* context, unsigned long flags, const char* application,
                            const char* sessionId, IGXSessionIDGen* ids, IGXObject** session);
// *count: the application's sessions (0 on every failure).
HRESULT GXContextGetSessionCount(IGXContext* context, unsigned long flags, const char* application,
                                 unsigned long* count);
HRESULT GXContextCreateSession(IGXContext* context, unsigned long flags, unsigned long timeout,
                               const char* application, const char* sessionId, IGXSessionIDGen* ids,
                               IGXObject** session);
// As GXContextCreateSession, the application event `eventName` fired as
// `callbackFlags` says.
HRESULT GXContextCreateSessionWithCB(IGXContext* context, unsigned long flags, unsigned long timeout,
                                     const char* application, const char* sessionId, IGXSessionIDGen* ids,
                                     const char* eventName, unsigned long callbackFlags, IGXObject** session);
HRESULT GXContextDestroySession(IGXContext* context, const char* application, const char* sessionId,
                                IGXSessionIDGen* ids);

// A login through "IID_IGXAuthenticator": `method` "password" (or null or
// empty; any other is GXE_WRONGTYPE), the password's `length` bytes (a
// terminating zero among them or not), copied and wiped after the call.
HRESULT GXContextAuthenticate(IGXContext* context, const char* user, unsigned long r1, unsigned long r2,
                              const char* method, const unsigned char* password, unsigned long length,
                              IGXCred** cred);
// GXIsAuthorized for `principal` (an object answering IGXPrincipal), or
// when it is null the principal of `cred`: *result the authorizor's answer,
// 0 on every failure (GXE_POINTER with neither, GXE_WRONGTYPE for an object
// that is no principal).
HRESULT GXContextIsAuthorized(IGXContext* context, const char* domain, const char* acl, const char* right,
                              unsigned long r1, unsigned long r2, IGXCred* cred, IGXObject* principal,
                              unsigned long* result);

// A new mailbox of "IID_IGXModuleMailbox" for the server, user, password and
// sender address (gx/mailbox.h).
HRESULT GXContextCreateMailbox(IGXContext* context, const char* host, const char* user, const char* password,
                               const char* address, IGXObject** out);

// The top-level state `name` (an IGXState2, gx/state.h) of the state tree
// module ("IID_IGXModuleState2"), made with `flags` when it does not exist.
HRESULT GXGetStateTreeRoot(IGXContext* context, unsigned long flags, const char* name, IGXObject** out);
// The first generation's application event service ("IID_IGXAppEvent",
// libappevents; gx/appevents.h) with one reference; the lookup's code and a
// null *out when no such service is registered.
HRESULT GXContextGetAppEvent(IGXContext* context, IGXObject** out);

struct IGXAppEventMgr;
// The application event manager ("IID_IGXAppEventMgr", gx/appevents.h).
HRESULT GXContextGetAppEventMgr(IGXContext* context, IGXAppEventMgr** out);
