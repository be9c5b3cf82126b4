// IGXAppLogic: the services of one AppLogic run, on the arguments of the
// executor call that started it. GXAppLogic (libgxbase) implements it; a
// bridge's Java AppLogic uses one as its native peer.
//
// ExecuteBefore keeps the executor's nine arguments (input, output, context
// and request counted) until ExecuteAfter gives them up. The operations act on
// what is kept:
//   - StreamResult* write to the input's "GX_stream";
//   - Result and SetVariable leave values in the output and "GX_res" = 0;
//   - the cache operations leave the policy and cache-control values of
//     gx/reposit.h in the output, which the pipeline's cache step reads;
//   - Set/GetAppLogicConfig keep named texts, Set/GetAppLogicStream streams
//     by index, for the life of the object;
//   - the rest call the context function of their name on the kept context
//     (gx/context_functions.h);
//   - LoginSession, LogoutSession, GetSessionCred and SetSessionVisibility
//     act on the run's session (the one GetSession or CreateSession found or
//     made last; GXE_NOTAVAILABLE without one): the user the authenticator accepts
//     is logged in to it (its name kept in the session's data under
//     GX_SESSION_USER_KEY), logged out, its credential given, and the
//     session's id put in the output for the client's cookie.
// Without a kept context (before ExecuteBefore, after ExecuteAfter) the
// operations that need one answer GXE_NOTAVAILABLE; those with an out-parameter
// leave it null (or 0) on every failure.
#pragma once

#include "gx/types.h"
#include "gx/unknown.h"

// The output value in which an AppLogic may give its page's Content-Type
// (text, 1 to 127 visible ASCII characters and spaces) for the front door
// to send; without it a page is "text/html", with "; charset=" and the
// operating character set when the engine's NLS settings are on.
inline constexpr char GX_CONTENT_TYPE_VALUE[] = "GX_content_type";

struct IGXValList;
struct IGXStream;
struct IGXOrder;
struct IGXTemplateData;
struct IGXTemplateMap;
struct IGXDataConn;
struct IGXTrans;
struct IGXQuery;
struct IGXHierQuery;
struct IGXCred;
struct IGXContext;
struct IGXDataConnSet;

struct IGXAppLogic : IGXObject {
  virtual HRESULT ExecuteBefore(unsigned long flags, IGXObject* input, IGXObject* output, IGXObject* extra,
                                unsigned long a, unsigned long b, unsigned long c, IGXObject* context,
                                IGXObject* request) = 0;
  // Gives the kept arguments up and returns `result`.
  virtual HRESULT ExecuteAfter(unsigned long flags, IGXObject* input, IGXObject* output, IGXObject* extra,
                               unsigned long a, unsigned long b, unsigned long c, IGXObject* context,
                               IGXObject* request, HRESULT result) = 0;

  virtual HRESULT NewRequest(const char* name, IGXObject* input, IGXObject* output, unsigned long a,
                             unsigned long b, unsigned long flags) = 0;
  virtual HRESULT NewRequestAsync(const char* name, IGXObject* input, IGXObject* output, unsigned long a,
                                  unsigned long b, unsigned long flags, IGXOrder** order) = 0;
  // Headers go out before the body: the text as it stands.
  virtual HRESULT StreamResultHeader(const char* text) = 0;
  virtual HRESULT StreamResult(const char* text) = 0;
  // `length` bytes from `offset` of `data`.
  virtual HRESULT StreamResultBinary(const unsigned char* data, unsigned long offset, unsigned long length) = 0;
  // Copies every value of `values` (may be null) into the output, streams
  // `text` (may be null) and leaves "GX_res" = 0.
  virtual HRESULT Result(IGXValList* values, const char* text) = 0;
  // Sets the text `value` of `name` in `values` (the output when null), and
  // beside it "<name>.maxage", "<name>.domain", "<name>.path" and
  // "<name>.secure" for the client's copy; leaves "GX_res" = 0.
  virtual HRESULT SetVariable(IGXValList* values, const char* name, const char* value, unsigned long maxAge,
                              const char* domain, const char* path, unsigned char secure) = 0;
  // The result is cached for `timeout` (the time-out word of gx/reposit.h),
  // at most `size` results, keyed by `criteria`.
  virtual HRESULT SetCacheCriteria(unsigned long timeout, unsigned long size, const char* criteria) = 0;
  // Nonzero when the run's input says its AppLogic has a cache.
  virtual unsigned char IsCached() = 0;
  virtual HRESULT SkipCache() = 0;
  // Cache-control requests for the cache step, by AppLogic id text.
  virtual HRESULT DeleteCache(const char* guid) = 0;
  virtual HRESULT RemoveCachedResult(const char* guid, IGXValList* criteria) = 0;
  virtual HRESULT RemoveAllCachedResults(const char* guid) = 0;
  virtual HRESULT Log(unsigned long type, unsigned long category, const char* text) = 0;
  virtual HRESULT EvalTemplate(const char* path, IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                               IGXValList* options) = 0;
  // Takes the buffer over (length + 1 bytes from new[]), as the template
  // module does, also when it fails.
  virtual HRESULT EvalTemplateBuffer(unsigned char* buffer, unsigned long length, IGXTemplateData* data,
                                     IGXTemplateMap* map, IGXStream* stream, IGXValList* options) = 0;
  virtual HRESULT CreateDataConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                                 IGXContext* context, IGXDataConn** out) = 0;
  virtual HRESULT CreateTrans(IGXTrans** out) = 0;
  virtual HRESULT CreateQuery(IGXQuery** out) = 0;
  virtual HRESULT CreateHierQuery(IGXHierQuery** out) = 0;
  // Sessions of the session module. `ids`: an id generator (IGXSessionIDGen;
  // none: the module's own). GetSession finds the caller's session of
  // `application` by the id in the run's input (GX_SESSION_ID_PREFIX +
  // application). The session found or made last is the run's, which
  // SaveSession saves and DestroySession destroys (GXE_NOTAVAILABLE with none).
  virtual HRESULT GetSession(unsigned long flags, const char* application, IGXObject* ids,
                             IGXObject** out) = 0;
  virtual HRESULT CreateSession(unsigned long flags, unsigned long timeout, const char* application,
                                const char* sessionId, IGXObject* ids, IGXObject** out) = 0;
  virtual HRESULT DestroySession(IGXObject* ids) = 0;
  virtual HRESULT SaveSession(IGXObject* ids) = 0;
  virtual HRESULT GetStateTreeRoot(unsigned long flags, const char* name, IGXObject** out) = 0;
  virtual HRESULT SetAppLogicConfig(const char* name, const char* value) = 0;
  // The text kept for `name` into buffer (`size` bytes with the terminator);
  // GXE_NOTAVAILABLE for none, 0x80240006 when it does not fit.
  virtual HRESULT GetAppLogicConfig(const char* name, char* buffer, unsigned long size) = 0;
  virtual HRESULT SetAppLogicStream(unsigned long index, IGXStream* stream) = 0;
  virtual HRESULT GetAppLogicStream(unsigned long index, IGXStream** out) = 0;
  virtual HRESULT Authenticate(const char* user, unsigned long r1, unsigned long r2, const char* method,
                               const unsigned char* password, unsigned long length, IGXCred** out) = 0;
  virtual HRESULT IsAuthorized(const char* domain, const char* acl, const char* right, unsigned long r1,
                               unsigned long r2, IGXCred* cred, IGXObject* principal, unsigned long* result) = 0;
  virtual HRESULT LoginSession(const char* user, unsigned long r1, unsigned long r2, const char* method,
                               const unsigned char* password, unsigned long length) = 0;
  virtual HRESULT LogoutSession(unsigned long flags) = 0;
  virtual HRESULT GetSessionCred(unsigned long flags, IGXCred** out) = 0;
  virtual HRESULT EvalOutput(const char* path, IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                             IGXValList* options) = 0;
  // The value of `expression` as text into buffer (`size` bytes), against
  // `data` and `inputs` (null: the run's input list); see
  // GXContextEvalExpression.
  virtual HRESULT EvalExpression(const char* expression, unsigned long flags, IGXObject* data, IGXObject* inputs,
                                 char* buffer, unsigned long size) = 0;
  virtual HRESULT CreateDataConnSet(unsigned long flags, IGXDataConnSet** out) = 0;
  virtual HRESULT LoadHierQuery(const char* file, IGXDataConnSet* connections, unsigned long flags,
                                IGXValList* values, IGXHierQuery** out) = 0;
  virtual HRESULT LoadQuery(const char* file, const char* queryName, unsigned long flags, IGXValList* values,
                            IGXQuery** out) = 0;
  virtual HRESULT CreateMailbox(const char* host, const char* user, const char* password, const char* address,
                                IGXObject** out) = 0;
  virtual HRESULT GetAppEvent(IGXObject** out) = 0;
  virtual HRESULT CreateSessionWithCB(unsigned long flags, unsigned long timeout, const char* application,
                                      const char* sessionId, IGXObject* ids, const char* callback,
                                      unsigned long callbackFlags, IGXObject** out) = 0;
  virtual HRESULT SetSessionVisibility(const char* domain, const char* path, unsigned char secure) = 0;

 protected:
  ~IGXAppLogic() = default;
};

// A new GXAppLogic with one reference for the caller; null when memory runs
// out.
IGXAppLogic* GXCreateAppLogic();
