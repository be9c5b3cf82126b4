// The module: what Init registers and starts, the managers by name and their
// settings, and the library loaded through its entry glue.
#include <dlfcn.h>

#include "gx/factory.h"
#include "gx/last_uninit_cases.h"
#include "req_test_support.h"

using namespace reqtest;

namespace {

// Checks what the request module puts into a context, how its managers get their settings, and how
// it leaves again. Managers are looked up by name, as a client would find them, and cast to their
// concrete class so that settings and thread counts can be read. The module is either started
// directly in a test context or made by the class factory of the loaded library. Init and Uninit
// are counted, so several tests depend on how many calls of each were made.
GXPtr<GXReqMgr> Registered(IGXContext* context, const char* name) {
  GXPtr<IGXRequestMgr> manager;
  if (GXContextGetObject(context, name, IID_IGXRequestMgr, manager.put_void()) != GX_OK) return {};
  // The cast relies on the registered object being this class. Share takes a reference of its own,
  // since the local pointer drops its one on return.
  return GXPtr<GXReqMgr>::Share(static_cast<GXReqMgr*>(manager.get()));
}

TEST(ReqModule, InitRegistersTheModuleAndItsTwoManagersAndStartsOnlyTheUnboundedOne) {
  // Each value differs from what the unbounded manager must show (0, 0x7FFFFFFF and 200), so
  // settings applied to the wrong manager would be noticed.
  ConfigFile config(ReqSection("ThreadMin = 5\nThreadMax = 6\nStepMax = 7\n"));
  TestContext ctx;
  GXPtr<GXReqModule> module = StartModule(ctx.context.get());
  // Brings the count to 2. The three Uninit calls at the end therefore go to 1, to 0, and stay at
  // 0.
  module->Init(ctx.context.get());  // a second Init only counts

  GXPtr<IGXModuleReq> registered;
  EXPECT_EQ(GXContextGetObject(ctx.context.get(), GX_MODULEREQ_NAME, IID_IGXModuleReq, registered.put_void()), GX_OK);
  EXPECT_EQ(registered.get(), static_cast<IGXModuleReq*>(module.get()));

  GXPtr<GXReqMgr> standard = Registered(ctx.context.get(), GX_REQUESTMGR_NAME);
  ASSERT_TRUE(standard);
  EXPECT_FALSE(standard->Started());
  EXPECT_EQ(standard->ThreadCount(), 0u);
  EXPECT_TRUE(standard->Queue()) << "it has its queue: requests queued before Startup wait";
  EXPECT_EQ(standard->Settings().threadMin.load(), 5);
  EXPECT_EQ(standard->Settings().stepMax.load(), 7);

  GXPtr<GXReqMgr> unbounded = Registered(ctx.context.get(), GX_UNBOUNDEDREQUESTMGR_NAME);
  ASSERT_TRUE(unbounded);
  EXPECT_TRUE(unbounded->Started());
  EXPECT_EQ(unbounded->ThreadCount(), 0u) << "ThreadMin 0";
  EXPECT_EQ(unbounded->Settings().threadMin.load(), 0) << "the configuration's thread values do not apply";
  EXPECT_EQ(unbounded->Settings().threadMax.load(), 0x7FFFFFFF);
  EXPECT_EQ(unbounded->Settings().stepMax.load(), 200);

  // The unbounded manager runs a request at once on a thread made for it.
  auto steps = Chain(1);
  GXPtr<GXRequestAdmin> request = NewRequest(unbounded.get(), steps[0].get());
  GXPtr<NotifyRecorder> client = Listen(request.get());
  ASSERT_EQ(request->SetState(3), GX_OK);
  EXPECT_EQ(client->AwaitKind(), 0x40003u);
  // The manager had no thread until the request was queued; the one made for it is still there
  // after the request has ended.
  EXPECT_EQ(unbounded->ThreadCount(), 1u);
  request->Kill(0);

  GXPtr<IGXAdmin> admin;
  ASSERT_EQ(module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  EXPECT_EQ(static_cast<GXAdmin*>(admin.get())->Name(), "Module Request Basic");
  EXPECT_EQ(module->Uninit(nullptr), GX_OK);
  EXPECT_EQ(module->Uninit(nullptr), GX_OK);
  EXPECT_EQ(module->Uninit(nullptr), GX_OK) << "at 0 it stays at 0";
}

TEST(ReqModule, ManagersByNameAndTheirSettings) {
  // Engine 3: the XA manager reads below ENG\3\REQ\XAReqMgr.
  ConfigFile config(ReqSection("ThreadMin = 10\nThreadMax = 4\n") +
                        ReqSection("ThreadMin = 2\nThreadMax = 3\nStepMax = 9\n", "ENG\\3\\REQ\\XAReqMgr"),
                    3);
  TestContext ctx;
  GXPtr<GXReqModule> module = StartModule(ctx.context.get());

  GXPtr<GXReqMgr> standard = Registered(ctx.context.get(), GX_REQUESTMGR_NAME);
  // The file says ThreadMin 10 and ThreadMax 4. The minimum wins, so the maximum becomes 10 and
  // not the other way round.
  EXPECT_EQ(standard->Settings().threadMax.load(), 10) << "ThreadMax lifted to ThreadMin";

  GXPtr<IGXObject> object;
  EXPECT_EQ(module->CreateReqMgrByName(GX_XAREQMGR, nullptr, nullptr), GXE_POINTER);
  // The manager is created under one name constant and looked up in the context under another;
  // both have to lead to the same object.
  ASSERT_EQ(module->CreateReqMgrByName(GX_XAREQMGR, nullptr, object.put()), GX_OK);
  GXPtr<GXReqMgr> xa = Registered(ctx.context.get(), GX_XAREQUESTMGR_NAME);
  ASSERT_TRUE(xa);
  // The casts go through IGXRequestMgr to reach the IGXObject base beneath it, so that both sides
  // are the same kind of address.
  EXPECT_EQ(static_cast<IGXObject*>(static_cast<IGXRequestMgr*>(xa.get())), object.get());
  EXPECT_EQ(xa->SettingsTable().SpecialKeyPath(), "ENG\\3\\REQ\\XAReqMgr");
  EXPECT_EQ(xa->Settings().threadMin.load(), 2);
  EXPECT_EQ(xa->Settings().threadMax.load(), 3);
  EXPECT_EQ(xa->Settings().stepMax.load(), 9);
  EXPECT_TRUE(xa->ThreadMod()) << "named managers get the thread service";
  EXPECT_TRUE(xa->EventLog());

  GXPtr<IGXObject> other;
  ASSERT_EQ(module->CreateReqMgrByName("SomeReqMgr", nullptr, other.put()), GX_OK);
  auto* otherManager = static_cast<GXReqMgr*>(static_cast<IGXRequestMgr*>(other.get()));
  EXPECT_TRUE(otherManager->ThreadMod());
  // A name without a section of its own takes the general values, here ThreadMin 10.
  EXPECT_EQ(otherManager->Settings().threadMin.load(), 10);

  GXPtr<IGXObject> bare;
  ASSERT_EQ(module->CreateReqMgrByName(nullptr, nullptr, bare.put()), GX_OK);
  auto* bareManager = static_cast<GXReqMgr*>(static_cast<IGXRequestMgr*>(bare.get()));
  EXPECT_FALSE(bareManager->ThreadMod()) << "a manager without name gets nothing handed";
  // Without a thread service there is nothing to make threads with, so Startup refuses instead of
  // starting empty.
  EXPECT_EQ(bareManager->Startup(), GXE_REQ_NOTHREADMOD);
  EXPECT_EQ(module->CreateReqMgr(nullptr), GXE_POINTER);
}

TEST(ReqModule, StartupWithThreadMinZeroStartsNothing) {
  ConfigFile config(ReqSection("ThreadMin = 0\n"));
  TestContext ctx;
  GXPtr<GXReqModule> module = StartModule(ctx.context.get());
  GXPtr<GXReqMgr> standard = Registered(ctx.context.get(), GX_REQUESTMGR_NAME);
  EXPECT_EQ(standard->Startup(), GX_OK);
  EXPECT_TRUE(standard->Started());
  EXPECT_EQ(standard->ThreadCount(), 0u);
  // No threads were wanted and none were made, so the message about too few must not appear.
  EXPECT_TRUE(ctx.log->RecordsOf(GXMSG_REQ_STARTUP_FEW).empty());
}

// The context holds the module and its managers under their names, and every
// manager holds the module: the last Uninit lets the context go. Managers made
// after it work on, unregistered.
TEST(ReqModule, TheLastUninitLetsTheContextGo) {
  for (const GXUninitCase& c : kGXUninitCases) {
    SCOPED_TRACE(c.what);
    TestContext tc;
    // Made by hand, not through StartModule, so that each case alone decides how often Init is
    // called.
    auto module = GXPtr<GXReqModule>::Adopt(new GXReqModule());
    for (int i = 0; i < c.inits; ++i) ASSERT_EQ(module->Init(tc.context.get()), GX_OK);
    for (int i = 0; i < c.uninits; ++i) module->Uninit(nullptr);
    // One reference is the test's own, the second the module's. After the last Uninit only the
    // first may remain; the managers must not keep the context through some other path.
    EXPECT_EQ(GXRefsHeld(tc.context.get()), c.stopped ? 1u : 2u);
    GXPtr<GXReqMgr> later = NamedManager(module.get(), GX_XAREQMGR);
    ASSERT_TRUE(later);
    GXPtr<IGXRequestAdmin> request;
    ASSERT_EQ(later->NewRequest(IID_INULL, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, request.put()), GX_OK);
    request->Kill(0);
    GXPtr<IGXObject> registered;
    // A manager made while the module still runs is found under its registered name; one made
    // after the last Uninit works, as the request above shows, but is not entered in the context.
    EXPECT_EQ(GXContextGetObject(tc.context.get(), GX_XAREQUESTMGR_NAME, IID_IGXObject, registered.put_void()) ==
                  GX_OK && registered,
              !c.stopped);
  }
}

TEST(ReqModule, TheLibraryHandsOutItsModuleByClassId) {
  // The library's path comes from the environment, so the test fails here with a clear cause if
  // the variable is not set.
  const char* build = getenv("GX_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string path = std::string(build) + "/lib/libreqmanager.so";
  // RTLD_NOW resolves every function at load time, so a missing symbol fails here and not at a
  // later call. RTLD_LOCAL keeps the library's symbols from being used to resolve those of
  // libraries loaded later.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
  auto get = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);

  GXPtr<IClassFactory> factory;
  // The refused call comes first, and the same empty pointer then receives the factory from the
  // call with the right class id.
  EXPECT_EQ(get(IID_IGXModule, IID_IClassFactory, factory.put_void()), GXE_CF_FAIL) << "a foreign class id";
  ASSERT_EQ(get(CLSID_GXModuleReq_Basic, IID_IClassFactory, factory.put_void()), GX_OK);
  GXPtr<IGXModuleReq> module;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IGXModuleReq, module.put_void()), GX_OK);

  ConfigFile config;
  TestContext ctx;
  ASSERT_EQ(module->Init(ctx.context.get()), GX_OK);
  // From here on the test uses interfaces only: the objects come from the library's own copy of
  // the code, so it makes no cast to a concrete class.
  GXPtr<IGXRequestMgr> standard;
  EXPECT_EQ(GXContextGetObject(ctx.context.get(), GX_REQUESTMGR_NAME, IID_IGXRequestMgr, standard.put_void()), GX_OK);
  GXPtr<IGXRequestAdmin> request;
  ASSERT_EQ(standard->NewRequest(IID_INULL, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, request.put()), GX_OK);
  request->Kill(0);
  // The library stays loaded: its managers live in the context until the end.
}

}  // namespace
