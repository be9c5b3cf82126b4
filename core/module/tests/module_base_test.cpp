// The module base: the Init count and what the first Init and the last
// Uninit do, a failing start, the interfaces it answers, and an
// administration call that outlives its module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gx/admin.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/last_uninit_cases.h"
#include "gx/module_base.h"
#include "gx/value.h"

namespace {

// {5A3E0101-0000-4000-8000-000000000001}: the probe's own interface, the
// module interface with nothing added.
inline constexpr GUID IID_IProbe = GX_GUID(0x5A3E0101, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 1);

// The order counts: the module registers these names in turn before the one that Start adds, and
// the first test compares the whole list.
inline constexpr GXModuleName kProbeNames[] = {
    {"Probe.Module", &IID_IGXModule},
    {"Probe.Self", &IID_IProbe},
};
// The table is what the base is built from. Its code set is why the refusals below are
// GXE_CF_NOINTERFACE and GXE_CF_POINTER, and its adminName opens the text of the logged start
// failure.
inline constexpr GXModuleSurface kProbeSurface{
    .ownIid = &IID_IProbe,
    .names = kProbeNames,
    .msgDB = "gxreq",
    .adminName = "Module Probe",
    .adminDescription = "a module of the tests",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
};

// A module whose start result is chosen by the test and whose starts and stops are counted. The
// private destructor keeps it off the stack and out of reach of a plain delete, so tests hold it
// through GXPtr and its reference count.
class ProbeModule final : public GXModuleBase<IGXModule> {
 public:
  explicit ProbeModule(HRESULT startResult = GX_OK) : GXModuleBase(kProbeSurface), m_result(startResult) {}

  int starts = 0;
  int stops = 0;
  using GXModuleBase::Admin;

 private:
  ~ProbeModule() override = default;
  HRESULT Start(IGXContext*) override {
    ++starts;
    // The name is registered even when Start is about to report a failure, so the failing-start
    // test can check that the base also takes back what Start itself registered.
    Register("Probe.Made", Self());
    return m_result;
  }
  // Only counts the call and leaves the context alone, so letting the context go is left to the
  // base.
  void Stop() override { ++stops; }

  HRESULT m_result;
};

// A context with a capturing event log in it. The log goes in before a module is started, as Init
// is where the module comes to know the context and its services.
struct Engine {
  Engine() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
    context->SetObject(GX_EVENTLOG_NAME, 0, 0, 0, log.get(), 0, 0, 0);
  }
  bool Has(const char* name) const {
    // The reference that GetObject hands out is dropped on return, so asking for a name leaves the
    // reference counts as they were.
    GXPtr<IGXObject> object;
    return context->GetObject(name, 0, 0, 0, object.put(), 0) == GX_OK && object;
  }
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
};

GXPtr<ProbeModule> NewProbe(HRESULT startResult = GX_OK) {
  return GXPtr<ProbeModule>::Adopt(new ProbeModule(startResult));
}

TEST(ModuleBase, FirstInitStartsOnceLaterOnesCountAndTheLastUninitStops) {
  Engine engine;
  GXPtr<ProbeModule> module = NewProbe();
  ASSERT_EQ(module->Init(engine.context.get()), GX_OK);
  EXPECT_EQ(module->Init(engine.context.get()), GX_OK);
  EXPECT_EQ(module->starts, 1);
  EXPECT_EQ(module->InitCount(), 2u);
  EXPECT_EQ(module->RegisteredNames(), (std::vector<std::string>{"Probe.Module", "Probe.Self", "Probe.Made"}));
  for (const char* name : {"Probe.Module", "Probe.Self", "Probe.Made"}) EXPECT_TRUE(engine.Has(name)) << name;
  EXPECT_EQ(module->Context().get(), engine.context.get());
  EXPECT_NE(module->MsgDB(), nullptr);
  EXPECT_EQ(module->EventLog().get(), static_cast<IGXEventLog*>(engine.log.get()));

  // The count goes from 2 to 1 here and to 0 with the next call, which is the one that stops the
  // module; the third finds 0 and changes nothing.
  module->Uninit(nullptr);
  EXPECT_EQ(module->stops, 0) << "one Init is still open";
  module->Uninit(nullptr);
  EXPECT_EQ(module->stops, 1);
  EXPECT_EQ(module->Uninit(nullptr), GX_OK);
  EXPECT_EQ(module->InitCount(), 0u) << "never below 0";
  EXPECT_EQ(module->stops, 1);
  EXPECT_TRUE(engine.Has("Probe.Module")) << "registered services stay with the context";
}

// The probe's Stop keeps the context, as a module without a Stop of its own
// does: the last Uninit still lets it go, and the module then lives only as
// long as whoever holds it, the context under its names among them.
TEST(ModuleBase, TheLastUninitLetsTheContextGoWhatEverStopDid) {
  for (const GXUninitCase& c : kGXUninitCases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    GXPtr<ProbeModule> module = NewProbe();
    // Both counts are taken before the first Init, so the checks below measure only what Init and
    // Uninit add or give back.
    const unsigned long contextRefs = GXRefsHeld(engine.context.get());
    const unsigned long moduleRefs = GXRefsHeld(module.get());
    for (int i = 0; i < c.inits; ++i) ASSERT_EQ(module->Init(engine.context.get()), GX_OK);
    for (int i = 0; i < c.uninits; ++i) module->Uninit(nullptr);
    EXPECT_EQ(module->stops, c.stopped ? 1 : 0);
    EXPECT_EQ(GXRefsHeld(engine.context.get()), contextRefs + (c.stopped ? 0 : 1)) << "the module's hold";
    EXPECT_EQ(static_cast<bool>(module->Context()), !c.stopped);
    // Two names come from kProbeNames and the third from Start. They stay registered after the
    // last Uninit, so the figure is the same whether or not the module was stopped.
    EXPECT_EQ(GXRefsHeld(module.get()), moduleRefs + 3) << "the context holds the module under its three names";
    // If the module was stopped, this was the last hold on the context, and its end releases the
    // module's three references. Otherwise module and context hold each other, and the Uninit loop
    // at the end of the case has to break that ring or neither would go.
    engine.context = {};
    if (c.stopped) {
      EXPECT_EQ(GXRefsHeld(module.get()), moduleRefs) << "the dropped context let the module go";
    }
    while (module->InitCount() != 0) module->Uninit(nullptr);
  }
}

// Without a context there is nothing to start in, yet the call is counted, so it still needs its
// Uninit. That Uninit must not call Stop, because Start never ran.
TEST(ModuleBase, InitWithoutAContextOnlyCounts) {
  GXPtr<ProbeModule> module = NewProbe();
  EXPECT_EQ(module->Init(nullptr), GX_OK);
  EXPECT_EQ(module->InitCount(), 1u);
  EXPECT_EQ(module->starts, 0);
  EXPECT_FALSE(module->Context());
  EXPECT_EQ(module->MsgDB(), nullptr);
  module->Uninit(nullptr);
  EXPECT_EQ(module->stops, 0) << "nothing was started";
}

TEST(ModuleBase, AFailingStartIsLoggedOnceAndLeavesNothingRegistered) {
  Engine engine;
  GXPtr<ProbeModule> module = NewProbe(GXE_OUTOFMEMORY);
  EXPECT_EQ(module->Init(engine.context.get()), GX_OK) << "Init never fails towards the loader";
  EXPECT_EQ(module->InitCount(), 1u);
  EXPECT_EQ(module->StartResult(), GXE_OUTOFMEMORY);
  // The names from the table and the one from Start are all gone again, although each was
  // registered before the failure was known.
  for (const char* name : {"Probe.Module", "Probe.Self", "Probe.Made"}) EXPECT_FALSE(engine.Has(name)) << name;
  EXPECT_TRUE(module->RegisteredNames().empty());
  const std::vector<GXLogRecord> records = engine.log->Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].severity, GX_SEV_ERROR);
  // The number in the text is the value of GXE_OUTOFMEMORY, the result this probe's Start was told
  // to give.
  EXPECT_EQ(records[0].text, "Module Probe: start failed (0x80240008)");
  EXPECT_EQ(module->Context().get(), engine.context.get()) << "kept while the module is in use";
  module->Uninit(nullptr);
  EXPECT_EQ(module->stops, 0) << "a failed start is not stopped";
  EXPECT_FALSE(module->Context()) << "the last Uninit lets the context go";
}

TEST(ModuleBase, AnswersItsInterfacesInOrderWithItsCodeSet) {
  GXPtr<ProbeModule> module = NewProbe();
  // The answers are compared as raw addresses, so the expected one is taken through IGXModule: all
  // four identity and module ids have to give this same pointer, while the administration
  // interface has its own.
  IGXObject* self = static_cast<IGXModule*>(module.get());
  struct Case {
    const GUID* iid;
    const void* expected;  // null: not answered
  } cases[] = {
      {&IID_IUnknown, self},
      {&IID_IGXObject, self},
      {&IID_IGXModule, self},
      {&IID_IProbe, self},
      {&IID_IGXAdmin, static_cast<IGXAdmin*>(module->Admin())},
      {&IID_IGXValList, nullptr},
  };
  for (const Case& c : cases) {
    void* out = reinterpret_cast<void*>(1);
    const HRESULT hr = module->QueryInterface(*c.iid, &out);
    EXPECT_EQ(hr, c.expected ? GX_OK : GXE_CF_NOINTERFACE);
    EXPECT_EQ(out, c.expected);
    // Each answered query added a reference, which is given back here. The cast from void* relies
    // on every interface in the table beginning with IGXObject.
    if (out) static_cast<IGXObject*>(out)->Release();
  }
  EXPECT_EQ(module->QueryInterface(IID_IUnknown, nullptr), GXE_CF_POINTER);

  GXPtr<IGXEventLogClient> holder;
  ASSERT_EQ(module->QueryInterface(IID_IGXEventLogClient, holder.put_void()), GX_OK);
  EXPECT_NE(static_cast<void*>(holder.get()), static_cast<void*>(self));
  // A value list is a valid object but not an event log, so the client has to refuse it, and the
  // module must still be without a log afterwards.
  GXPtr<IGXValList> notALog = GXPtr<IGXValList>::Adopt(GXCreateValList());
  EXPECT_EQ(holder->SetObject(notALog.get()), GXE_NOINTERFACE) << "a refused service changes nothing";
  EXPECT_FALSE(module->EventLog());
}

TEST(ModuleBase, AnAdministrationCallThatOutlivesItsModuleIsRefused) {
  Engine engine;
  GXPtr<IGXAdmin> admin;
  {
    // The probe's only GXPtr ends with this block, while the administration object is still held
    // outside it.
    GXPtr<ProbeModule> module = NewProbe();
    ASSERT_EQ(module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  }
  GXPtr<IGXValList> in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXValList> out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  // The request is a complete statistics command with both lists and a live context, so that the
  // refusal comes from the module being gone.
  GXSetValListInt(in.get(), GXADMIN_GENCMD, GXADMIN_CMD_STATS);
  EXPECT_EQ(admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, engine.context.get(), nullptr),
            GXE_NOTAVAILABLE);
}

}  // namespace
