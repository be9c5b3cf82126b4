// The step lists run by the request manager's handler threads (the library
// loaded as the engine loads it): how a request ends after each list.
#include <dlfcn.h>

#include "gx/factory.h"
#include "gx/reqmgr.h"
#include "gx/thread.h"
#include "step_test_support.h"

using namespace steptest;

namespace {

constexpr HRESULT kLogicFailure = 0x80161234;
// Run returns the whole notification kind, so the tests compare it with both bits together.
constexpr unsigned long kDone = GXREQ_NOTIFY | GXREQ_END_DONE;
constexpr unsigned long kFailed = GXREQ_NOTIFY | GXREQ_END_FAILED;

GXPtr<IGXBuffer> Text(const std::string& text) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(text.size());
  std::memcpy(buffer->GetAddress(), text.data(), text.size());
  return buffer;
}

// The request manager module and both step modules on one context, with a
// binder that binds the fake AppLogic.
struct Pipeline : StepContext {
  // The binder is given logic.get(), so `logic` must stay declared before `binder`: members are
  // built in the order of their declaration, not of this list.
  explicit Pipeline(const std::string& configuration = "", HRESULT bindResult = GX_OK, bool withExecutor = true)
      : StepContext(configuration),
        logic(GXPtr<FakeAppLogic>::Adopt(new FakeAppLogic())),
        binder(GXPtr<FakeBinder>::Adopt(new FakeBinder(bindResult, withExecutor ? logic.get() : nullptr))) {
    GXCreateModuleThread(threads.put());
    Register("IID_IGXModuleThread", threads.get());
    Register(GX_BINDER_NAME, binder.get());
    // The cache must be registered before the step module starts. Without it the cache steps are
    // not made, and the HTTP and REQP lists, which contain them, are left out.
    RegisterResultCache();
    StartRequestManager();
    steps = StartStepModule();
    // The security step goes only into lists that are already registered, so this module has to
    // start after the step module.
    security = StartSecurityModule();
  }
  // A function of its own because the ASSERT macros return from the function they stand in, which
  // a constructor does not permit. After a failed one the constructor carries on with `manager`
  // null, which Run checks.
  void StartRequestManager() {
    const char* build = getenv("GX_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    void* library = dlopen((std::string(build) + "/lib/libreqmanager.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
    auto get = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
    ASSERT_NE(get, nullptr);
    GXPtr<IClassFactory> factory;
    ASSERT_EQ(get(CLSID_GXModuleReq_Basic, IID_IClassFactory, factory.put_void()), GX_OK);
    GXPtr<IGXModule> module;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IGXModule, module.put_void()), GX_OK);
    module->Init(context.get());
    started.push_back(module);
    // The unbounded manager runs every request on a thread of its own.
    ASSERT_EQ(GXContextGetObject(context.get(), GX_UNBOUNDEDREQUESTMGR_NAME, IID_IGXRequestMgr, manager.put_void()),
              GX_OK);
  }

  // Runs a request of `classId` on the list; the notification kind it ends with.
  unsigned long Run(const char* list, const GUID& classId, IGXValList* output, const std::string& text = "",
                    IGXValList* input = nullptr) {
    if (!manager) {
      ADD_FAILURE() << "no request manager";
      return 0;
    }
    // A test that wants to look at the input afterwards passes its own list; the others get a
    // fresh one.
    GXPtr<IGXValList> ownInput = input ? GXPtr<IGXValList>::Share(input) : NewList();
    GXPtr<IGXRequestAdmin> request;
    EXPECT_EQ(manager->NewRequest(classId, 0, 0, Step(list).get(), ownInput.get(), output, nullptr, 0, 0,
                                  request.put()),
              GX_OK);
    if (!request) return 0;
    // Only a request for the HTTP list brings text. For the other lists the class is already given
    // to NewRequest.
    if (!text.empty()) request->PrepRequest(0, 0, nullptr, nullptr, Text(text).get());
    auto recorder = GXPtr<NotifyRecorder>::Adopt(new NotifyRecorder());
    GXPtr<IGXNotifySource> source;
    EXPECT_EQ(request->QueryInterface(IID_IGXNotifySource, source.put_void()), GX_OK);
    // The recorder must be in place before the request is queued, since a handler thread may end
    // the request at once and the notification would be missed.
    EXPECT_EQ(source->AddNotify(recorder.get(), 0, 0, 0, nullptr), GX_OK);
    EXPECT_EQ(request->SetState(GXREQ_STATE_QUEUED), GX_OK);
    unsigned long kind = recorder->AwaitKind();
    request->Kill(0);
    return kind;
  }

  GXPtr<IGXModuleThread> threads;
  GXPtr<FakeAppLogic> logic;
  GXPtr<FakeBinder> binder;
  GXPtr<IGXRequestMgr> manager;
  GXPtr<GXReqStepModule> steps, security;
};

int32_t ErrorCode(IGXValList* output) { return GXGetValListInt(output, GX_REQ_ERRCODE); }

// The request starts with IID_INULL. The AppLogic line of the text supplies kClassId, which the
// binder then sees, and the line "Fcolor=red" arrives in the input as "color" with the value
// "red".
TEST(Pipeline, AnHttpRequestRunsFromItsTextToItsAppLogic) {
  Pipeline p;
  auto input = NewList();
  auto output = NewList();
  const std::string text = std::string("[THDR]EAppLogic=") + kClassText + "\n[THDR]Fcolor=red\n";
  EXPECT_EQ(p.Run(GXREQ_STEPLIST_HTTP, IID_INULL, output.get(), text, input.get()), kDone);
  EXPECT_EQ(p.binder->seenClass, kClassId) << "the class read from the text";
  ASSERT_EQ(p.logic->runs, 1);
  const char* color = nullptr;
  EXPECT_EQ(GXGetValListString(input.get(), "color", &color), GX_OK);
  EXPECT_STREQ(color, "red");
  EXPECT_EQ(ErrorCode(output.get()), 0);
}

// The text has an input value but no class, so the binder is never asked, and the request must end
// as failed rather than as done with nothing run.
TEST(Pipeline, AnHttpRequestThatNamesNoAppLogicFails) {
  Pipeline p;
  auto output = NewList();
  EXPECT_EQ(p.Run(GXREQ_STEPLIST_HTTP, IID_INULL, output.get(), "[THDR]Fcolor=red\n"), kFailed);
  EXPECT_EQ(p.binder->binds, 0);
}

// No authorizor is registered, so the configured default access decides, and here it refuses. The
// security step is the head of the basic list, which is why the binder sees no call.
TEST(Pipeline, ARefusedRequestFailsBeforeItIsBound) {
  Pipeline p(InstanceSection("SECURITY\\REQUEST", "DefaultAccess = 2\n"));
  auto output = NewList();
  EXPECT_EQ(p.Run(GXREQ_STEPLIST_BASIC, kClassId, output.get()), kFailed);
  EXPECT_EQ(p.binder->binds, 0);
  EXPECT_EQ(p.log->RecordsOf(GXMSG_REQSTEP_REFUSED).size(), 1u);
}

// The binder answers GX_OK but gives no executor. The bind step turns that into GXE_NOTAVAILABLE,
// and the code must reach the caller through the output list.
TEST(Pipeline, ABinderWithoutAnExecutorFailsTheRequestWithItsError) {
  Pipeline p("", GX_OK, false);
  auto output = NewList();
  EXPECT_EQ(p.Run(GXREQ_STEPLIST_BASIC, kClassId, output.get()), kFailed);
  EXPECT_EQ(static_cast<HRESULT>(ErrorCode(output.get())), GXE_NOTAVAILABLE);
}

// Besides the failed end, the caller can read the AppLogic's own result under GXREQ_VALUE_EXECRES.
TEST(Pipeline, AFailingAppLogicFailsTheRequestAndLeavesItsResult) {
  Pipeline p;
  p.logic->result = kLogicFailure;
  auto output = NewList();
  EXPECT_EQ(p.Run(GXREQ_STEPLIST_REQP, kClassId, output.get()), kFailed);
  EXPECT_EQ(static_cast<HRESULT>(GXGetValListInt(output.get(), GXREQ_VALUE_EXECRES)), kLogicFailure);
}

}  // namespace
