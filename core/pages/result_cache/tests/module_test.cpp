// The module: what Init registers and hands the cache, the refresh timer on
// the event manager (driven by a manual clock), a cache without one, and the
// library loaded through its entry glue.
#include <dlfcn.h>

#include <cstdlib>

#include "gx/admin.h"
#include "gx/context_functions.h"
#include "gx/factory.h"
#include "gx/forwarding_event_mgr.h"
#include "gx/last_uninit_cases.h"
#include "reposit_module.h"
#include "reposit_test_support.h"

using namespace repotest;

namespace {

// A context with a capturing log and, optionally, an event manager on a
// manual clock; the module started on it with that clock.
struct Engine {
  // Init is left to the test, so each test chooses how many Inits the module gets; the log and the
  // manager are already in the context by then.
  explicit Engine(bool withEventMgr) {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    clock = std::make_shared<GXManualClock>();
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    if (withEventMgr) {
      GXPtr<IGXEventMgr> real;
      // The event manager and the module get the same clock, so one Advance moves both the refresh
      // timer and the age of the results.
      GXCreateEventMgr(real.put(), clock);
      manager = GXPtr<GXForwardingEventMgr>::Adopt(new GXForwardingEventMgr(real.get()));
      // The context gets the forwarding wrapper, not the real manager, so the timers asked for can
      // be read from manager->timers.
      context->SetObject("IID_IGXEventMgr", 0, 0, 0, manager.get(), 0, 0, 0);
    }
    module = GXPtr<GXRepositModule>::Adopt(new GXRepositModule());
    module->SetClock(clock);
  }
  // The module gets an Uninit for each Init a test gave it.
  ~Engine() {
    while (module->InitCount() > 0) module->Uninit(context.get());
  }
  // The status is not returned, so a test has to check the pointer. The static_cast checks nothing
  // either: it holds only while the object registered under this name is a GXReposit.
  GXPtr<GXReposit> Cache() {
    GXPtr<IGXReposit> cache;
    GXContextGetObject(context.get(), GX_REPOSIT_NAME, IID_IGXReposit, cache.put_void());
    return GXPtr<GXReposit>::Share(static_cast<GXReposit*>(cache.get()));
  }
  // The time-out of 30 s is half the refresh period, so a result stored right after one refresh
  // has expired by the next. A failed ASSERT leaves only this helper; the test itself runs on.
  void StoreExpiring(GXReposit* cache) {
    char added = 0;
    cache->Add(&kAppLogic, List({{"k", 1}}).get(), Output("k", 30, 10).get(), &added);
    ASSERT_EQ(added, 1);
  }

  // Members are destroyed in reverse order after the destructor's body has run, so the module is
  // released while the context, the clock and the log are still there.
  GXPtr<IGXContext> context;
  std::shared_ptr<GXManualClock> clock;
  GXPtr<GXEventLogCapture> log;
  GXPtr<GXForwardingEventMgr> manager;
  GXPtr<GXRepositModule> module;
};

TEST(RepositModule, InitRegistersTheModuleAndACacheWithTheEngineServicesOnce) {
  Engine engine(true);
  ASSERT_EQ(engine.module->Init(engine.context.get()), GX_OK);
  GXPtr<GXReposit> cache = engine.Cache();
  ASSERT_TRUE(cache);
  ASSERT_EQ(engine.module->Init(engine.context.get()), GX_OK);
  EXPECT_EQ(engine.Cache().get(), cache.get()) << "a second Init registers nothing";
  // This is compared after both Inits, so a timer added by the second one would show up as a
  // second pair.
  EXPECT_EQ(engine.manager->timers, (std::vector<std::pair<unsigned long, unsigned long>>{{8, 60}}))
      << "one periodic timer of 60 seconds";

  GXPtr<IGXModuleReposit> registered;
  ASSERT_EQ(GXContextGetObject(engine.context.get(), GX_MODULEREPOSIT_NAME, IID_IGXModuleReposit,
                               registered.put_void()),
            GX_OK);
  // The cast picks the base the context was asked for; the addresses of an object and of one of
  // its interfaces can differ.
  EXPECT_EQ(registered.get(), static_cast<IGXModuleReposit*>(engine.module.get()));

  GXPtr<IGXObject> service;
  ASSERT_EQ(cache->GetEventLog(service.put()), GX_OK);
  EXPECT_EQ(service.get(), static_cast<IGXObject*>(engine.log.get()));
  ASSERT_EQ(cache->GetEventMgr(service.put()), GX_OK);
  EXPECT_EQ(service.get(), static_cast<IGXObject*>(engine.manager.get()));

  GXPtr<IGXAdmin> admin;
  ASSERT_EQ(engine.module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  EXPECT_EQ(static_cast<GXAdmin*>(admin.get())->Name(), "Module Reposit Basic");
  EXPECT_EQ(engine.module->CreateReposit(nullptr), GXE_POINTER);
  // Two Inits ran, so the first two calls bring the count to 0 and the third finds it there. The
  // destructor of Engine then has no Uninit left to give.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(engine.module->Uninit(nullptr), GX_OK) << "at 0 it stays at 0";
}

TEST(RepositModule, TheTimerRefreshesTheCacheEverySixtySeconds) {
  Engine engine(true);
  engine.module->Init(engine.context.get());
  GXPtr<GXReposit> cache = engine.Cache();
  engine.StoreExpiring(cache.get());

  engine.clock->Advance(std::chrono::seconds(59));
  EXPECT_EQ(cache->EntryCount(), 1u) << "no refresh before the first period";
  engine.clock->Advance(std::chrono::seconds(1));
  // EntryCount counts entries, one per AppLogic, and not results: 0 means that the refresh also
  // removed the entry it had emptied.
  EXPECT_EQ(cache->EntryCount(), 0u) << "the refresh at 60 s dropped the result expired at 30 s";
  ASSERT_EQ(engine.log->RecordsOf(GXMSG_REPOSIT_EXPIRED).size(), 1u);

  // Stored at 60 s, this result expires at 90 s and goes with the refresh at 120 s. The entry is
  // gone by now, so the output's complete policy has to create it again.
  engine.StoreExpiring(cache.get());
  engine.clock->Advance(std::chrono::seconds(60));
  EXPECT_EQ(cache->EntryCount(), 0u) << "and again one period later";
  EXPECT_EQ(engine.log->RecordsOf(GXMSG_REPOSIT_EXPIRED).size(), 2u);
}

TEST(RepositModule, WithoutAnEventManagerExpiredResultsGoOnlyWhenLookedUp) {
  Engine engine(false);
  engine.module->Init(engine.context.get());
  GXPtr<GXReposit> cache = engine.Cache();
  ASSERT_TRUE(cache);
  engine.StoreExpiring(cache.get());
  // This is twenty times the time-out and ten refresh periods, yet nothing is removed, because no
  // timer drives a refresh here.
  engine.clock->Advance(std::chrono::seconds(600));
  EXPECT_EQ(cache->EntryCount(), 1u);

  GXPtr<IGXObject> out;
  // Starts at 1, so the 0 below has to come from Get, which reports a miss through this flag and
  // still answers GX_OK.
  char hit = 1;
  ASSERT_EQ(cache->Get(&kAppLogic, List({{"k", 1}}).get(), out.put(), &hit), GX_OK);
  EXPECT_EQ(hit, 0);
  // The lookup that found the result expired removed it, and the emptied entry with it.
  EXPECT_EQ(cache->EntryCount(), 0u);
}

// The context holds the cache and the cache its module: a module that kept
// the context past its last Uninit kept all three alive for good.
TEST(RepositModule, TheLastUninitLetsTheContextGoAndTheCacheServesOn) {
  for (const GXUninitCase& c : kGXUninitCases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new engine, since the reference counts below are exact.
    Engine engine(true);
    for (int i = 0; i < c.inits; ++i) engine.module->Init(engine.context.get());
    GXPtr<GXReposit> cache = engine.Cache();
    ASSERT_TRUE(cache);
    for (int i = 0; i < c.uninits; ++i) engine.module->Uninit(engine.context.get());

    // One reference is the engine's own; the second is the module's, held until its last Uninit.
    EXPECT_EQ(GXRefsHeld(engine.context.get()), c.stopped ? 1u : 2u);
    engine.StoreExpiring(cache.get());
    EXPECT_EQ(cache->EntryCount(), 1u) << "the cache still takes results";
    engine.clock->Advance(std::chrono::seconds(60));
    EXPECT_EQ(cache->EntryCount(), 0u) << "and its refresh still runs";
    // In the other cases the module still holds the context, and the destructor of Engine gives
    // the Uninits that are due.
    if (!c.stopped) continue;
    // The test's own reference has to go first: a cache still held here would keep its reference
    // to the module, and the count below would not be 1.
    cache.reset();
    engine.context.reset();
    EXPECT_EQ(GXRefsHeld(engine.module.get()), 1u) << "the cache went with the context";
  }
}

TEST(RepositModule, TheLibraryHandsOutItsModuleByClassId) {
  // The build directory comes from the environment; without it the test fails rather than being
  // skipped.
  const char* build = std::getenv("GX_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string path = std::string(build) + "/lib/librepository.so";
  // RTLD_NOW makes an unresolved symbol fail here instead of at a later call, and RTLD_LOCAL keeps
  // the library's symbols from serving libraries loaded afterwards.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
  auto get = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);

  GXPtr<IClassFactory> factory;
  EXPECT_EQ(get(IID_IGXModule, IID_IClassFactory, factory.put_void()), GXE_CF_FAIL) << "a foreign class id";
  ASSERT_EQ(get(CLSID_GXModuleReposit_Basic, IID_IClassFactory, factory.put_void()), GX_OK);
  GXPtr<IGXModuleReposit> module;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IGXModuleReposit, module.put_void()), GX_OK);

  // Only the context and its log are used from this engine. Its own module never gets an Init, so
  // the cache found below is the one the library's module registered.
  Engine engine(false);
  ASSERT_EQ(module->Init(engine.context.get()), GX_OK);
  GXPtr<IGXReposit> cache;
  ASSERT_EQ(GXContextGetObject(engine.context.get(), GX_REPOSIT_NAME, IID_IGXReposit, cache.put_void()), GX_OK);
  char added = 0;
  ASSERT_EQ(cache->Add(&kAppLogic, List({{"k", 1}}).get(), Output("k", 60, 10).get(), &added), GX_OK);
  EXPECT_EQ(added, 1);
  // The library stays loaded: its cache lives in the context until the end.
  EXPECT_EQ(module->Uninit(engine.context.get()), GX_OK);
}

}  // namespace
