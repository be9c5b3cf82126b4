// The module: what it registers, the services it is handed, and the library
// loaded by its class id.
#include "hier_test_support.h"
#include "gx/last_uninit_cases.h"

namespace hiertest {
namespace {

TEST_F(HierTest, TheModuleRegistersItselfAndHoldsTheEvaluator) {
  GXPtr<IGXModuleDataProcess> registered;
  ASSERT_EQ(GXContextGetObject(context.get(), GX_DATAP_MODULE_NAME, IID_IGXModuleDataProcess,
                               registered.put_void()),
            GX_OK);
  EXPECT_EQ(registered.get(), static_cast<IGXModuleDataProcess*>(datap.get()));
  EXPECT_TRUE(datap->EvalMgr());
  GXPtr<IGXEvalMgrClient> holder;
  ASSERT_EQ(datap->QueryInterface(IID_IGXEvalMgrClient, holder.put_void()), GX_OK);
  GXPtr<IGXObject> held;
  EXPECT_EQ(holder->GetObject(held.put()), GX_OK);
  EXPECT_TRUE(held);
  EXPECT_EQ(holder->GetObject(nullptr), GXE_CF_POINTER);
  EXPECT_EQ(holder->SetObject(nullptr), GX_OK);
  EXPECT_FALSE(datap->EvalMgr());

  // Without an evaluator, a join that reads its parent leaves the child empty.
  GXPtr<IGXHierResultSet> rs = Run(ThreeLevels("id = 1").get());
  EXPECT_EQ(Text(rs.get(), "customers", "name"), "Ann");
  GXPtr<IGXResultSet> orders;
  EXPECT_EQ(rs->GetResultSet("orders", orders.put()), GX_OK);
  EXPECT_FALSE(orders);

  void* out = nullptr;
  EXPECT_EQ(datap->QueryInterface(IID_IGXAdmin, &out), GXE_CF_NOINTERFACE);
  EXPECT_EQ(datap->CreateHierQuery(nullptr), GXE_CF_POINTER);
}

// The context holds the module under its name, and the evaluator's module
// may hold the context: a module that kept the context or the evaluator past
// its last Uninit kept them all alive for good.
TEST_F(HierTest, TheLastUninitLetsTheEvaluatorAndTheContextGo) {
  GXPtr<IGXEvalMgr> evalMgr = datap->EvalMgr();
  ASSERT_TRUE(evalMgr);
  const unsigned long evalRefs = GXRefsHeld(evalMgr.get());
  for (const GXUninitCase& c : kGXUninitCases) {
    SCOPED_TRACE(c.what);
    // A context of the case's own, with the fixture's evaluator in it.
    auto own = GXPtr<IGXContext>::Adopt(GXCreateContext());
    own->SetObject(GX_EVAL_MGR_NAME, 0, 0, 0, evalMgr.get(), 0, 0, 0);
    auto probe = GXPtr<GXDataPModule>::Adopt(new GXDataPModule);
    for (int i = 0; i < c.inits; ++i) probe->Init(own.get());
    ASSERT_TRUE(probe->EvalMgr());
    for (int i = 0; i < c.uninits; ++i) probe->Uninit(nullptr);

    EXPECT_EQ(GXRefsHeld(own.get()), c.stopped ? 1u : 2u) << "only the test holds the context";
    EXPECT_EQ(GXRefsHeld(evalMgr.get()), evalRefs + 1 + (c.stopped ? 0 : 1)) << "the case's context and the module";
    EXPECT_EQ(!probe->EvalMgr(), c.stopped);
    // The context ends with the test's reference and lets the module go.
    own.reset();
    EXPECT_EQ(GXRefsHeld(probe.get()), c.stopped ? 1u : 2u) << "only the test holds the module";
    while (probe->InitCount() > 0) probe->Uninit(nullptr);
  }
  EXPECT_EQ(GXRefsHeld(evalMgr.get()), evalRefs);
}

TEST(HierModuleLibrary, LoadedByClassIdLikeTheEngine) {
  GXPtr<IGXModule> module = LoadModule(GX_HIERDATA_LIBRARY, CLSID_GXModuleDataP_Basic);
  ASSERT_TRUE(module);
  GXPtr<IGXModuleDataProcess> datap;
  ASSERT_EQ(module->QueryInterface(IID_IGXModuleDataProcess, datap.put_void()), GX_OK);
  GXPtr<IGXHierQuery> hq;
  EXPECT_EQ(datap->CreateHierQuery(hq.put()), GX_OK);
  GXPtr<IGXEventLogClient> log;
  EXPECT_EQ(module->QueryInterface(IID_IGXEventLogClient, log.put_void()), GX_OK);
}

}  // namespace
}  // namespace hiertest
