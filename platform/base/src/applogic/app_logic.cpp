// GXAppLogic: the services of one AppLogic run over the executor arguments
// that ExecuteBefore keeps (see gx/applogic.h).
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "gx/applogic.h"
#include "gx/applogic_support.h"
#include "gx/basic.h"
#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/dataaccess.h"
#include "gx/hierdata.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/reposit.h"
#include "gx/security.h"
#include "gx/stream.h"
#include "gx/value.h"
#include "session_logins.h"

namespace {

// The answer of a service whose run, list, stream or session is absent.
constexpr HRESULT kNoService = GXE_NOTAVAILABLE;
// GetAppLogicConfig returns this when the value and its NUL do not fit the caller's buffer.
constexpr HRESULT kTooSmall = 0x80240006;
// Cache-control entries are numbered with a 16-bit index.
constexpr int32_t kMostControlEntries = 65535;

using gx::applogic::Query;

// Stores a result under an error type, which keeps it apart from an ordinary integer entry.
void SetCode(IGXValList* list, const char* name, HRESULT code) {
  GXVALUE v{};
  v.codeVal = code;
  GXSetValList(list, name, GXVT_ERROR, v);
}

// ExecuteBefore stores the run, the services work on it, and ExecuteAfter empties it. Each service
// first copies the references it needs under m_mutex and then calls out without the lock, so a
// call that comes back into this object does not deadlock and what it uses stays alive if the run
// ends meanwhile.
class GXAppLogic final : public IGXAppLogic {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXAppLogic, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT ExecuteBefore(unsigned long flags, IGXObject* input, IGXObject* output, IGXObject* extra,
                        unsigned long a, unsigned long b, unsigned long c, IGXObject* context,
                        IGXObject* request) override {
    // Filled completely before the lock is taken, so the interface queries on foreign objects run
    // outside it and other threads see the old run or the new one, not a mixture.
    Run run;
    run.flags = flags;
    run.input = GXPtr<IGXObject>::Share(input);
    run.output = GXPtr<IGXObject>::Share(output);
    run.extra = GXPtr<IGXObject>::Share(extra);
    run.a = a;
    run.b = b;
    run.c = c;
    run.contextObject = GXPtr<IGXObject>::Share(context);
    run.request = GXPtr<IGXObject>::Share(request);
    // An argument that lacks the interface leaves its pointer null. That does not fail
    // ExecuteBefore; the services that need the pointer report GXE_NOTAVAILABLE later.
    run.inputs = Query<IGXValList>(input, IID_IGXValList);
    run.outputs = Query<IGXValList>(output, IID_IGXValList);
    run.context = Query<IGXContext>(context, IID_IGXContext);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_run = std::move(run);
    return GX_OK;
  }
  HRESULT ExecuteAfter(unsigned long, IGXObject*, IGXObject*, IGXObject*, unsigned long, unsigned long,
                       unsigned long, IGXObject*, IGXObject*, HRESULT result) override {
    Run ended;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Leaves an empty run behind, so the services that need the lists or the context answer
      // GXE_NOTAVAILABLE until the next ExecuteBefore.
      std::swap(ended, m_run);
    }
    return result;  // `ended` gives its references up here, outside the lock
  }

  // --- The output and the stream -------------------------------------------
  HRESULT StreamResultHeader(const char* text) override { return StreamText(text); }
  HRESULT StreamResult(const char* text) override { return StreamText(text); }
  // `length` counts from `offset`, not from the start of the data: offset 10 with length 5 sends
  // bytes 10 to 14.
  HRESULT StreamResultBinary(const unsigned char* data, unsigned long offset, unsigned long length) override {
    if (!data && length > 0) return GXE_POINTER;
    GXPtr<IGXStream> stream = Stream();
    if (!stream) return kNoService;
    return stream->Send(0, reinterpret_cast<const char*>(data) + offset, length);
  }
  // Works in steps that each must succeed: copy the values, send the text, then record success. If
  // one fails, GX_res is not written here, though values already copied stay in the output.
  HRESULT Result(IGXValList* values, const char* text) override {
    GXPtr<IGXValList> outputs = Outputs();
    if (!outputs) return kNoService;
    // A caller may pass the output list itself; copying a list into itself is skipped.
    if (values && values != outputs.get()) {
      if (HRESULT hr = gx::applogic::CopyValues(values, outputs.get()); hr != GX_OK) return hr;
    }
    if (text) {
      if (HRESULT hr = StreamText(text); hr != GX_OK) return hr;
    }
    SetCode(outputs.get(), "GX_res", GX_OK);
    return GX_OK;
  }
  // Spreads one variable over several entries named after it. For "sid" these are sid, sid.maxage
  // and sid.secure, and sid.domain and sid.path when given. The first failure stops the writing,
  // and entries already made remain.
  HRESULT SetVariable(IGXValList* values, const char* name, const char* value, unsigned long maxAge,
                      const char* domain, const char* path, unsigned char secure) override {
    if (!name || !*name || !value) return GXE_POINTER;
    GXPtr<IGXValList> outputs = Outputs();
    // The caller's list wins over the run's output, so this can work without a run as long as a
    // list is given.
    IGXValList* target = values ? values : outputs.get();
    if (!target) return kNoService;
    const std::string base = name;
    HRESULT hr = GXSetValListString(target, name, value);
    if (hr == GX_OK) hr = GXSetValListInt(target, (base + ".maxage").c_str(), static_cast<int32_t>(maxAge));
    if (hr == GX_OK && domain) hr = GXSetValListString(target, (base + ".domain").c_str(), domain);
    if (hr == GX_OK && path) hr = GXSetValListString(target, (base + ".path").c_str(), path);
    if (hr == GX_OK) hr = GXSetValListInt(target, (base + ".secure").c_str(), secure ? 1 : 0);
    // The success code goes to the run's output even when the variable went to the caller's list.
    if (hr == GX_OK && outputs) SetCode(outputs.get(), "GX_res", GX_OK);
    return hr;
  }

  // --- The result cache ----------------------------------------------------
  HRESULT SetCacheCriteria(unsigned long timeout, unsigned long size, const char* criteria) override {
    if (!criteria) return GXE_POINTER;
    GXPtr<IGXValList> outputs = Outputs();
    if (!outputs) return kNoService;
    return gx::applogic::SetCachePolicy(outputs.get(), criteria, static_cast<int32_t>(timeout),
                                        static_cast<int32_t>(size));
  }
  // Looks at the input list, where the mark for this run arrives; a missing run or entry counts as
  // not cached.
  unsigned char IsCached() override {
    GXPtr<IGXValList> inputs = Inputs();
    uint16_t type = 0;
    GXVALUE v{};
    if (!inputs || GXGetValList(inputs.get(), GX_REPOSIT_IS_PERSIST, &type, &v) != GX_OK) return 0;
    return v.ulVal != 0 ? 1 : 0;
  }
  // Marks the output list, so it has to be called while the run is still in place.
  HRESULT SkipCache() override {
    GXPtr<IGXValList> outputs = Outputs();
    if (!outputs) return kNoService;
    GXVALUE v{};
    v.ulVal = 1;
    return GXSetValList(outputs.get(), GX_REPOSIT_PERSIST_SKIP, GXVT_BOOL, v);
  }
  HRESULT DeleteCache(const char* guid) override { return AddClassEntry(GX_REPOSIT_DELCACHE, guid, nullptr); }
  // Null criteria are refused here, because AddClassEntry takes null to mean an entry without
  // criteria and would write it under another name.
  HRESULT RemoveCachedResult(const char* guid, IGXValList* criteria) override {
    if (!criteria) return GXE_POINTER;
    return AddClassEntry(GX_REPOSIT_REMELEM, guid, criteria);
  }
  HRESULT RemoveAllCachedResults(const char* guid) override {
    return AddClassEntry(GX_REPOSIT_REMALLELEM, guid, nullptr);
  }

  // --- Kept configuration and streams --------------------------------------
  HRESULT SetAppLogicConfig(const char* name, const char* value) override {
    if (!name) return GXE_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (value)
      m_config[name] = value;
    else
      m_config.erase(name);
    return GX_OK;
  }
  HRESULT GetAppLogicConfig(const char* name, char* buffer, unsigned long size) override {
    if (!name || !buffer || size == 0) return GXE_POINTER;
    buffer[0] = '\0';
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_config.find(name);
    if (it == m_config.end()) return kNoService;
    // The NUL needs room as well: "abc" fits a buffer of 4 but not of 3. On refusal the buffer
    // holds an empty string, not a cut value.
    if (it->second.size() + 1 > size) return kTooSmall;
    std::memcpy(buffer, it->second.c_str(), it->second.size() + 1);
    return GX_OK;
  }
  // Keeps a reference of its own to the stream under this index, replacing an earlier one; null
  // removes the entry.
  HRESULT SetAppLogicStream(unsigned long index, IGXStream* stream) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (stream)
      m_streams[index] = GXPtr<IGXStream>::Share(stream);
    else
      m_streams.erase(index);
    return GX_OK;
  }
  // The caller receives a reference of its own, made by detaching a copy of the kept pointer, and
  // must release it. The kept one stays in the map.
  HRESULT GetAppLogicStream(unsigned long index, IGXStream** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_streams.find(index);
    if (it == m_streams.end()) return kNoService;
    *out = GXPtr<IGXStream>(it->second).detach();
    return GX_OK;
  }

  // --- Services of the context ---------------------------------------------
  HRESULT NewRequest(const char* name, IGXObject* input, IGXObject* output, unsigned long a, unsigned long b,
                     unsigned long flags) override {
    // The local copy holds the context for the length of the call, even if ExecuteAfter empties
    // the run on another thread. The forwarding methods below follow the same pattern.
    GXPtr<IGXContext> context = Context();
    if (!context) return kNoService;
    return GXContextNewRequest(context.get(), name, input, output, a, b, flags);
  }
  HRESULT NewRequestAsync(const char* name, IGXObject* input, IGXObject* output, unsigned long a, unsigned long b,
                          unsigned long flags, IGXOrder** order) override {
    GXPtr<IGXContext> context = Context();
    // None clears the caller's pointer before reporting, so that without a run the pointer is null
    // and not left unset.
    if (!context) return None(order);
    return GXContextNewRequestAsync(context.get(), name, input, output, a, b, flags, order);
  }
  HRESULT Log(unsigned long type, unsigned long category, const char* text) override {
    GXPtr<IGXContext> context = Context();
    if (!context) return kNoService;
    return GXContextLog(context.get(), type, category, text);
  }
  HRESULT EvalTemplate(const char* path, IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                       IGXValList* options) override {
    // A given stream takes precedence over the run's. The target may still be null when the input
    // has no stream, and is then passed on as null.
    GXPtr<IGXStream> target = stream ? GXPtr<IGXStream>::Share(stream) : Stream();
    GXPtr<IGXContext> context = Context();
    if (!context) return kNoService;
    return GXContextEvalTemplate(context.get(), path, data, map, target.get(), options);
  }
  HRESULT EvalTemplateBuffer(unsigned char* buffer, unsigned long length, IGXTemplateData* data,
                             IGXTemplateMap* map, IGXStream* stream, IGXValList* options) override {
    GXPtr<IGXStream> target = stream ? GXPtr<IGXStream>::Share(stream) : Stream();
    GXPtr<IGXContext> context = Context();
    if (!context) {
      // The call owns the buffer on this path as well, so the caller must have allocated it with
      // new[] and must not free it after a failure.
      delete[] buffer;  // taken over, as the template module would
      return kNoService;
    }
    return GXContextEvalTemplateBuffer(context.get(), buffer, length, data, map, target.get(), options);
  }
  HRESULT EvalOutput(const char* path, IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                     IGXValList* options) override {
    GXPtr<IGXStream> target = stream ? GXPtr<IGXStream>::Share(stream) : Stream();
    GXPtr<IGXContext> context = Context();
    if (!context) return kNoService;
    return GXContextEvalTemplateTile(context.get(), path, data, map, target.get(), options);
  }
  HRESULT CreateQuery(IGXQuery** out) override {
    GXPtr<IGXContext> context = Context();
    if (!context) return None(out);
    return GXContextCreateQuery(context.get(), out);
  }
  HRESULT CreateHierQuery(IGXHierQuery** out) override {
    GXPtr<IGXContext> context = Context();
    if (!context) return None(out);
    return GXContextCreateHierQuery(context.get(), out);
  }
  HRESULT CreateDataConnSet(unsigned long flags, IGXDataConnSet** out) override {
    GXPtr<IGXContext> context = Context();
    if (!context) return None(out);
    return GXContextCreateDataConnSet(context.get(), flags, out);
  }
  HRESULT LoadHierQuery(const char* file, IGXDataConnSet* connections, unsigned long flags, IGXValList* values,
                        IGXHierQuery** out) override {
    GXPtr<IGXContext> context = Context();
    if (!context) return None(out);
    return GXContextLoadHierQuery(context.get(), file, connections, flags, values, out);
  }
  HRESULT LoadQuery(const char* file, const char* queryName, unsigned long flags, IGXValList* values,
                    IGXQuery** out) override {
    GXPtr<IGXContext> context = Context();
    if (!context) return None(out);
    return GXContextLoadQuery(context.get(), file, queryName, flags, values, out);
  }

  HRESULT CreateDataConn(unsigned long flags, unsigned long driver, IGXValList* properties, IGXContext* given,
                         IGXDataConn** out) override {
    GXPtr<IGXContext> context = Context();
    // Falls back on the context given as an argument, so a connection can be made even outside a
    // run; the run's context comes first when there is one.
    if (!context) context = GXPtr<IGXContext>::Share(given);
    if (!context) return None(out);
    return GXContextCreateDataConn(context.get(), flags, driver, properties, out);
  }
  HRESULT CreateTrans(IGXTrans** out) override {
    GXPtr<IGXContext> context = Context();
    if (!context) return None(out);
    return GXContextCreateTrans(context.get(), out);
  }
  HRESULT GetStateTreeRoot(unsigned long flags, const char* name, IGXObject** out) override {
    GXPtr<IGXContext> context = Context();
    if (!context) return None(out);
    return GXGetStateTreeRoot(context.get(), flags, name, out);
  }
  HRESULT Authenticate(const char* user, unsigned long r1, unsigned long r2, const char* method,
                       const unsigned char* password, unsigned long length, IGXCred** out) override {
    GXPtr<IGXContext> context = Context();
    if (!context) return None(out);
    return GXContextAuthenticate(context.get(), user, r1, r2, method, password, length, out);
  }
  HRESULT IsAuthorized(const char* domain, const char* acl, const char* right, unsigned long r1, unsigned long r2,
                       IGXCred* cred, IGXObject* principal, unsigned long* result) override {
    // The answer is set to 0 before the context is looked up, so a call without a run does not
    // leave an old positive value in the caller's variable.
    if (!result) return GXE_POINTER;
    *result = 0;
    GXPtr<IGXContext> context = Context();
    if (!context) return kNoService;
    return GXContextIsAuthorized(context.get(), domain, acl, right, r1, r2, cred, principal, result);
  }
  // The text into buffer; the run's input list stands for absent inputs.
  HRESULT EvalExpression(const char* expression, unsigned long flags, IGXObject* data, IGXObject* inputs,
                         char* buffer, unsigned long size) override {
    if (!buffer || size == 0) return GXE_POINTER;
    buffer[0] = '\0';
    GXPtr<IGXContext> context = Context();
    if (!context) return kNoService;
    // Held in a local so that the list behind the raw pointer passed below lives until the call
    // returns.
    GXPtr<IGXValList> runInputs = Inputs();
    return GXContextEvalExpression(context.get(), expression, flags, data, inputs ? inputs : runInputs.get(),
                                   buffer, size);
  }
  HRESULT CreateMailbox(const char* host, const char* user, const char* password, const char* address,
                        IGXObject** out) override {
    GXPtr<IGXContext> context = Context();
    if (!context) return None(out);
    return GXContextCreateMailbox(context.get(), host, user, password, address, out);
  }
  HRESULT GetAppEvent(IGXObject** out) override {
    GXPtr<IGXContext> context = Context();
    if (!context) return None(out);
    return GXContextGetAppEvent(context.get(), out);
  }

  // --- The run's session ----------------------------------------------------
  // The session found or made last is the run's: SaveSession and
  // DestroySession act on it.
  HRESULT GetSession(unsigned long flags, const char* application, IGXObject* ids, IGXObject** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    if (!application) return GXE_POINTER;
    GXPtr<IGXContext> context = Context();
    GXPtr<IGXValList> inputs = Inputs();
    if (!context || !inputs) return kNoService;
    const char* id = nullptr;
    const std::string key = std::string(GX_SESSION_ID_PREFIX) + application;
    if (GXGetValListString(inputs.get(), key.c_str(), &id) != GX_OK || !id || !*id) return kNoService;
    // Copied, so the id no longer depends on the string inside the input list.
    const std::string sessionId = id;
    GXPtr<IGXSessionIDGen> generator;
    if (HRESULT hr = Generator(ids, generator); hr != GX_OK) return hr;
    const HRESULT hr = GXContextGetSession(context.get(), flags, application, sessionId.c_str(), generator.get(), out);
    return KeepSession(hr, application, *out);
  }
  // Needs only the context, not the input list, because the caller supplies the session id itself.
  HRESULT CreateSession(unsigned long flags, unsigned long timeout, const char* application, const char* sessionId,
                        IGXObject* ids, IGXObject** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    GXPtr<IGXContext> context = Context();
    if (!context) return kNoService;
    GXPtr<IGXSessionIDGen> generator;
    // Checked before the session is made, so an object of the wrong type does not leave a new
    // session behind.
    if (HRESULT hr = Generator(ids, generator); hr != GX_OK) return hr;
    const HRESULT hr =
        GXContextCreateSession(context.get(), flags, timeout, application, sessionId, generator.get(), out);
    return KeepSession(hr, application, *out);
  }
  // Takes the same path as CreateSession, with the callback and its flags passed along; the
  // session made here becomes the run's too.
  HRESULT CreateSessionWithCB(unsigned long flags, unsigned long timeout, const char* application,
                              const char* sessionId, IGXObject* ids, const char* callback,
                              unsigned long callbackFlags, IGXObject** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    GXPtr<IGXContext> context = Context();
    if (!context) return kNoService;
    GXPtr<IGXSessionIDGen> generator;
    if (HRESULT hr = Generator(ids, generator); hr != GX_OK) return hr;
    const HRESULT hr = GXContextCreateSessionWithCB(context.get(), flags, timeout, application, sessionId,
                                                    generator.get(), callback, callbackFlags, out);
    return KeepSession(hr, application, *out);
  }
  HRESULT DestroySession(IGXObject* ids) override {
    GXPtr<IGXContext> context = Context();
    std::string application, sessionId;
    {
      // The names are copied under the lock and used after it, so the context call below runs
      // without holding m_mutex.
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_session) return kNoService;
      application = m_sessionApp;
      sessionId = m_sessionId;
    }
    if (!context) return kNoService;
    GXPtr<IGXSessionIDGen> generator;
    if (HRESULT hr = Generator(ids, generator); hr != GX_OK) return hr;
    const HRESULT hr = GXContextDestroySession(context.get(), application.c_str(), sessionId.c_str(), generator.get());
    // The session is forgotten only when the context has destroyed it; after a failure it stays
    // the run's and the call can be repeated.
    if (hr == GX_OK) {
      // Declared before the lock, so it is destroyed after the lock is gone and the session's last
      // release does not run under m_mutex.
      GXPtr<IGXSession> ended;
      std::lock_guard<std::mutex> lock(m_mutex);
      std::swap(ended, m_session);
    }
    return hr;
  }
  HRESULT SaveSession(IGXObject*) override {
    GXPtr<IGXSession> session;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // The copy lets the save, which may take time, run without the lock.
      session = m_session;
    }
    if (!session) return kNoService;
    return session->SaveSession(0);
  }

  // --- Who logged in to the run's session ----------------------------------
  // The user authenticated as Authenticate does becomes the run's session's:
  // its name goes into the session's data (GX_SESSION_USER_KEY), saved, and
  // this engine keeps the credential (session_logins.h).
  HRESULT LoginSession(const char* user, unsigned long r1, unsigned long r2, const char* method,
                       const unsigned char* password, unsigned long length) override {
    RunSession run;
    // A session must already be there, found or made by one of the calls above; without one the
    // credentials are not checked at all.
    if (HRESULT hr = Session(&run); hr != GX_OK) return hr;
    GXPtr<IGXCred> cred;
    HRESULT hr = GXContextAuthenticate(run.context.get(), user, r1, r2, method, password, length, cred.put());
    if (hr != GX_OK) return hr;
    if (!cred) return kNoService;
    // The name the credential reports is preferred over the one typed in, because GetSessionCred
    // compares that same name later. The typed name only serves when the credential has none.
    std::string name = gx::applogic::CredName(cred.get());
    if (name.empty()) name = user;
    // The name is saved before the credential is kept, so a failed save does not leave a
    // credential for a login that did not take place.
    if ((hr = SetSessionUser(run.session.get(), name.c_str())) != GX_OK) return hr;
    gx::applogic::KeepSessionCred(run.application, run.id, cred.get());
    return GX_OK;
  }
  HRESULT LogoutSession(unsigned long) override {
    RunSession run;
    if (HRESULT hr = Session(&run); hr != GX_OK) return hr;
    // Dropped first, so this engine gives up the credential even if saving the session fails
    // afterwards.
    gx::applogic::DropSessionCred(run.application, run.id);
    return SetSessionUser(run.session.get(), nullptr);
  }
  // The credential of the session's user: this engine's from the login, or
  // one that names the user (another engine's login); GXE_NOTAVAILABLE when no
  // one is logged in.
  HRESULT GetSessionCred(unsigned long, IGXCred** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    RunSession run;
    if (HRESULT hr = Session(&run); hr != GX_OK) return hr;
    // The session's data decides who is logged in, and the kept credential is only used if it
    // agrees. Without a name there, a credential still held by this engine is not returned.
    const std::string user = SessionUser(run.session.get());
    if (user.empty()) return kNoService;
    GXPtr<IGXCred> cred = gx::applogic::FindSessionCred(run.application, run.id);
    // If the data names "ann" while this engine still keeps a credential for "bob", as after a
    // login on another engine, the answer is a credential made for "ann".
    if (!cred || gx::applogic::CredName(cred.get()) != user) cred = gx::applogic::NamedCred(user);
    if (!cred) return GXE_OUTOFMEMORY;
    *out = cred.detach();
    return GX_OK;
  }
  // The run's session goes to the client: its id under the session's cookie
  // name (GX_SESSION_ID_PREFIX + application) in the output, with the
  // domain, path and secure flag of its copy beside it (SetVariable's).
  HRESULT SetSessionVisibility(const char* domain, const char* path, unsigned char secure) override {
    RunSession run;
    if (HRESULT hr = Session(&run); hr != GX_OK) return hr;
    const std::string name = std::string(GX_SESSION_ID_PREFIX) + run.application;
    // The null list sends the entries to the run's output, and the max-age entry is written as 0.
    // Without an output list the result is GXE_NOTAVAILABLE.
    return SetVariable(nullptr, name.c_str(), run.id.c_str(), 0, domain, path, secure);
  }

 private:
  // The arguments of one ExecuteBefore call. The objects are kept as given, with the list and
  // context interfaces asked for once beside them, and an empty Run holds no references.
  struct Run {
    unsigned long flags = 0, a = 0, b = 0, c = 0;
    GXPtr<IGXObject> input, output, extra, contextObject, request;
    GXPtr<IGXValList> inputs, outputs;
    GXPtr<IGXContext> context;
  };

  // Private, so that code outside the class cannot delete an instance directly or place one on the
  // stack.
  ~GXAppLogic() = default;

  // The run's session, its application and id, and the kept context.
  struct RunSession {
    GXPtr<IGXSession> session;
    std::string application, id;
    GXPtr<IGXContext> context;
  };
  HRESULT Session(RunSession* run) {
    // Has to come before the lock: Context takes m_mutex itself, and a std::mutex must not be
    // locked twice by the same thread.
    run->context = Context();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_session || !run->context) return kNoService;
    // Session, application and id are copied under one lock, so they belong together even if
    // another thread changes the run's session right after.
    run->session = m_session;
    run->application = m_sessionApp;
    run->id = m_sessionId;
    return GX_OK;
  }
  // The session's user, or "".
  static std::string SessionUser(IGXSession* session) {
    GXPtr<IGXValList> data;
    const char* user = nullptr;
    // No data, no entry and a null text all count as nobody logged in; callers test for the empty
    // string.
    if (session->GetSessionData(data.put()) != GX_OK || !data ||
        GXGetValListString(data.get(), GX_SESSION_USER_KEY, &user) != GX_OK || !user)
      return "";
    // Converted to a std::string while the list is still held, so the result does not point into
    // it.
    return user;
  }
  // Sets (null: removes) the session's user and saves the session.
  static HRESULT SetSessionUser(IGXSession* session, const char* user) {
    GXPtr<IGXValList> data;
    // A session without data gets a fresh list, so the first login has somewhere to put the name.
    if (session->GetSessionData(data.put()) != GX_OK || !data) data = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (!data) return GXE_OUTOFMEMORY;
    HRESULT hr = user ? GXSetValListString(data.get(), GX_SESSION_USER_KEY, user) : GX_OK;
    // The result is ignored, so logging out a session that has no user entry goes on and is not
    // reported as an error.
    if (!user) data->RemoveVal(GX_SESSION_USER_KEY);
    // Handing the list back comes before the save, which would otherwise store the session without
    // the change.
    if (hr == GX_OK) hr = session->SetSessionData(data.get());
    if (hr == GX_OK) hr = session->SaveSession(0);
    return hr;
  }

  // The shared answer of the factory methods when there is no context. A null `out` is still
  // reported as GXE_POINTER, so a caller's mistake is not hidden by the missing run.
  template <class T>
  static HRESULT None(T** out) {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    return kNoService;
  }

  // The id generator asked of `ids` (none for null); GXE_WRONGTYPE for an
  // object that is none.
  static HRESULT Generator(IGXObject* ids, GXPtr<IGXSessionIDGen>& out) {
    if (!ids) return GX_OK;
    // Both tests are needed: the query may fail, or succeed without giving a pointer.
    if (ids->QueryInterface(IID_IGXSessionIDGen, out.put_void()) != GX_OK || !out) return GXE_WRONGTYPE;
    return GX_OK;
  }
  // A session found or made becomes the run's, under the id it gives.
  HRESULT KeepSession(HRESULT hr, const char* application, IGXObject* made) {
    // Passes the result of the lookup or creation through unchanged, so a failed call leaves the
    // previous session as the run's.
    if (hr != GX_OK || !made) return hr;
    GXPtr<IGXSession> session = Query<IGXSession>(made, IID_IGXSession);
    char id[1024] = "";
    // If the object cannot tell its id, it is not kept, yet the caller still gets the session and
    // its result; SaveSession and DestroySession then go on acting on the earlier one.
    if (!session || session->GetSessionID(id, sizeof id) != GX_OK) return hr;
    // Takes over the old session and, being declared before the lock, releases it only after the
    // lock is gone.
    GXPtr<IGXSession> replaced;
    std::lock_guard<std::mutex> lock(m_mutex);
    replaced = std::move(m_session);
    m_session = session;
    m_sessionApp = application;
    m_sessionId = id;
    return hr;
  }

  // Returns a counted copy, so the list outlives the run if needed. This and the two accessors
  // below lock m_mutex, so they must not be called with it held.
  GXPtr<IGXValList> Inputs() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_run.inputs;
  }
  GXPtr<IGXValList> Outputs() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_run.outputs;
  }
  GXPtr<IGXContext> Context() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_run.context;
  }
  // The input's "GX_stream".
  GXPtr<IGXStream> Stream() {
    GXPtr<IGXValList> inputs = Inputs();
    if (!inputs) return {};
    // Adopt takes over the reference that OutputStream returns without adding another, so it is
    // released exactly once.
    return GXPtr<IGXStream>::Adopt(gx::applogic::OutputStream(inputs.get()));
  }
  HRESULT StreamText(const char* text) {
    if (!text) return GXE_POINTER;
    GXPtr<IGXStream> stream = Stream();
    if (!stream) return kNoService;
    // The length comes from strlen, so the NUL is not sent and text with embedded NULs ends at the
    // first; StreamResultBinary takes an explicit length instead.
    return stream->Send(0, text, static_cast<unsigned long>(std::strlen(text)));
  }

  // One more numbered cache-control entry under `countKey`: the class id,
  // and for a removal the criteria marshalled beside it.
  HRESULT AddClassEntry(const char* countKey, const char* guidText, IGXValList* criteria) {
    if (!guidText) return GXE_POINTER;
    GUID id{};
    // Text that is no GUID is refused before the output is touched.
    if (GXStringToGUID(guidText, &id) != GX_OK) return GXE_WRONGTYPE;
    GXPtr<IGXValList> outputs = Outputs();
    if (!outputs) return kNoService;
    std::vector<uint8_t> marshalled;
    // The criteria are turned into bytes before anything is written, so criteria that cannot be
    // marshalled leave the output list unchanged.
    if (criteria) {
      GXPtr<IGXMarshal> marshal = Query<IGXMarshal>(criteria, IID_IGXMarshal);
      unsigned long size = 0;
      if (!marshal || marshal->MarshalSize(&size) != GX_OK) return GXE_WRONGTYPE;
      marshalled.resize(size);
      if (marshal->Marshal(marshalled.data(), size) != GX_OK) return GXE_WRONGTYPE;
    }
    // Numbering goes on from the count already in the list: a count of 2 makes this entry number
    // 3.
    const int32_t index = GXGetValListInt(outputs.get(), countKey) + 1;
    if (index < 1 || index > kMostControlEntries) return GXE_OUTOFMEMORY;
    // The name depends on the kind of entry. For number 3 under a key K, an entry without criteria
    // is "K_3", and one with criteria is "Kguid_3" with "Kcrit_3" beside it.
    const std::string prefix = std::string(countKey) + (criteria ? "guid_" : "_") + std::to_string(index);
    tagGXVAL v{};
    v.vt = GXVT_CLSID;
    v.pguidVal = &id;
    HRESULT hr = outputs->SetVal(prefix.c_str(), &v);
    if (hr == GX_OK && criteria) {
      const std::string name = std::string(countKey) + "crit_" + std::to_string(index);
      hr = GXSetValListBLOB(outputs.get(), name.c_str(), marshalled.data(), marshalled.size());
    }
    // The count is raised last, so it does not announce an entry that failed halfway; the next
    // call then reuses the same number.
    if (hr == GX_OK) hr = GXSetValListInt(outputs.get(), countKey, index);
    return hr;
  }

  GXBasic m_ref;
  // Guards the fields below. It is held for copies and swaps but not across calls into the
  // context, a stream or a session's save.
  std::mutex m_mutex;
  Run m_run;
  // The configuration and the streams are not part of m_run, so they stay when ExecuteAfter
  // empties it and last until they are removed or the object ends.
  std::map<std::string, std::string> m_config;
  std::map<unsigned long, GXPtr<IGXStream>> m_streams;
  // Only KeepSession sets it and only a successful DestroySession clears it. The two strings below
  // have meaning only while it is not null, and are not cleared with it.
  GXPtr<IGXSession> m_session;
  std::string m_sessionApp, m_sessionId;
};

}  // namespace

// Returns null when memory runs out instead of throwing, so the caller has to test the result.
IGXAppLogic* GXCreateAppLogic() { return new (std::nothrow) GXAppLogic; }
