// The two modules: what they register in each start-up order, step copying
// and linking, the Init count, and the library loaded through its entry glue.
#include <dlfcn.h>

#include <set>

#include "gx/factory.h"
#include "gx/last_uninit_cases.h"
#include "step_lists.h"
#include "step_test_support.h"

using namespace steptest;

namespace {

using Steps = std::vector<std::string>;

// The start-up actions whose order is under test. Cache registers a result cache object, the other
// two each start a module.
enum class Start { Cache, Steps, Security };

// One start-up order and what the context must hold after it. securitySingle is separate from the
// lists because the security step can be registered under its own name while no list contains it.
struct StartOrder {
  const char* name;
  std::vector<Start> order;
  Steps http, reqp, basic;  // empty: not registered
  bool securitySingle;
};

// The step module looks for the cache when it starts: in CacheTooLate the cache comes second, and
// the outcome equals that of StepsSecurity, with the basic list alone. The security module changes
// the lists it finds: in SecurityTooEarly there are none yet, so the lists made later lack the
// step, though its single step is registered.
const StartOrder kOrders[] = {
    {"CacheStepsSecurity",
     {Start::Cache, Start::Steps, Start::Security},
     {"ShipOrPrep", "Security", "DCCheck", "Bind", "Exec", "DCCache"},
     {"Security", "DCCheck", "Bind", "Exec", "DCCache"},
     {"Security", "Bind", "Exec"},
     true},
    {"CacheSteps",
     {Start::Cache, Start::Steps},
     {"ShipOrPrep", "DCCheck", "Bind", "Exec", "DCCache"},
     {"DCCheck", "Bind", "Exec", "DCCache"},
     {"Bind", "Exec"},
     false},
    {"StepsSecurity", {Start::Steps, Start::Security}, {}, {}, {"Security", "Bind", "Exec"}, true},
    {"CacheTooLate", {Start::Steps, Start::Cache, Start::Security}, {}, {}, {"Security", "Bind", "Exec"}, true},
    {"SecurityTooEarly",
     {Start::Cache, Start::Security, Start::Steps},
     {"ShipOrPrep", "DCCheck", "Bind", "Exec", "DCCache"},
     {"DCCheck", "Bind", "Exec", "DCCache"},
     {"Bind", "Exec"},
     true},
};

void PrintTo(const StartOrder& order, std::ostream* os) { *os << order.name; }

class StartOrderTest : public ::testing::TestWithParam<StartOrder> {};

TEST_P(StartOrderTest, ListsHoldTheirStepsInOrder) {
  const StartOrder& order = GetParam();
  StepContext ctx;
  std::vector<GXPtr<GXReqStepModule>> modules;
  // The two flags differ on purpose. The second is taken at the moment the step module starts, so
  // for CacheTooLate it stays false although a cache is registered in the end.
  bool cacheRegistered = false, cacheBeforeSteps = false;
  for (Start start : order.order) {
    if (start == Start::Cache) {
      ctx.RegisterResultCache();
      cacheRegistered = true;
    }
    if (start == Start::Steps) {
      cacheBeforeSteps = cacheRegistered;
      modules.push_back(ctx.StartStepModule());
    }
    if (start == Start::Security) modules.push_back(ctx.StartSecurityModule());
  }

  // An absent list gives an empty head, and Names turns that into an empty vector, so "not
  // registered" is compared with {} like any other list.
  EXPECT_EQ(Names(ctx.Step(GXREQ_STEPLIST_HTTP).get()), order.http);
  EXPECT_EQ(Names(ctx.Step(GXREQ_STEPLIST_REQP).get()), order.reqp);
  EXPECT_EQ(Names(ctx.Step(GXREQ_STEPLIST_BASIC).get()), order.basic);

  // The single steps: there, of their class, and at the end of no list.
  std::map<const char*, bool> singles = {
      {GXREQ_STEP_BIND, true},           {GXREQ_STEP_EXEC, true},
      {GXREQ_STEP_BEAN, true},           {GXREQ_STEP_INTERNALBEAN, true},
      {GXREQ_STEP_SHIPORPREP, cacheBeforeSteps}, {GXREQ_STEP_DCCHECK, cacheBeforeSteps},
      {GXREQ_STEP_DCCACHE, cacheBeforeSteps},    {GXREQ_STEP_SECURITY, order.securitySingle}};
  // Raw addresses are enough for telling the objects apart, because the context keeps the
  // registered steps alive and no address can be reused during the test.
  std::set<IGXRequestStep*> seen;
  for (const auto& [name, present] : singles) {
    GXPtr<GXReqStep> single = ctx.OwnStep(name);
    // Checked in both directions: a step that should be absent fails the test if it is there.
    // Absent ones are then skipped, as there is nothing to ask them.
    ASSERT_EQ(static_cast<bool>(single), present) << name;
    if (!single) continue;
    EXPECT_STREQ(single->Name(), name);
    // The end of a list is reported as GX_OK with an empty pointer, not as an error, and a step
    // outside the lists answers in the same way.
    GXPtr<IGXRequestStep> next;
    EXPECT_EQ(single->NextStep(nullptr, next.put()), GX_OK);
    EXPECT_FALSE(next) << name << " is no member of a list";
    seen.insert(single.get());
  }
  // No step object is shared between lists or with a single step.
  for (const char* list : {GXREQ_STEPLIST_HTTP, GXREQ_STEPLIST_REQP, GXREQ_STEPLIST_BASIC})
    for (const auto& step : Walk(ctx.Step(list).get()))
      EXPECT_TRUE(seen.insert(step.get()).second) << ShortName(step.get()) << " of " << list;
}

// Each order's name ends the test's name, so names have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Orders, StartOrderTest, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// Which steps of the HTTP list may wait for a request (what an event loop
// may run itself): binding, running and caching a class, and the security
// step where an authorizor is there to ask; a request without a class (one
// the result cache answered) waits for none.
TEST(StepWaits, OnlyBindingRunningCachingAndAnAuthorizorMayWait) {
  StepContext ctx;
  ctx.RegisterResultCache();
  auto steps = ctx.StartStepModule();
  auto security = ctx.StartSecurityModule();
  const auto withClass = NewRequest(kClassId, NewList().get(), NewList().get());
  const auto withoutClass = NewRequest(IID_INULL, NewList().get(), NewList().get());
  // Asks a step through its IGXRequestStepWaits interface. A step without it fails the
  // expectation, and the `true` returned then merely avoids calling through an empty pointer.
  const auto waits = [](IGXRequestStep* step, IGXRequest* request) {
    GXPtr<IGXRequestStepWaits> face;
    EXPECT_EQ(step->QueryInterface(IID_IGXRequestStepWaits, face.put_void()), GX_OK) << ShortName(step);
    return face ? face->Waits(request) : true;
  };
  // Security is false here because no authorizor is registered yet; the last part of the test
  // registers one and expects true.
  const std::map<std::string, bool> withAClass = {{"ShipOrPrep", false}, {"Security", false},
                                                  {"DCCheck", false},    {"Bind", true},
                                                  {"Exec", true},        {"DCCache", true}};
  const auto list = Walk(ctx.Step(GXREQ_STEPLIST_HTTP).get());
  // Equal sizes are required first, so a step missing from the list cannot go unnoticed; an
  // unexpected name makes at() throw.
  ASSERT_EQ(list.size(), withAClass.size());
  for (const auto& step : list) {
    const std::string name = ShortName(step.get());
    EXPECT_EQ(waits(step.get(), withClass.get()), withAClass.at(name)) << name;
    EXPECT_FALSE(waits(step.get(), withoutClass.get())) << name;
  }
  // Registered after both modules have started, so the step must look for the authorizor when it
  // is asked, not at Init.
  auto authorizor = GXPtr<FakeAuthorizor>::Adopt(new FakeAuthorizor());
  ctx.Register(GX_AUTHORIZOR_NAME, authorizor.get());
  EXPECT_TRUE(waits(ctx.Step(GXREQ_STEP_SECURITY).get(), withClass.get()));
  EXPECT_FALSE(waits(ctx.Step(GXREQ_STEP_SECURITY).get(), withoutClass.get()));
}

// In the HTTP list the security step goes second, behind ShipOrPrep, so the registered head stays
// the same object. In the basic list it goes first, so another head is registered under the name.
TEST(StepModules, SecurityKeepsTheHttpHeadAndGivesTheOtherListsNewHeads) {
  StepContext ctx;
  ctx.RegisterResultCache();
  auto steps = ctx.StartStepModule();
  GXPtr<IGXRequestStep> httpBefore = ctx.Step(GXREQ_STEPLIST_HTTP);
  GXPtr<IGXRequestStep> basicBefore = ctx.Step(GXREQ_STEPLIST_BASIC);
  auto security = ctx.StartSecurityModule();

  EXPECT_EQ(ctx.Step(GXREQ_STEPLIST_HTTP).get(), httpBefore.get());
  EXPECT_NE(ctx.Step(GXREQ_STEPLIST_BASIC).get(), basicBefore.get());
  EXPECT_EQ(Names(basicBefore.get()), (Steps{"Bind", "Exec"})) << "a head fetched before keeps its list";
  // The former head is now the second step. It was linked behind the new head, not copied, which
  // is why a caller that still holds it sees its old list unchanged.
  EXPECT_EQ(Walk(ctx.Step(GXREQ_STEPLIST_BASIC).get())[1].get(), basicBefore.get());
}

// A further Init must not build new steps or insert the security step again. Comparing the
// addresses of the registered steps shows that they were not replaced either.
TEST(StepModules, LaterInitsOnlyCount) {
  StepContext ctx;
  auto steps = ctx.StartStepModule();
  auto security = ctx.StartSecurityModule();
  GXPtr<IGXRequestStep> basic = ctx.Step(GXREQ_STEPLIST_BASIC);
  GXPtr<IGXRequestStep> bind = ctx.Step(GXREQ_STEP_BIND);

  for (GXReqStepModule* module : {steps.get(), security.get()}) {
    EXPECT_EQ(module->Init(ctx.context.get()), GX_OK);
    EXPECT_EQ(module->InitCount(), 2u);
  }
  EXPECT_EQ(ctx.Step(GXREQ_STEPLIST_BASIC).get(), basic.get());
  EXPECT_EQ(ctx.Step(GXREQ_STEP_BIND).get(), bind.get());
  EXPECT_EQ(Names(basic.get()), (Steps{"Security", "Bind", "Exec"})) << "no second security step";

  // Three Uninits meet two Inits: the count goes 2, 1, 0 and then stays at 0 instead of wrapping
  // round.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(steps->Uninit(nullptr), GX_OK);
  EXPECT_EQ(steps->InitCount(), 0u);
  EXPECT_TRUE(ctx.Step(GXREQ_STEP_BIND)) << "Uninit unregisters nothing";
}

// The context holds the steps and each step its module: a module that kept
// the context past its last Uninit kept it alive for good. The security step
// of a stopped module cannot judge anyone and refuses.
TEST(StepModules, TheLastUninitLetsTheContextGoAndTheSecurityStepThenRefuses) {
  for (const GXUninitCase& c : kGXUninitCases) {
    SCOPED_TRACE(c.what);
    StepContext ctx;
    auto steps = ctx.StartStepModule();
    auto security = ctx.StartSecurityModule();
    // Starts at 1 because starting the modules has already given each its first Init. With c.inits
    // at 2 the loop adds one more to each.
    for (int i = 1; i < c.inits; ++i)
      for (GXReqStepModule* module : {steps.get(), security.get()}) module->Init(ctx.context.get());
    // These references keep the steps usable for the checks below, whatever becomes of the
    // modules.
    GXPtr<IGXRequestStep> check = ctx.Step(GXREQ_STEP_SECURITY);
    GXPtr<IGXRequestStep> basic = ctx.Step(GXREQ_STEPLIST_BASIC);
    ASSERT_TRUE(check && basic);
    for (int i = 0; i < c.uninits; ++i)
      for (GXReqStepModule* module : {security.get(), steps.get()}) module->Uninit(ctx.context.get());

    // While the modules are in use, 3 is the test's reference plus one for each of the two
    // modules. Once both are stopped, 1 is the test's own.
    EXPECT_EQ(GXRefsHeld(ctx.context.get()), c.stopped ? 1u : 3u) << "the test's, and each module's in use";
    auto request = NewRequest(kClassId, NewList().get(), NewList().get());
    // No authorizor and no level are set, so a running module lets the request pass. A refusal can
    // thus come from nothing but the stopped module.
    EXPECT_EQ(check->ExecStep(request.get()), c.stopped ? GXE_NOTAVAILABLE : GX_OK);
    EXPECT_EQ(basic->ExecStep(request.get()), c.stopped ? GXE_NOTAVAILABLE : GX_OK) << "the list's copy";
    EXPECT_EQ(check->ExecStep(NewRequest(IID_INULL, NewList().get(), NewList().get()).get()), GX_OK)
        << "a request without class still passes";
    // In the other cases the modules are still in use, and the destructor of StepContext gives
    // them the Uninits that remain.
    if (!c.stopped) continue;
    // All three have to go before the modules' references are counted: a step that is still held,
    // here or by the context, would hold its module too.
    check.reset();
    basic.reset();
    ctx.context.reset();
    // Held by the test and the fixture alone: the steps went with the context.
    EXPECT_EQ(GXRefsHeld(steps.get()), 2u);
    // The two references are the local pointer and the entry in ctx.started.
    EXPECT_EQ(GXRefsHeld(security.get()), 2u);
  }
}

// The object passed answers IUnknown and IGXObject alone, so Init finds no context in it. That is
// not an error: the Init counts as usual and Context() stays empty.
TEST(StepModules, InitWithoutContextRegistersNothingButCounts) {
  auto module = GXPtr<GXReqStepModule>::Adopt(new GXReqStepModule());
  EXPECT_EQ(module->Init(NewObject().get()), GX_OK);
  EXPECT_EQ(module->InitCount(), 1u);
  EXPECT_FALSE(module->Context());
}

TEST(StepModules, ModuleAnswersItsEventLogHolder) {
  StepContext ctx;
  auto module = ctx.StartStepModule();
  EXPECT_EQ(module->EventLog().get(), static_cast<IGXEventLog*>(ctx.log.get())) << "handed over at Init";

  GXPtr<IGXEventLogClient> holder;
  ASSERT_EQ(module->QueryInterface(IID_IGXEventLogClient, holder.put_void()), GX_OK);
  // The object has no event log interface, so it is turned down and the log set at Init stays.
  EXPECT_EQ(holder->SetObject(NewObject().get()), GXE_NOINTERFACE);
  EXPECT_EQ(module->EventLog().get(), static_cast<IGXEventLog*>(ctx.log.get())) << "a refused object changes nothing";
  // Null is accepted, unlike an object of the wrong kind, and clears the log. GetObject then
  // reports GX_OK with an empty pointer.
  EXPECT_EQ(holder->SetObject(nullptr), GX_OK);
  GXPtr<IGXObject> current;
  EXPECT_EQ(holder->GetObject(current.put()), GX_OK);
  EXPECT_FALSE(current);
  EXPECT_EQ(holder->GetObject(nullptr), GXE_POINTER);

  // A value that is not null, and never dereferenced, so that the check below proves
  // QueryInterface cleared the output when it failed.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(module->QueryInterface(IID_IGXAdmin, &out), GXE_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(StepCopies, ACopyIsAnUnlinkedStepOfTheSameClass) {
  StepContext ctx;
  ctx.RegisterResultCache();
  auto module = ctx.StartStepModule();
  auto security = ctx.StartSecurityModule();
  // The vector that Walk returns lives as long as the loop and holds a reference to each step, so
  // the members stay valid after the temporary head pointer is gone.
  for (const auto& member : Walk(ctx.Step(GXREQ_STEPLIST_HTTP).get())) {
    GXPtr<IGXCopy> copier;
    ASSERT_EQ(member->QueryInterface(IID_IGXCopy, copier.put_void()), GX_OK);
    GXPtr<IGXObject> copy;
    ASSERT_EQ(copier->Copy(0, copy.put()), GX_OK);
    GXPtr<IGXRequestStep> step = copy.as<IGXRequestStep>(IID_IGXRequestStep);
    ASSERT_TRUE(step);
    EXPECT_NE(step.get(), member.get());
    EXPECT_EQ(ShortName(step.get()), ShortName(member.get()));
    // A walk from the copy finds the copy alone, although the step it came from may have a
    // successor.
    EXPECT_EQ(Walk(step.get()).size(), 1u) << "unlinked";
    // The copy works for the same module as its source, which is why stopping that module also
    // affects the copies in the lists.
    EXPECT_EQ(dynamic_cast<GXReqStep*>(step.get())->Module(), dynamic_cast<GXReqStep*>(member.get())->Module());

    // Fills the pointer first, so that finding it empty after CopyDeep is a result and not a
    // leftover. `step` holds its own reference to the copy and is not affected.
    copy = NewObject();
    EXPECT_EQ(copier->CopyDeep(0, copy.put()), GXE_NOTAVAILABLE);
    EXPECT_FALSE(copy);
    EXPECT_EQ(copier->Copy(0, nullptr), GXE_POINTER);
    EXPECT_EQ(copier->CopyDeep(0, nullptr), GXE_POINTER);
  }
  // StepCopy answers with an empty pointer both for null and for an object that cannot be copied,
  // so callers must check its result.
  EXPECT_FALSE(StepCopy(nullptr));
  EXPECT_FALSE(StepCopy(NewObject().get())) << "an object without IGXCopy";
}

TEST(StepLinks, RelinkingReleasesTheStepItReplaces) {
  StepContext ctx;
  auto module = ctx.StartStepModule();
  // Works on copies because their owners are known: a registered step is also held by the context,
  // which would blur the counts.
  GXPtr<IGXRequestStep> step = StepCopy(ctx.Step(GXREQ_STEP_BIND).get());
  GXPtr<IGXRequestStep> first = StepCopy(step.get());
  GXPtr<IGXRequestStep> second = StepCopy(step.get());

  // Linking takes a reference of its own: 2 is the test's plus the link's. Relinking or linking
  // null gives it back, and the count returns to 1.
  EXPECT_EQ(step->NextStepInit(first.get()), GX_OK);
  EXPECT_EQ(RefCount(first.get()), 2u);
  EXPECT_EQ(step->NextStepInit(second.get()), GX_OK);
  EXPECT_EQ(RefCount(first.get()), 1u) << "the replaced step is released";
  EXPECT_EQ(RefCount(second.get()), 2u);
  EXPECT_EQ(step->NextStepInit(nullptr), GX_OK);
  EXPECT_EQ(RefCount(second.get()), 1u);
  EXPECT_EQ(step->NextStep(nullptr, nullptr), GXE_POINTER);
}

// The security step goes behind the HTTP head, whose old successor has no
// other owner: it must survive the relinking.
TEST(StepLinks, SecurityRelinkKeepsTheStepBehindTheHead) {
  // No result cache is registered, so the step module makes no HTTP list and the name is free for
  // the two-step list built here.
  StepContext ctx;
  auto module = ctx.StartStepModule();
  GXPtr<IGXRequestStep> head = StepCopy(ctx.Step(GXREQ_STEP_BIND).get());
  GXPtr<IGXRequestStep> rest = StepCopy(ctx.Step(GXREQ_STEP_EXEC).get());
  head->NextStepInit(rest.get());
  // Kept for comparing addresses only; it holds no reference and is not dereferenced.
  IGXRequestStep* restSeen = rest.get();
  rest.reset();  // the head holds the only reference
  ctx.Register(GXREQ_STEPLIST_HTTP, head.get());

  // Called directly, without a security module, so that just the relinking of the prepared list is
  // at work.
  GXInsertSecuritySteps(module.get(), ctx.context.get());
  std::vector<GXPtr<IGXRequestStep>> steps = Walk(ctx.Step(GXREQ_STEPLIST_HTTP).get());
  // Fatal on a mismatch, since the elements up to index 2 are read next.
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(ShortName(steps[1].get()), "Security");
  EXPECT_EQ(steps[2].get(), restSeen);
  EXPECT_EQ(ShortName(steps[2].get()), "Exec");
  EXPECT_EQ(RefCount(steps[2].get()), 2u) << "held by the security step and by this test";
}

// --- The library, loaded as the engine loads it --------------------------------

using GetClassFn = HRESULT (*)(const GUID&, const GUID&, void**);

TEST(StepLibrary, ServesBothModulesByClassId) {
  const char* build = getenv("GX_BUILD_DIR");
  // Has to be fatal, because building a std::string from a null pointer is undefined. The variable
  // must name the directory whose lib folder holds the library.
  ASSERT_NE(build, nullptr);
  // RTLD_NOW resolves the library's functions at once, so an unresolved one fails here with a
  // message from dlerror and not at a later call. RTLD_LOCAL keeps its symbols out of the global
  // lookup.
  void* library = dlopen((std::string(build) + "/lib/libreqsteps.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto getFactory = reinterpret_cast<GetClassFn>(dlsym(library, "GXDllGetClassFactory"));
  auto getObject = reinterpret_cast<GetClassFn>(dlsym(library, "DllGetClassObject"));
  auto canUnload = reinterpret_cast<uint32_t (*)()>(dlsym(library, "GXDllCanUnload"));
  ASSERT_TRUE(getFactory && getObject && canUnload);
  EXPECT_EQ(dlsym(library, "DllCanUnloadNow"), nullptr) << "inline form";

  // Both entry points must behave alike: a null output is rejected, and an unknown class gives an
  // error and clears the output.
  for (GetClassFn get : {getFactory, getObject}) {
    EXPECT_EQ(get(GXReqStepModuleGUID, IID_IClassFactory, nullptr), GXE_POINTER);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(get(kClassId, IID_IClassFactory, &out), GXE_NOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
  }

  {
    // The inner block ends the life of the context, the modules and the factories before the last
    // canUnload call.
    StepContext ctx;
    ctx.RegisterResultCache();
    // The step module comes first, because the security module inserts its step into lists that
    // exist already.
    for (const GUID* id : {&GXReqStepModuleGUID, &GXReqStepSecurityModuleGUID}) {
      GXPtr<IClassFactory> factory;
      ASSERT_EQ(getObject(*id, IID_IClassFactory, factory.put_void()), GX_OK);
      GXPtr<IGXModule> module;
      ASSERT_EQ(factory->CreateInstance(nullptr, IID_IGXModule, module.put_void()), GX_OK);
      EXPECT_EQ(module->Init(ctx.context.get()), GX_OK);
      // Hands the module to the destructor of StepContext, which calls Uninit at least once for
      // each entry; that matches the single Init here.
      ctx.started.push_back(module);
    }
    // The lengths 6, 5 and 3 are those of the CacheStepsSecurity order above.
    EXPECT_EQ(Walk(ctx.Step(GXREQ_STEPLIST_HTTP).get()).size(), 6u);
    EXPECT_EQ(Walk(ctx.Step(GXREQ_STEPLIST_REQP).get()).size(), 5u);
    EXPECT_EQ(Walk(ctx.Step(GXREQ_STEPLIST_BASIC).get()).size(), 3u);
    EXPECT_TRUE(ctx.Step(GXREQ_STEP_SECURITY));
    // An answer of 1 means that objects of the library are still alive, 0 that none are left.
    EXPECT_EQ(canUnload(), 1u);
  }
  EXPECT_EQ(canUnload(), 0u) << "every step and module is gone after their Uninits and the context";
}

}  // namespace
