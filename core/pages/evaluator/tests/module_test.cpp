// The module: what its Init registers, the Init count, its event-log holder,
// CreateEvalMgr, the failure records the evaluator logs through it, and the
// library loaded by class id as the engine loads it.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <limits>
#include <vector>

#include "eval_module.h"
#include "eval_test_support.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/factory.h"
#include "gx/last_uninit_cases.h"

namespace {

using evaltest::EvalText;
using evaltest::NewList;

struct Engine {
  Engine() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
  }
  // Each module Init-ed here gets one Uninit for each Init at the end.
  ~Engine() {
    for (const GXPtr<IGXModule>& module : inited) module->Uninit(nullptr);
  }
  HRESULT Init(IGXModule* module) {
    inited.push_back(GXPtr<IGXModule>::Share(module));
    return module->Init(context.get());
  }
  GXPtr<IGXEvalMgr> Evaluator() const {
    GXPtr<IGXEvalMgr> mgr;
    GXContextGetObject(context.get(), GX_EVAL_MGR_NAME, IID_IGXEvalMgr, mgr.put_void());
    return mgr;
  }
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  std::vector<GXPtr<IGXModule>> inited;
};

GXPtr<GXEvalModule> NewModule() { return GXPtr<GXEvalModule>::Adopt(new GXEvalModule); }

TEST(EvalModule, InitRegistersTheModuleAndAnEvaluatorWithItsFunctions) {
  Engine engine;
  GXPtr<GXEvalModule> module = NewModule();
  ASSERT_EQ(engine.Init(module.get()), GX_OK);

  GXPtr<IGXModuleEval> registered;
  EXPECT_EQ(GXContextGetObject(engine.context.get(), GX_EVAL_MODULE_NAME, IID_IGXModuleEval, registered.put_void()),
            GX_OK);
  EXPECT_EQ(registered.get(), static_cast<IGXModuleEval*>(module.get()));
  GXPtr<IGXEvalMgr> mgr = engine.Evaluator();
  ASSERT_TRUE(mgr);
  auto* evaluator = static_cast<GXEvalMgr*>(mgr.get());
  GXEvalFunc* head = evaluator->GetFunc("", 0);  // the first of the list
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->Name(), "fmt");
  head->DecRef();
  GXEvalFunc* loc = evaluator->GetFunc("loc", 3);
  ASSERT_NE(loc, nullptr);
  EXPECT_EQ(loc->Name(), "locale");
  loc->DecRef();
  EXPECT_EQ(module->EventLog().get(), static_cast<IGXEventLog*>(engine.log.get()));
  EXPECT_NE(module->MsgDB(), nullptr);

  GXPtr<IGXValList> data = NewList();
  GXSetValListInt(data.get(), "price", 5);
  EXPECT_EQ(EvalText(mgr.get(), "price", data.get()).text, "5");
}

TEST(EvalModule, InitCountsAndRegistersOnce) {
  Engine engine;
  GXPtr<GXEvalModule> module = NewModule();
  engine.Init(module.get());
  GXPtr<IGXEvalMgr> first = engine.Evaluator();
  engine.Init(module.get());
  EXPECT_EQ(module->InitCount(), 2u);
  EXPECT_EQ(engine.Evaluator().get(), first.get());
  module->Uninit(nullptr);
  module->Uninit(nullptr);
  module->Uninit(nullptr);
  EXPECT_EQ(module->InitCount(), 0u);
  // Without a context Init only counts.
  GXPtr<GXEvalModule> bare = NewModule();
  EXPECT_EQ(bare->Init(nullptr), GX_OK);
  EXPECT_EQ(bare->InitCount(), 1u);
  EXPECT_EQ(bare->MsgDB(), nullptr);
}

// The context holds the evaluator, which holds the module: a module that
// kept the context past its last Uninit kept all three alive for good. The
// evaluator serves on after it.
TEST(EvalModule, TheLastUninitLetsTheContextGo) {
  for (const GXUninitCase& c : kGXUninitCases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    GXPtr<GXEvalModule> module = NewModule();
    for (int i = 0; i < c.inits; ++i) module->Init(engine.context.get());
    GXPtr<IGXEvalMgr> mgr = engine.Evaluator();
    ASSERT_TRUE(mgr);
    for (int i = 0; i < c.uninits; ++i) module->Uninit(nullptr);

    EXPECT_EQ(GXRefsHeld(engine.context.get()), c.stopped ? 1u : 2u) << "only the test holds the context";
    GXPtr<IGXValList> data = NewList();
    GXSetValListInt(data.get(), "price", 5);
    EXPECT_EQ(EvalText(mgr.get(), "price, format(#,##0.00)", data.get()).text, "5.00");
    if (c.stopped) {
      // The context ends with the test's reference and lets the evaluator
      // go; the module is then held by the test and the test's evaluator.
      engine.context.reset();
      EXPECT_EQ(GXRefsHeld(mgr.get()), 1u);
      EXPECT_EQ(GXRefsHeld(module.get()), 2u);
      mgr.reset();
      EXPECT_EQ(GXRefsHeld(module.get()), 1u);
    }
    while (module->InitCount() > 0) module->Uninit(nullptr);
  }
}

TEST(EvalModule, InterfacesAndTheEventLogHolder) {
  GXPtr<GXEvalModule> module = NewModule();
  void* out = nullptr;
  EXPECT_EQ(module->QueryInterface(IID_IGXEvalMgr, &out), GXE_CF_NOINTERFACE);
  EXPECT_EQ(module->QueryInterface(IID_IGXModule, nullptr), GXE_CF_POINTER);
  for (const GUID* iid : {&IID_IUnknown, &IID_IGXObject, &IID_IGXModule, &IID_IGXModuleEval}) {
    ASSERT_EQ(module->QueryInterface(*iid, &out), GX_OK);
    EXPECT_EQ(out, static_cast<IGXModuleEval*>(module.get()));
    module->Release();
  }

  GXPtr<IGXEventLogClient> holder;
  ASSERT_EQ(module->QueryInterface(IID_IGXEventLogClient, holder.put_void()), GX_OK);
  EXPECT_NE(static_cast<void*>(holder.get()), static_cast<void*>(module.get()));
  const unsigned long before = holder->AddRef();
  EXPECT_EQ(module->AddRef(), before + 1);  // the holder counts on the module
  module->Release();
  holder->Release();

  GXPtr<GXEventLogCapture> log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
  EXPECT_EQ(holder->SetObject(log.get()), GX_OK);
  GXPtr<IGXObject> got;
  EXPECT_EQ(holder->GetObject(got.put()), GX_OK);
  EXPECT_EQ(got.get(), static_cast<IGXObject*>(log.get()));
  EXPECT_EQ(holder->GetObject(nullptr), GXE_POINTER);
  GXPtr<IGXValList> notALog = NewList();
  EXPECT_EQ(holder->SetObject(notALog.get()), GXE_NOINTERFACE);
  EXPECT_EQ(module->EventLog().get(), static_cast<IGXEventLog*>(log.get()));
  EXPECT_EQ(holder->SetObject(nullptr), GX_OK);
  EXPECT_FALSE(module->EventLog());
}

TEST(EvalModule, CreateEvalMgrGivesASeparateEvaluatorWithoutFunctions) {
  Engine engine;
  GXPtr<GXEvalModule> module = NewModule();
  engine.Init(module.get());
  GXPtr<IGXObject> object;
  ASSERT_EQ(module->CreateEvalMgr(object.put()), GX_OK);
  EXPECT_EQ(module->CreateEvalMgr(nullptr), GXE_CF_POINTER);
  GXPtr<IGXEvalMgr> own = object.as<IGXEvalMgr>(IID_IGXEvalMgr);
  ASSERT_TRUE(own);
  EXPECT_NE(own.get(), engine.Evaluator().get());
  EXPECT_EQ(static_cast<GXEvalMgr*>(own.get())->GetFunc("fmt", 3), nullptr);

  GXPtr<IGXValList> data = NewList();
  GXSetValListInt(data.get(), "price", 5);
  EXPECT_EQ(EvalText(own.get(), "price", data.get()).hr, GXE_NOTAVAILABLE);
  EXPECT_EQ(static_cast<GXEvalMgr*>(own.get())->Cache().Count(), 1u);
  EXPECT_EQ(static_cast<GXEvalMgr*>(engine.Evaluator().get())->Cache().Count(), 0u);
}

// Each failure is one record 0x8014000C whose text is a message of "gxeval"
// with the expression, or the format, appended.
TEST(EvalModule, FailuresAreLoggedOnceWithTheirText) {
  Engine engine;
  GXPtr<GXEvalModule> module = NewModule();
  engine.Init(module.get());
  GXPtr<IGXEvalMgr> mgr = engine.Evaluator();
  GXPtr<IGXValList> data = NewList();
  GXSetValListString(data.get(), "when", "2024");
  tagGXVAL nan{};
  nan.vt = GXVT_R8;
  nan.dblVal = std::numeric_limits<double>::quiet_NaN();
  data->SetVal("nan", &nan);

  struct Case {
    const char* expression;
    unsigned short wanted;
    HRESULT code;
    const char* logged;
  } cases[] = {
      {"a b", GXVT_STR, GXE_EVAL_SEPARATOR, "Could not parse the expression (error 0x80140006): a b"},
      {"when, format(0)", GXVT_I4, GXE_NOTAVAILABLE, "not of the wanted type: when, format(0)"},
      {"nan, format(#,##0.00)", GXVT_STR, GXE_NOTAVAILABLE,
       "Could not format a value (error 0x8024000D, data type 5) with the format: #,##0.00"},
  };
  for (const Case& c : cases) {
    engine.log->Clear();
    GXPtr<IGXValList> out = NewList();
    EXPECT_EQ(mgr->Eval(c.expression, 1, 0, c.wanted, data.get(), out.get(), nullptr, 0, 0, 0, 0), c.code);
    std::vector<GXLogRecord> records = engine.log->Records();
    ASSERT_EQ(records.size(), 1u) << c.expression;
    EXPECT_EQ(records[0].id, GXM_EVAL_FAILURE);
    EXPECT_EQ(records[0].severity, GX_SEV_INFO);
    EXPECT_NE(records[0].text.find(c.logged), std::string::npos) << records[0].text;
  }

  // The text argument is cut at 398 characters.
  engine.log->Clear();
  const std::string longExpression = "a b" + std::string(1000, 'x');
  GXPtr<IGXValList> out = NewList();
  mgr->Eval(longExpression.c_str(), 1, 0, GXVT_STR, data.get(), out.get(), nullptr, 0, 0, 0, 0);
  ASSERT_EQ(engine.log->Count(), 1u);
  const std::string text = engine.log->Records()[0].text;
  const std::string prefix = "Expression evaluator: ";
  ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
  EXPECT_EQ(text.size() - prefix.size(), 398u);
}

TEST(EvalModule, NothingIsLoggedWithoutAModule) {
  GXPtr<GXEventLogCapture> fallback = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
  GXSetDefaultEventLog(fallback.get());
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<IGXValList> data = NewList();
  EXPECT_EQ(EvalText(mgr.get(), "a b", data.get()).hr, GXE_EVAL_SEPARATOR);
  EXPECT_EQ(EvalText(mgr.get(), "missing", data.get()).hr, GXE_NOTAVAILABLE);
  GXSetDefaultEventLog(nullptr);
  EXPECT_EQ(fallback->Count(), 0u);
}

// What an AppLogic's EvalExpression reaches: the context's evaluator asked
// for text. A number (a value list's, a request field's) comes back as its
// text; an expression is a value name, a formatted one or a call of "fmt"
// or "locale", so "1+2" is the name of a value, not a sum.
TEST(EvalModule, TheContextsEvaluationGivesEveryValueAsText) {
  Engine engine;
  GXPtr<GXEvalModule> module = NewModule();
  ASSERT_EQ(engine.Init(module.get()), GX_OK);
  GXPtr<IGXValList> data = NewList(), fields = NewList();
  auto set = [](IGXValList* list, const char* name, uint16_t type, auto assign) {
    GXVALUE value{};
    assign(value);
    GXSetValList(list, name, type, value);
  };
  set(data.get(), "short", GXVT_I2, [](GXVALUE& v) { v.iVal = -7; });
  set(data.get(), "long", GXVT_I4, [](GXVALUE& v) { v.lVal = -2000000000; });
  set(data.get(), "ushort", GXVT_UI2, [](GXVALUE& v) { v.uiVal = 65535; });
  set(data.get(), "ulong", GXVT_UI4, [](GXVALUE& v) { v.ulVal = 4000000000u; });
  set(data.get(), "float", GXVT_R4, [](GXVALUE& v) { v.fltVal = 2.5f; });
  set(data.get(), "double", GXVT_R8, [](GXVALUE& v) { v.dblVal = 1234.5678; });
  GXSetValListInt(data.get(), "1+2", 3);
  GXSetValListString(fields.get(), "rows", "12");
  GXSetValListInt(fields.get(), "count", 42);  // a field another step set as a number

  const struct {
    const char* expression;
    bool againstData;  // the data list, else none (the fields are the names read)
    HRESULT hr;
    const char* text;
  } cases[] = {
      {"short", true, GX_OK, "-7"},
      {"long", true, GX_OK, "-2000000000"},
      {"ushort", true, GX_OK, "65535"},
      {"ulong", true, GX_OK, "4000000000"},
      {"double, format(#,##0.00)", true, GX_OK, "1,234.57"},
      {"float, format(0.0)", true, GX_OK, "2.5"},
      {"1+2", true, GX_OK, "3"},  // the value named "1+2"
      {"rows", false, GX_OK, "12"},
      {"count", false, GX_OK, "42"},
      {"count, format(000)", false, GX_OK, "042"},
      {"1+2", false, GXE_NOTAVAILABLE, ""},  // no value of that name
      {"1 + 2", false, GXE_EVAL_SEPARATOR, ""},  // two names without a comma between them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    char text[64] = "x";
    EXPECT_EQ(GXContextEvalExpression(engine.context.get(), c.expression, 1, c.againstData ? data.get() : nullptr,
                                      fields.get(), text, sizeof text),
              c.hr);
    EXPECT_STREQ(text, c.text);
  }
  // The text must fit the caller's buffer, its terminator too.
  char small[3] = "x";
  EXPECT_EQ(GXContextEvalExpression(engine.context.get(), "count", 1, nullptr, fields.get(), small, sizeof small),
            GX_OK);
  EXPECT_STREQ(small, "42");
  EXPECT_EQ(GXContextEvalExpression(engine.context.get(), "ushort", 1, data.get(), nullptr, small, sizeof small),
            static_cast<HRESULT>(0x80240006));
  EXPECT_STREQ(small, "");
}

TEST(EvalModule, LoadedByClassIdLikeTheEngine) {
  void* library = dlopen(GX_EXPREVAL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
  auto get = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);

  GXPtr<IGXObjectFactory> factory;
  EXPECT_EQ(get(IID_INULL, IID_IClassFactory, factory.put_void()), GXE_CF_FAIL);
  ASSERT_EQ(get(CLSID_GXModuleEval_Basic, IID_IClassFactory, factory.put_void()), GX_OK);
  GXPtr<IGXModuleEval> module;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IGXModuleEval, module.put_void()), GX_OK);
  factory.reset();

  Engine engine;
  ASSERT_EQ(engine.Init(module.get()), GX_OK);
  GXPtr<IGXValList> data = NewList();
  GXSetValListInt(data.get(), "price", 1234);
  EXPECT_EQ(EvalText(engine.Evaluator().get(), "price, format(#,##0.00)", data.get()).text, "1,234.00");
  // The library's own message database went with it.
  GXPtr<IGXValList> out = NewList();
  engine.Evaluator()->Eval("a,,b", 1, 0, GXVT_STR, data.get(), out.get(), nullptr, 0, 0, 0, 0);
  ASSERT_EQ(engine.log->Count(), 1u);
  EXPECT_NE(engine.log->Records()[0].text.find("Could not parse the expression (error 0x80140007): a,,b"),
            std::string::npos);
  // The engine never unloads a module library; neither does this test.
}

}  // namespace
