// Fixtures of the request step tests: a context with a capturing event log,
// the language module and a configuration file of its own; the two modules
// started on it; a request that steps can be run on without a manager; and
// fakes of the services the steps call (binder, AppLogic, authorizor,
// sessions, bean managers).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gx/bean_mgr.h"
#include "gx/binder.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/exec.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/msgdb.h"
#include "gx/notify.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/reqstep.h"
#include "gx/request.h"
#include "gx/request_step.h"
#include "gx/security.h"
#include "gx/value.h"
#include "req_step.h"
#include "req_step_module.h"
#include "req_step_security_module.h"

namespace steptest {

// The result cache's context name; the fake is any object.
inline constexpr char kResultCacheName[] = "IID_IGXReposit";

// {5A3E0C01-...}: the AppLogic class the tests bind and check.
inline constexpr GUID kClassId = GX_GUID(0x5A3E0C01, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x01);
// The text form of kClassId, with the last eight bytes written as 3344 and 556677889901. Change
// both together: requests carry the GUID, while the class table and the expected log text use this
// string.
inline constexpr char kClassText[] = "{5A3E0C01-1111-2222-3344-556677889901}";

// Reads the count by taking one reference and giving it back: with one owner it goes to 2, and
// Release returns 1. The object must not be null, and the number is reliable only while no other
// thread takes or drops references.
inline unsigned long RefCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Adopt takes over the reference a new object starts with, whereas Share, used elsewhere here,
// adds one. Mixing them up would leak the object or free it too early.
inline GXPtr<IGXValList> NewList() { return GXPtr<IGXValList>::Adopt(GXCreateValList()); }
inline GXPtr<IGXObject> NewListObject() { return GXPtr<IGXObject>::Adopt(GXCreateValList()); }

// A plain counted object (the fake result cache, a foreign service).
class TestObject final : public IGXObject {
 public:
  // Answers these two interfaces and no more, which lets tests use it as an object that lacks
  // whatever a module or step asks for.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

 private:
  // Private, so the object cannot live on the stack or be deleted from outside; its life ends
  // through the reference count. The fakes below do the same.
  ~TestObject() = default;
  GXBasic m_ref;
};

inline GXPtr<IGXObject> NewObject() { return GXPtr<IGXObject>::Adopt(new TestObject()); }

// --- Configuration --------------------------------------------------------

inline std::string InstanceSection(const std::string& subKey, const std::string& lines) {
  // The root is joined by literal concatenation, so the macro has to be a string literal. The
  // instance part must equal the name given to GXSetEngineIdentity, or the section would belong to
  // another instance. `lines` brings its own line ends, as in "DefaultAccess = 2\n".
  return "[" GX_GDS_SERVER_ROOT "\\CCS0\\" + subKey + "]\n" + lines;
}

// kClassId in the class table, as an AppLogic of `application`.
inline std::string ClassEntry(const std::string& application) {
  // The key is the class text followed by the version 1.0. `application` is put between quotes as
  // it is, so it must not contain a quote itself.
  return std::string("[" GX_GDS_CLASSIMP_ROOT "\\") + kClassText + "\\1.0]\nName = \"TestLogic\"\nApplication = \"" +
         application + "\"\n";
}

// A configuration file of its own for one test, this process being engine 1
// of instance CCS0.
class ConfigFile {
 public:
  // Writes the file before naming it to the store, so the store never sees a path without a file.
  // Both the path and the engine identity are set for the whole process, so two of these objects
  // must not be alive at the same time.
  explicit ConfigFile(const std::string& text = "") {
    std::string pattern = (std::filesystem::temp_directory_path() / "reqstep_test_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's writable buffer,
    // and the finished name is read from the same string afterwards. ADD_FAILURE is used because
    // the fatal assertions return from the function, which a constructor does not allow.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    m_dir = pattern;
    Write(text);
    GXGDSSetConfigFile(Path().c_str());
    GXSetEngineIdentity("CCS0", 1);
  }
  // Takes the path away from the store first and then deletes the directory, so the store is not
  // left pointing at a removed file.
  ~ConfigFile() {
    GXGDSSetConfigFile(nullptr);
    std::filesystem::remove_all(m_dir);
  }
  // A copy would delete the same directory a second time, and possibly while the other object
  // still uses it.
  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;

  std::string Path() const { return m_dir + "/gx.conf"; }
  // As another process would; the store notices at its next check, here now.
  void Write(const std::string& text) const {
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the refresh reads it. The old content is dropped: a caller that wants to
    // keep a section has to write it again.
    std::ofstream(Path(), std::ios::trunc) << text;
    GXGDSRefresh();
  }

 private:
  std::string m_dir;
};

// --- The context and the modules -----------------------------------------

struct StepContext {
  // The log and the language module are registered here, before a test can start a module, because
  // a module takes its event log from the context at Init.
  explicit StepContext(const std::string& configuration = "") : config(configuration) {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    Register("IID_IGXEventLog", log.get());
    GXPtr<IGXModuleNLS> nls;
    GXCreateModuleNLS(nls.put());
    Register("IID_IGXModuleNLS", nls.get());
  }
  // Each module started on the context gets its Uninits, the last started
  // first; a step module until its count is 0 (a test may Init it again).
  ~StepContext() {
    for (auto module = started.rbegin(); module != started.rend(); ++module) {
      // Null for a module that is not a GXReqStepModule; such a module gets exactly one Uninit.
      auto* own = dynamic_cast<GXReqStepModule*>(module->get());
      // Runs at least once and then until the count is 0. A module that a test has initialised
      // twice gets two Uninits, and one already at 0 gets a further call, which leaves it at 0.
      do (*module)->Uninit(context.get());
      while (own && own->InitCount() > 0);
    }
  }

  // The context keeps its own reference, so callers may pass a temporary. The result of SetObject
  // is not checked; a registration that failed shows later as a missing object.
  void Register(const char* name, IGXObject* object) { context->SetObject(name, 0, 0, 0, object, 0, 0, 0); }
  // The temporary pointer is gone at the end of the statement, which leaves the context as the
  // owner of the object.
  void RegisterResultCache() { Register(kResultCacheName, NewObject().get()); }

  GXPtr<GXReqStepModule> StartStepModule() { return Start(new GXReqStepModule()); }
  GXPtr<GXReqStepModule> StartSecurityModule() { return Start(new GXReqStepSecurityModule()); }
  // Inits `module` on the context and keeps it for its Uninit at the end.
  GXPtr<GXReqStepModule> Start(GXReqStepModule* made) {
    // The caller and `started` each end up with a reference. The tests that count a module's
    // references rely on these two.
    auto module = GXPtr<GXReqStepModule>::Adopt(made);
    module->Init(context.get());
    started.push_back(GXPtr<IGXModule>::Share(module.get()));
    return module;
  }

  // The registered step of that name; empty when absent.
  GXPtr<IGXRequestStep> Step(const char* name) const {
    // The lookup result is dropped on purpose: an absent name leaves the pointer empty, and tests
    // check for that.
    GXPtr<IGXRequestStep> step;
    GXContextGetObject(context.get(), name, IID_IGXRequestStep, step.put_void());
    return step;
  }
  // The step as the class the module made, for running it in a test.
  GXPtr<GXReqStep> OwnStep(const char* name) const {
    // A missing step and a step of a foreign class both come out empty, since dynamic_cast gives
    // null for either.
    GXPtr<IGXRequestStep> step = Step(name);
    return GXPtr<GXReqStep>::Share(dynamic_cast<GXReqStep*>(step.get()));
  }

  // Declared first, so the configuration is in place before the context is created and is removed
  // after the modules, the log and the context have been released.
  ConfigFile config;
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  // Modules in the order they were started; the destructor walks it backwards.
  std::vector<GXPtr<IGXModule>> started;
};

// Short names of steps: "Bind" for GXReqStep_Bind.
inline std::string ShortName(IGXRequestStep* step) {
  // Null and steps of a foreign class are shown as "?", so a wrong list gives a readable
  // difference instead of a crash.
  auto* own = dynamic_cast<GXReqStep*>(step);
  if (!own) return "?";
  std::string name = own->Name();
  const std::string prefix = "GXRequest_Step_";
  // rfind with position 0 looks at the start of the name alone. "GXRequest_Step_Bind" becomes
  // "Bind", and a name without the prefix is returned whole.
  return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

// The steps of a list from its head, each with a reference of its own.
inline std::vector<GXPtr<IGXRequestStep>> Walk(IGXRequestStep* head) {
  std::vector<GXPtr<IGXRequestStep>> steps;
  // A null head is allowed and gives an empty vector, which is how an unregistered list appears.
  GXPtr<IGXRequestStep> step = GXPtr<IGXRequestStep>::Share(head);
  // The bound of 20 ends the walk if steps are linked in a circle; such a list then shows up with
  // 20 entries instead of hanging the test.
  while (step && steps.size() < 20) {
    steps.push_back(step);
    // A fresh pointer in each round, so that a NextStep which fails without setting its output
    // ends the walk.
    GXPtr<IGXRequestStep> next;
    EXPECT_EQ(step->NextStep(nullptr, next.put()), GX_OK);
    step = next;
  }
  return steps;
}

inline std::vector<std::string> Names(IGXRequestStep* head) {
  std::vector<std::string> names;
  for (const auto& step : Walk(head)) names.push_back(ShortName(step.get()));
  return names;
}

// --- A request without a manager -----------------------------------------

class FakeRequest final : public IGXRequest, public IGXRequestAdmin {
 public:
  // Takes its own references to both lists, so callers may pass temporaries. Either one may be
  // null, which tests use for requests without input or output.
  FakeRequest(const GUID& classId, IGXObject* in, IGXObject* out)
      : m_classId(classId), m_in(GXPtr<IGXObject>::Share(in)), m_out(GXPtr<IGXObject>::Share(out)) {}

  // Two bases lead to IGXObject, so the casts select one path, and IUnknown and IGXObject always
  // give the same address. With answersAdmin off, the admin entry holds null.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXRequest*>(this)},
                         {&IID_IGXObject, static_cast<IGXRequest*>(this)},
                         {&IID_IGXRequest, static_cast<IGXRequest*>(this)},
                         {&IID_IGXRequestAdmin, answersAdmin ? static_cast<IGXRequestAdmin*>(this) : nullptr}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetThread(IGXObject** out) override { *out = nullptr; return GX_OK; }
  HRESULT GetManager(IGXObject** out) override { *out = nullptr; return GX_OK; }
  HRESULT GetCLSID(GUID* out) override { *out = m_classId; return GX_OK; }
  HRESULT SetCLSID(const GUID& classId) override { m_classId = classId; return GX_OK; }
  // Copying the pointer adds a reference, and detach passes it to the caller, who has to release
  // it. The data getters below and the other fakes hand out objects in the same way.
  HRESULT GetStep(IGXObject** out) override { *out = GXPtr<IGXObject>(m_step).detach(); return GX_OK; }
  HRESULT SetStep(IGXObject* step) override { m_step = GXPtr<IGXObject>::Share(step); return GX_OK; }
  HRESULT GetDataOut(IGXObject** out) override {
    // With a failure set, the output is left untouched, so a caller must look at the result before
    // the pointer.
    if (dataOutResult != GX_OK) return dataOutResult;
    *out = GXPtr<IGXObject>(m_out).detach();
    return GX_OK;
  }
  HRESULT SetDataOut(IGXObject* data) override { m_out = GXPtr<IGXObject>::Share(data); return GX_OK; }
  HRESULT GetDataIn(IGXObject** out) override {
    if (dataInResult != GX_OK) return dataInResult;
    *out = GXPtr<IGXObject>(m_in).detach();
    return GX_OK;
  }
  HRESULT SetDataIn(IGXObject* data) override { m_in = GXPtr<IGXObject>::Share(data); return GX_OK; }

  HRESULT GetID(tagGXRequestID* out) override { *out = {7, 0}; return GX_OK; }
  // A fixed answer: SetState accepts a new state but does not keep it, so it has no effect on what
  // is read here.
  HRESULT GetState(unsigned long* out) override { *out = GXREQ_STATE_RUNNING; return GX_OK; }
  HRESULT SetState(unsigned long) override { return GX_OK; }
  HRESULT Kill(unsigned long) override { return GX_OK; }
  HRESULT PrepRequest(unsigned long, unsigned long, IGXConn*, IGXStream*, IGXBuffer*) override { return GX_OK; }
  HRESULT DoChore() override {
    // Counted before the result is returned, so a chore that is set to fail counts as run too.
    ++chores;
    return choreResult;
  }

  // The error recorded on the request (GXReqError), or {0, ""}.
  std::pair<HRESULT, std::string> Error() {
    // If no error can be read, the pair is {0, ""}, so a test can compare it directly without
    // asking first whether there is one.
    HRESULT code = 0;
    std::string text;
    if (GXReqGetError(this, &code, &text) != GX_OK) return {0, ""};
    return {code, text};
  }

  // The switches below are public so that a test can make one call fail and leave the rest
  // working.
  bool answersAdmin = true;
  HRESULT choreResult = GX_OK;
  int chores = 0;
  HRESULT dataInResult = GX_OK;
  HRESULT dataOutResult = GX_OK;

 private:
  ~FakeRequest() = default;
  GXBasic m_ref;
  GUID m_classId;
  // Counted references: the request keeps its lists and its current step alive until they are
  // replaced or the request goes.
  GXPtr<IGXObject> m_in, m_out, m_step;
};

inline GXPtr<FakeRequest> NewRequest(const GUID& classId, IGXObject* in, IGXObject* out) {
  return GXPtr<FakeRequest>::Adopt(new FakeRequest(classId, in, out));
}

// --- Binding and executing -------------------------------------------------

class FakeAppLogic final : public IGXExec {
 public:
  // The parameter hides the member of the same name; in the initializer the outer name is the
  // member and the one in brackets the parameter.
  explicit FakeAppLogic(HRESULT result = GX_OK) : result(result) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXExec, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Execute(unsigned long flags, IGXObject* input, IGXObject* output, IGXObject* extra, unsigned long a,
                  unsigned long b, unsigned long c, IGXObject* context, IGXObject* request) override {
    ++runs;
    // Stores the arguments as plain pointers without references, so they are good for comparing
    // addresses but must not be followed once their owners are gone.
    seen = {flags, input, output, extra, a, b, c, context, request};
    return result;
  }

  struct Arguments {
    unsigned long flags;
    IGXObject *input, *output, *extra;
    unsigned long a, b, c;
    IGXObject *context, *request;
  };
  HRESULT result;
  // Atomic, so runs on several threads are counted correctly. `seen` has no such protection and
  // should be read after the run has ended.
  std::atomic<int> runs{0};
  Arguments seen{};

 private:
  ~FakeAppLogic() = default;
  GXBasic m_ref;
};

class FakeBinder final : public IGXBinder {
 public:
  // The executor may be null, and Bind then hands out null. Since the result is set separately, a
  // test can also combine success with no executor.
  FakeBinder(HRESULT result, IGXObject* executor) : result(result), m_executor(GXPtr<IGXObject>::Share(executor)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXBinder, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Bind(const GUID& classId, unsigned long flags, unsigned long reserved, IGXObject* input,
               IGXObject** executor) override {
    ++binds;
    seenClass = classId;
    seenFlags = flags;
    seenReserved = reserved;
    seenInput = input;
    *executor = GXPtr<IGXObject>(m_executor).detach();
    // The executor has been handed out by now even if this is a failure code, so a caller that
    // gets an error may still hold a reference to release.
    return result;
  }
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long, IGXObject*, unsigned char** data,
                   unsigned long* length) override {
    *data = nullptr;
    *length = 0;
    return GXE_NOTAVAILABLE;
  }

  HRESULT result;
  std::atomic<int> binds{0};
  GUID seenClass = IID_INULL;
  // Starts at 99 so that a check for 0 cannot succeed unless Bind was really called with 0.
  unsigned long seenFlags = 0, seenReserved = 99;
  IGXObject* seenInput = nullptr;

 private:
  ~FakeBinder() = default;
  GXBasic m_ref;
  GXPtr<IGXObject> m_executor;
};

// --- Security ----------------------------------------------------------------

class FakePrincipal final : public IGXPrincipal {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXPrincipal, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetName(char* buffer, unsigned long size) override {
    // The name takes six bytes, five letters and the terminator. A buffer of 5 is refused and left
    // untouched, one of 6 is just enough.
    if (size < 6) return GXE_OUTOFMEMORY;
    std::memcpy(buffer, "alice", 6);
    return GX_OK;
  }

 private:
  ~FakePrincipal() = default;
  GXBasic m_ref;
};

// Records what it is asked and gives the answers a test has set. HasACL and CheckAccess both
// overwrite `seen`, so it shows the latest call, and `checks` tells whether CheckAccess was among
// them.
class FakeAuthorizor final : public IGXAuthorizor {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXAuthorizor, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT CheckAccess(const char* domain, const char* acl, const char* right, unsigned long, unsigned long,
                      IGXPrincipal* principal, unsigned long, unsigned long* out) override {
    ++checks;
    seen = std::string(domain) + "|" + acl + "|" + right;
    seenPrincipal = principal;
    *out = answer;
    return checkResult;
  }
  HRESULT HasACL(const char* domain, const char* acl, const char* right, unsigned long, unsigned long,
                 unsigned long, char* out) override {
    seen = std::string(domain) + "|" + acl + "|" + right;
    *out = governs;
    return aclResult;
  }

  // Passed out by HasACL: 1 says that an ACL covers the class, 0 that there is none, and the step
  // then goes by the default level.
  char governs = 1;
  HRESULT aclResult = GX_OK;
  unsigned long answer = 0;
  HRESULT checkResult = GX_OK;
  int checks = 0;
  std::string seen;
  // Not a counted reference; used for comparing with the principal the sessions fake hands out.
  IGXPrincipal* seenPrincipal = nullptr;

 private:
  ~FakeAuthorizor() = default;
  GXBasic m_ref;
};

// A session without content. What matters is its address, by which FakeSessions recognises it when
// asked for the principal.
class FakeSession final : public IGXSession {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXSession, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetSessionData(IGXValList** out) override { *out = nullptr; return GX_OK; }
  HRESULT SetSessionData(IGXValList*) override { return GX_OK; }
  HRESULT GetSessionID(char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetSessionTimeout(unsigned long* out) override { *out = 0; return GX_OK; }
  HRESULT GetSessionFlags(unsigned long* out) override { *out = 0; return GX_OK; }
  HRESULT GetSessionApp(char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT SaveSession(unsigned long) override { return GX_OK; }

 private:
  ~FakeSession() = default;
  GXBasic m_ref;
};

// The session module, its group and the principal module in one: one
// session, `sessionId` of `application`, authenticated as one principal.
class FakeSessions final : public IGXModuleSession, public IGXSessionGroup, public IGXModulePrincipal {
 public:
  FakeSessions(std::string application, std::string sessionId)
      : application(std::move(application)), sessionId(std::move(sessionId)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXModuleSession*>(this)},
                         {&IID_IGXObject, static_cast<IGXModuleSession*>(this)},
                         {&IID_IGXModuleSession, static_cast<IGXModuleSession*>(this)},
                         {&IID_IGXSessionGroup, static_cast<IGXSessionGroup*>(this)},
                         {&IID_IGXModulePrincipal, static_cast<IGXModulePrincipal*>(this)}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT GetSessionGroup(const char* app, IGXSessionGroup** out) override {
    *out = nullptr;
    // Compares text, not addresses, because one side is a std::string; `app` must therefore not be
    // null.
    if (app != application) return GXE_NOTAVAILABLE;
    // The caller receives this same object as the session group and will release it, so a
    // reference has to be added first.
    AddRef();
    *out = this;
    return GX_OK;
  }
  HRESULT EnumSessionGroups(IGXEnumObject**) override { return GXE_NOTAVAILABLE; }
  HRESULT OperateSessionGroups(unsigned long) override { return GX_OK; }

  HRESULT GetSession(const char* id, IGXSessionIDGen*, unsigned long, IGXSession** out) override {
    *out = nullptr;
    // One id is known, any other gives an error and a null output. With "S1" set, asking for "S2"
    // fails.
    if (id != sessionId) return GXE_NOTAVAILABLE;
    *out = GXPtr<IGXSession>(m_session).detach();
    return GX_OK;
  }
  HRESULT CreateSession(unsigned long, unsigned long, IGXSessionIDGen*, const char*, IGXSession**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT DestroySession(const char*, IGXSessionIDGen*) override { return GXE_NOTAVAILABLE; }
  HRESULT EnumSessions(IGXEnumObject**) override { return GXE_NOTAVAILABLE; }
  HRESULT GetGroupApp(char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT OperateSessions(unsigned long) override { return GX_OK; }
  HRESULT CreateSessionWithCB(unsigned long, unsigned long, IGXSessionIDGen*, const char*, const char*,
                              unsigned long, IGXSession**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetSessionCount(unsigned long, unsigned long* out) override { *out = 1; return GX_OK; }

  HRESULT GetPrincipal(IGXObject* session, unsigned long flags, IGXPrincipal** out) override {
    *out = nullptr;
    // Three conditions must hold: principals are switched on, the flags are exactly 1, and the
    // session is the one handed out by GetSession. A step that passed another object would get no
    // principal.
    if (!withPrincipal || flags != 1 || session != static_cast<IGXObject*>(m_session.get())) return GXE_NOTAVAILABLE;
    *out = GXPtr<IGXPrincipal>(principal).detach();
    return GX_OK;
  }

  std::string application, sessionId;
  bool withPrincipal = true;
  // Public so that a test can compare it with the principal the authorizor saw.
  GXPtr<IGXPrincipal> principal = GXPtr<IGXPrincipal>::Adopt(new FakePrincipal());

 private:
  ~FakeSessions() = default;
  GXBasic m_ref;
  GXPtr<IGXSession> m_session = GXPtr<IGXSession>::Adopt(new FakeSession());
};

// --- Bean managers -----------------------------------------------------------

class FakeSkelMgr final : public IGXFPSkelMgr {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // Counts the requests for this interface and no others, so a test can see how often the
    // manager is looked up as opposed to called.
    if (iid == IID_IGXFPSkelMgr) ++lookups;
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXFPSkelMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT SkelSlot1() override { return GXE_NOTAVAILABLE; }
  HRESULT SkelSlot2() override { return GXE_NOTAVAILABLE; }
  HRESULT SkelSlot3() override { return GXE_NOTAVAILABLE; }
  HRESULT SkelSlot4() override { return GXE_NOTAVAILABLE; }
  HRESULT SkelSlot5() override { return GXE_NOTAVAILABLE; }
  HRESULT ExecuteBeanRequest(IGXValList* input, IGXValList* output) override {
    ++calls;
    // Sets both pointers under one lock, so they belong to the same call even when several threads
    // run requests. `calls` is atomic and needs no lock.
    std::lock_guard<std::mutex> hold(mutex);
    seenInput = input;
    seenOutput = output;
    return result;
  }

  HRESULT result = GX_OK;
  std::atomic<int> lookups{0}, calls{0};
  // Public so that a test can hold it while reading the two pointers.
  std::mutex mutex;
  IGXValList *seenInput = nullptr, *seenOutput = nullptr;

 private:
  ~FakeSkelMgr() = default;
  GXBasic m_ref;
};

class FakeXAMgr final : public IGXFPXAMgr {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IID_IGXFPXAMgr) ++lookups;
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXFPXAMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT XASlot1() override { return GXE_NOTAVAILABLE; }
  HRESULT XASlot2() override { return GXE_NOTAVAILABLE; }
  HRESULT ExecuteBeanClosure(IGXEBClosure* input, IGXEBClosure* output) override {
    // Only the count is atomic here. The two pointers are set without a lock, so read them after
    // the call has returned.
    ++calls;
    seenInput = input;
    seenOutput = output;
    return result;
  }

  HRESULT result = GX_OK;
  std::atomic<int> lookups{0}, calls{0};
  IGXEBClosure *seenInput = nullptr, *seenOutput = nullptr;

 private:
  ~FakeXAMgr() = default;
  GXBasic m_ref;
};

// An empty closure: SetObject keeps nothing and GetObject answers null, so it serves as an
// argument whose address is compared.
class FakeClosure final : public IGXEBClosure {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEBClosure, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT SetObject(IGXObject*) override { return GX_OK; }
  HRESULT GetObject(IGXObject** out) override {
    *out = nullptr;
    return GX_OK;
  }

 private:
  ~FakeClosure() = default;
  GXBasic m_ref;
};

// --- Notification ------------------------------------------------------------

// Records the first notification kind a request sends its clients.
class NotifyRecorder final : public IGXNotify {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNotify, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT OnNotify(IGXObject*, unsigned long kind, unsigned long, unsigned long, unsigned long) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    // The first kind stays: after 3 and then 5 the recorder still holds 3. As 0 stands for "none
    // yet", a notification of kind 0 goes unrecorded.
    if (m_kind == 0) m_kind = kind;
    m_changed.notify_all();
    return GX_OK;
  }
  // The kind heard; 0 when none came within a bound only a broken build reaches.
  unsigned long AwaitKind() {
    std::unique_lock<std::mutex> hold(m_mutex);
    // The condition is checked before waiting, so a notification that came earlier is not missed,
    // and again at each wake-up, so a spurious one does not end the wait.
    m_changed.wait_for(hold, std::chrono::seconds(20), [this] { return m_kind != 0; });
    // Still under the lock, so reading does not race with OnNotify. After a timeout the value is
    // the initial 0.
    return m_kind;
  }

 private:
  ~NotifyRecorder() = default;
  GXBasic m_ref;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  unsigned long m_kind = 0;
};

}  // namespace steptest
