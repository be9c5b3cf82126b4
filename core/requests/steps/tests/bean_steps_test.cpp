// The bean steps hand requests to fake bean managers.
#include <thread>

#include "bean_step.h"
#include "internal_bean_step.h"
#include "step_test_support.h"

using namespace steptest;

namespace {

// The fake managers answer this code, so a step that swallowed or replaced a manager's result
// would show.
constexpr HRESULT kManagerFailure = 0x80991234;

// One step serves both requests here. The second one returns the manager's failure unchanged, and
// the lookup count staying at 1 shows that a failing manager is still kept.
TEST(BeanStep, HandsTheValueListsToTheSkeletonManagerFoundOnce) {
  StepContext ctx;
  auto manager = GXPtr<FakeSkelMgr>::Adopt(new FakeSkelMgr());
  ctx.Register(GX_FPSKELMGR_NAME, manager.get());
  auto module = ctx.StartStepModule();
  GXPtr<IGXRequestStep> step = ctx.Step(GXREQ_STEP_BEAN);

  auto input = NewList();
  auto output = NewList();
  EXPECT_EQ(step->ExecStep(NewRequest(kClassId, input.get(), output.get()).get()), GX_OK);
  EXPECT_EQ(manager->seenInput, input.get());
  EXPECT_EQ(manager->seenOutput, output.get());

  manager->result = kManagerFailure;
  EXPECT_EQ(step->ExecStep(NewRequest(kClassId, NewList().get(), NewList().get()).get()), kManagerFailure);
  EXPECT_EQ(manager->calls, 2);
  EXPECT_EQ(manager->lookups, 1) << "the manager is kept after the first request";

  // Taking the manager out of the context leaves two references, the test's and the step's own.
  // Dropping the local step pointer is not enough to release the latter, as the context still
  // holds the step until its name is removed too.
  ctx.context->RemoveObject(GX_FPSKELMGR_NAME);
  EXPECT_EQ(RefCount(manager.get()), 2u) << "the step still holds it";
  step.reset();
  ctx.context->RemoveObject(GXREQ_STEP_BEAN);
  EXPECT_EQ(RefCount(manager.get()), 1u) << "released with the step";
}

// A failed lookup must not stick. The same step meets an empty name, then an object of the wrong
// kind, then a real manager, and only the last is kept and called.
TEST(BeanStep, WithoutAManagerEveryRequestFailsAndLooksAgain) {
  StepContext ctx;
  auto module = ctx.StartStepModule();
  GXPtr<IGXRequestStep> step = ctx.Step(GXREQ_STEP_BEAN);
  EXPECT_EQ(step->ExecStep(NewRequest(kClassId, NewList().get(), NewList().get()).get()), GXE_NOTAVAILABLE);

  ctx.Register(GX_FPSKELMGR_NAME, NewObject().get());
  EXPECT_EQ(step->ExecStep(NewRequest(kClassId, NewList().get(), NewList().get()).get()), GXE_NOINTERFACE)
      << "an object that is no skeleton manager";

  auto manager = GXPtr<FakeSkelMgr>::Adopt(new FakeSkelMgr());
  ctx.Register(GX_FPSKELMGR_NAME, manager.get());
  EXPECT_EQ(step->ExecStep(NewRequest(kClassId, NewList().get(), NewList().get()).get()), GX_OK);
  EXPECT_EQ(manager->calls, 1);
}

// The data is checked before the manager is looked up, so a manager is registered here and must
// still show no lookup and no call after all five cases.
TEST(BeanStep, RequestDataThatIsNoValueListFailsBeforeAnyLookup) {
  struct Case {
    const char* name;
    bool inputList, outputList, input, output;
    HRESULT dataInResult;
    HRESULT expected;
  };
  // The four flags say whether input and output are value lists and whether they are there at all.
  // The last row has proper data but lets the request itself answer 0x80991111, which the step
  // must return as it is.
  const Case cases[] = {
      {"input no list", false, true, true, true, GX_OK, GXE_NOINTERFACE},
      {"output no list", true, false, true, true, GX_OK, GXE_NOINTERFACE},
      {"no input", true, true, false, true, GX_OK, GXE_NOTAVAILABLE},
      {"no output", true, true, true, false, GX_OK, GXE_NOTAVAILABLE},
      {"input refused", true, true, true, true, 0x80991111, 0x80991111},
  };
  StepContext ctx;
  auto manager = GXPtr<FakeSkelMgr>::Adopt(new FakeSkelMgr());
  ctx.Register(GX_FPSKELMGR_NAME, manager.get());
  auto module = ctx.StartStepModule();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GXPtr<IGXObject> in = c.inputList ? NewListObject() : NewObject();
    GXPtr<IGXObject> out = c.outputList ? NewListObject() : NewObject();
    auto request = NewRequest(kClassId, c.input ? in.get() : nullptr, c.output ? out.get() : nullptr);
    request->dataInResult = c.dataInResult;
    EXPECT_EQ(ctx.Step(GXREQ_STEP_BEAN)->ExecStep(request.get()), c.expected);
  }
  EXPECT_EQ(manager->lookups, 0);
  EXPECT_EQ(manager->calls, 0);
}

// Eight first requests race for a step that holds no manager yet. However they interleave, there
// may be one lookup, and no reference may be left over from a thread that lost the race.
TEST(BeanStep, ConcurrentFirstRequestsKeepOneManager) {
  StepContext ctx;
  auto manager = GXPtr<FakeSkelMgr>::Adopt(new FakeSkelMgr());
  ctx.Register(GX_FPSKELMGR_NAME, manager.get());
  auto module = ctx.StartStepModule();
  GXPtr<IGXRequestStep> step = ctx.Step(GXREQ_STEP_BEAN);

  constexpr int kThreads = 8;
  std::atomic<int> ready{0}, failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&] {
      auto request = NewRequest(kClassId, NewList().get(), NewList().get());
      // The request is built before the thread reports ready, and the wait then holds all threads
      // until the eighth arrives. Their ExecStep calls therefore start close together instead of
      // one after another.
      ++ready;
      while (ready < kThreads) std::this_thread::yield();
      if (step->ExecStep(request.get()) != GX_OK) ++failures;
    });
  // The counts below are read only after every thread has ended.
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(manager->calls, kThreads);
  EXPECT_EQ(manager->lookups, 1);
  EXPECT_EQ(RefCount(manager.get()), 3u) << "this test, the context and the step";
}

// The internal bean step works like the bean step but takes closures where the other takes value
// lists.
TEST(InternalBeanStep, HandsClosuresToTheInternalManager) {
  StepContext ctx;
  auto manager = GXPtr<FakeXAMgr>::Adopt(new FakeXAMgr());
  auto module = ctx.StartStepModule();
  GXPtr<IGXRequestStep> step = ctx.Step(GXREQ_STEP_INTERNALBEAN);
  auto input = GXPtr<FakeClosure>::Adopt(new FakeClosure());
  auto output = GXPtr<FakeClosure>::Adopt(new FakeClosure());
  auto request = NewRequest(kClassId, input.get(), output.get());

  EXPECT_EQ(step->ExecStep(request.get()), GXE_NOTAVAILABLE) << "no manager registered";
  // Still no manager is registered, yet the answer is GXE_NOINTERFACE and not GXE_NOTAVAILABLE:
  // the wrong input is noticed first.
  EXPECT_EQ(step->ExecStep(NewRequest(kClassId, NewList().get(), output.get()).get()), GXE_NOINTERFACE)
      << "a value list is no closure";
  ctx.Register(GX_FPXAMGR_NAME, manager.get());
  manager->result = kManagerFailure;
  EXPECT_EQ(step->ExecStep(request.get()), kManagerFailure);
  EXPECT_EQ(manager->seenInput, input.get());
  EXPECT_EQ(manager->seenOutput, output.get());
  EXPECT_EQ(step->ExecStep(request.get()), kManagerFailure);
  // Two requests reached the manager with one lookup, so its failure did not make the step drop
  // it.
  EXPECT_EQ(manager->lookups, 1);
}

// The step lists are built from copies of the single steps, so a copy has to work without what its
// original has already found. One lookup by the original and one by the copy give 2.
TEST(BeanSteps, ACopyStartsWithoutAManager) {
  StepContext ctx;
  auto manager = GXPtr<FakeSkelMgr>::Adopt(new FakeSkelMgr());
  ctx.Register(GX_FPSKELMGR_NAME, manager.get());
  auto module = ctx.StartStepModule();
  GXPtr<IGXRequestStep> step = ctx.Step(GXREQ_STEP_BEAN);
  EXPECT_EQ(step->ExecStep(NewRequest(kClassId, NewList().get(), NewList().get()).get()), GX_OK);
  GXPtr<IGXRequestStep> copy = StepCopy(step.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->ExecStep(NewRequest(kClassId, NewList().get(), NewList().get()).get()), GX_OK);
  EXPECT_EQ(manager->lookups, 2) << "the copy looked the manager up itself";
}

}  // namespace
