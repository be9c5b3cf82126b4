// The preparation, bind and execute steps on a request without a manager,
// with a fake binder and AppLogic.
#include <functional>

#include "bind_step.h"
#include "exec_step.h"
#include "ship_or_prep_step.h"
#include "step_test_support.h"

using namespace steptest;

namespace {

// Two different codes, so that a result can be traced to the binder or to the AppLogic.
constexpr HRESULT kBinderFailure = 0x80040020;
constexpr HRESULT kLogicFailure = 0x80161234;

struct PrepOutcome {
  const char* name;
  HRESULT chore;  // what DoChore answers, and so the step
};

// GoogleTest finds this function by the type of its argument and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const PrepOutcome& outcome, std::ostream* os) { *os << outcome.name; }

class ShipOrPrepTest : public ::testing::TestWithParam<PrepOutcome> {};

TEST_P(ShipOrPrepTest, ReturnsWhatTheRequestsChoreGives) {
  StepContext ctx;
  // The preparation step is registered only beside the result cache, so without this line the
  // context would have no step to fetch.
  ctx.RegisterResultCache();
  auto module = ctx.StartStepModule();
  auto request = NewRequest(IID_INULL, NewList().get(), NewList().get());
  // The fake request answers DoChore with the code of the case. The step has to return it
  // untouched, because GXSTEP_HANDED_ON is neither plain success nor a failure and the caller must
  // be able to tell the three apart.
  request->choreResult = GetParam().chore;
  EXPECT_EQ(ctx.Step(GXREQ_STEP_SHIPORPREP)->ExecStep(request.get()), GetParam().chore);
  EXPECT_EQ(request->chores, 1) << "called also for a request without class yet";
}

// The last argument names each case after its outcome, which needs names that are unique and made
// of characters allowed in a test name.
INSTANTIATE_TEST_SUITE_P(Outcomes, ShipOrPrepTest,
                         ::testing::Values(PrepOutcome{"Continue", GX_OK}, PrepOutcome{"HandedOn", GXSTEP_HANDED_ON},
                                           PrepOutcome{"Failed", GXE_NOTAVAILABLE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShipOrPrep, ARequestWithoutItsAdminFaceFails) {
  StepContext ctx;
  ctx.RegisterResultCache();
  auto module = ctx.StartStepModule();
  auto request = NewRequest(kClassId, NewList().get(), NewList().get());
  // The request now refuses IGXRequestAdmin, so the step has nothing to call DoChore on. It must
  // report that instead of letting an unread request go on.
  request->answersAdmin = false;
  EXPECT_EQ(ctx.Step(GXREQ_STEP_SHIPORPREP)->ExecStep(request.get()), GXE_NOTAVAILABLE);
  EXPECT_EQ(request->chores, 0);
}

// A context with the step module, a default binder and an AppLogic it binds.
struct BindFixture : StepContext {
  // As the binder is built from logic.get(), `logic` has to be declared before it. With
  // `withExecutor` false the binder holds null and gives no executor, whatever `bindResult` says.
  explicit BindFixture(HRESULT bindResult = GX_OK, bool withExecutor = true)
      : logic(GXPtr<FakeAppLogic>::Adopt(new FakeAppLogic())),
        binder(GXPtr<FakeBinder>::Adopt(new FakeBinder(bindResult, withExecutor ? logic.get() : nullptr))) {
    Register(GX_BINDER_NAME, binder.get());
    module = StartStepModule();
    // These are the single steps, not a list. The tests call each by hand and so can look at the
    // request between binding and running.
    bind = Step(GXREQ_STEP_BIND);
    exec = Step(GXREQ_STEP_EXEC);
  }

  GXPtr<FakeAppLogic> logic;
  GXPtr<FakeBinder> binder;
  GXPtr<GXReqStepModule> module;
  GXPtr<IGXRequestStep> bind, exec;
};

TEST(BindStep, LeavesTheBoundExecutorInTheInput) {
  BindFixture fx;
  auto input = NewList();
  auto request = NewRequest(kClassId, input.get(), NewList().get());
  // Taken after the fixture is complete, so the count already includes the references of the
  // fixture and of the binder. Any growth comes from the bind step.
  const unsigned long refsBefore = RefCount(fx.logic.get());

  EXPECT_EQ(fx.bind->ExecStep(request.get()), GX_OK);
  EXPECT_EQ(fx.binder->binds, 1);
  EXPECT_EQ(fx.binder->seenClass, kClassId);
  EXPECT_EQ(fx.binder->seenFlags, 0x10000u) << "version 1.0";
  EXPECT_EQ(fx.binder->seenReserved, 0u);
  EXPECT_EQ(fx.binder->seenInput, static_cast<IGXObject*>(input.get()));

  uint16_t type = 0;
  GXVALUE value{};
  ASSERT_EQ(GXGetValList(input.get(), GXREQ_VALUE_EXEC, &type, &value), GX_OK);
  // The type may carry flag bits besides the type itself, so only the masked part is compared.
  EXPECT_EQ(type & GXVT_TYPEMASK, GXVT_UNKNOWN);
  // Pointers to different bases of one object can differ, so the expected address is taken by way
  // of IGXExec, the interface the executor is stored under.
  EXPECT_EQ(value.punkVal, static_cast<IUnknown*>(static_cast<IGXExec*>(fx.logic.get())));
  EXPECT_EQ(RefCount(fx.logic.get()), refsBefore + 1) << "only the list keeps the executor";
  EXPECT_EQ(request->Error().first, 0u);
}

// The choice is made anew for each request: the same step first falls back to the default binder,
// then uses the servlet binder as soon as it is registered.
TEST(BindStep, ServletRequestsGoToTheServletBinderWhenThereIsOne) {
  BindFixture fx;
  auto servletLogic = GXPtr<FakeAppLogic>::Adopt(new FakeAppLogic());
  auto servletBinder = GXPtr<FakeBinder>::Adopt(new FakeBinder(GX_OK, servletLogic.get()));
  auto servletInput = NewList();
  GXSetValListInt(servletInput.get(), GXREQ_VALUE_SERVLET, 0);  // presence counts, not the value

  // Not registered yet: the default binder binds it.
  EXPECT_EQ(fx.bind->ExecStep(NewRequest(kClassId, servletInput.get(), nullptr).get()), GX_OK);
  EXPECT_EQ(fx.binder->binds, 1);

  fx.Register("IID_IGXBinderServlet", servletBinder.get());
  EXPECT_EQ(fx.bind->ExecStep(NewRequest(kClassId, servletInput.get(), nullptr).get()), GX_OK);
  EXPECT_EQ(servletBinder->binds, 1);
  EXPECT_EQ(fx.binder->binds, 1);
  // An input without the servlet value still goes to the default binder, although a servlet binder
  // is now there.
  EXPECT_EQ(fx.bind->ExecStep(NewRequest(kClassId, NewList().get(), nullptr).get()), GX_OK);
  EXPECT_EQ(fx.binder->binds, 2) << "other requests keep the default binder";
}

// The step keeps the binder it found between requests: a binder registered
// again under the name, or removed, is what the next request sees.
TEST(BindStep, TheNextRequestSeesTheBinderRegisteredNow) {
  BindFixture fx;
  auto secondLogic = GXPtr<FakeAppLogic>::Adopt(new FakeAppLogic());
  auto second = GXPtr<FakeBinder>::Adopt(new FakeBinder(GX_OK, secondLogic.get()));
  // Each call makes a fresh request, so nothing bound earlier can hide which binder was asked.
  auto run = [&] { return fx.bind->ExecStep(NewRequest(kClassId, NewList().get(), NewList().get()).get()); };

  EXPECT_EQ(run(), GX_OK);
  EXPECT_EQ(run(), GX_OK);
  EXPECT_EQ(fx.binder->binds, 2);
  fx.Register(GX_BINDER_NAME, second.get());
  EXPECT_EQ(run(), GX_OK);
  EXPECT_EQ(second->binds, 1);
  EXPECT_EQ(fx.binder->binds, 2) << "the replaced binder is not asked again";
  fx.Register(GX_BINDER_NAME, fx.binder.get());
  EXPECT_EQ(run(), GX_OK);
  EXPECT_EQ(fx.binder->binds, 3) << "registered back";
  fx.context->RemoveObject(GX_BINDER_NAME);
  EXPECT_EQ(run(), GX_OK) << "no binder: the request goes on unbound";
  // Three binds by the first binder and one by the second make 4, so the run after the removal
  // asked neither of them, not even one the step had kept.
  EXPECT_EQ(fx.binder->binds + second->binds, 4);
}

// A failure has to leave three traces: the step's result, an error on the request that names the
// class, and no executor in the input that a later step could run.
TEST(BindStep, ABinderFailureIsRecordedAndEndsTheRequest) {
  BindFixture fx(kBinderFailure, false);
  auto input = NewList();
  auto request = NewRequest(kClassId, input.get(), NewList().get());
  EXPECT_EQ(fx.bind->ExecStep(request.get()), kBinderFailure);
  EXPECT_EQ(request->Error(),
            std::make_pair(kBinderFailure, std::string("No executor could be bound for the AppLogic ") + kClassText));
  tagGXVAL value{};
  EXPECT_NE(input->GetValByRef(GXREQ_VALUE_EXEC, &value), GX_OK);
}

// Passing on the binder's GX_OK would let the request continue to the execute step, which lets a
// request without an executor through, and nothing would have run. The bind step therefore makes a
// failure of it.
TEST(BindStep, ABinderThatSucceedsWithoutAnExecutorFailsTheRequest) {
  BindFixture fx(GX_OK, false);
  auto request = NewRequest(kClassId, NewList().get(), NewList().get());
  EXPECT_EQ(fx.bind->ExecStep(request.get()), GXE_NOTAVAILABLE) << "reported as a failure, not as success";
  EXPECT_EQ(request->Error().first, GXE_NOTAVAILABLE);
  EXPECT_NE(request->Error().second.find(kClassText), std::string::npos);
}

// Having nothing to bind is no error. The binder would fail with kBinderFailure if asked, so a
// GX_OK from the step also proves that it was left alone.
TEST(BindStep, NothingToBindLetsTheRequestGoOnUntouched) {
  struct Case {
    const char* name;
    GUID classId;
    bool listInput;
    const char* binderName;  // where the binder is registered; null: nowhere
    bool binderAnswers;
  };
  const Case cases[] = {
      {"no class", IID_INULL, true, GX_BINDER_NAME, true},
      {"input is no value list", kClassId, false, GX_BINDER_NAME, true},
      {"no binder", kClassId, true, nullptr, true},
      {"binder not answering IGXBinder", kClassId, true, GX_BINDER_NAME, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepContext ctx;
    auto binder = GXPtr<FakeBinder>::Adopt(new FakeBinder(kBinderFailure, nullptr));
    // In the last case a plain object takes the binder's name, so the name is found but does not
    // answer the interface.
    if (c.binderName) ctx.Register(c.binderName, c.binderAnswers ? static_cast<IGXObject*>(binder.get()) : NewObject().get());
    auto module = ctx.StartStepModule();
    auto input = NewList();
    auto request = NewRequest(c.classId, c.listInput ? static_cast<IGXObject*>(input.get()) : NewObject().get(),
                              NewList().get());
    EXPECT_EQ(ctx.Step(GXREQ_STEP_BIND)->ExecStep(request.get()), GX_OK);
    EXPECT_EQ(binder->binds, 0);
    EXPECT_EQ(request->Error().first, 0u);
    // Nothing may be written to the input either, as a stray GXREQ_VALUE_EXEC would be taken up by
    // the execute step.
    EXPECT_EQ(input->GetCount(), 0u);
  }
}

TEST(BindStep, AStepOfAModuleWithoutContextDoesNothing) {
  auto module = GXPtr<GXReqStepModule>::Adopt(new GXReqStepModule());
  // The module was never started, so it has no context and has registered nothing. The step is
  // therefore made directly instead of being fetched by name.
  auto step = GXPtr<GXReqStep>::Adopt(new GXReqStep_Bind(module.get()));
  auto request = NewRequest(kClassId, NewList().get(), NewList().get());
  EXPECT_EQ(step->ExecStep(request.get()), GX_OK);
  // Even a null request passes here, unlike in the preparation step, which answers
  // GXE_NOTAVAILABLE.
  EXPECT_EQ(step->ExecStep(nullptr), GX_OK);
}

// The bind step runs first because the execute step finds its executor only in the input list,
// where binding left it.
TEST(ExecStep, RunsTheBoundExecutorWithTheRequestsData) {
  BindFixture fx;
  auto input = NewList();
  auto output = NewList();
  auto request = NewRequest(kClassId, input.get(), output.get());
  ASSERT_EQ(fx.bind->ExecStep(request.get()), GX_OK);
  EXPECT_EQ(fx.exec->ExecStep(request.get()), GX_OK);

  ASSERT_EQ(fx.logic->runs, 1);
  const FakeAppLogic::Arguments& a = fx.logic->seen;
  EXPECT_EQ(a.flags, 0u);
  EXPECT_EQ(a.input, static_cast<IGXObject*>(input.get()));
  EXPECT_EQ(a.output, static_cast<IGXObject*>(output.get()));
  EXPECT_EQ(a.extra, nullptr);
  EXPECT_EQ(a.a + a.b + a.c, 0u);
  EXPECT_EQ(a.context, static_cast<IGXObject*>(fx.context.get()));
  // The request is converted by way of IGXRequest, so that the address compared is the one of that
  // interface.
  EXPECT_EQ(a.request, static_cast<IGXObject*>(static_cast<IGXRequest*>(request.get())));
  tagGXVAL value{};
  EXPECT_NE(output->GetValByRef(GXREQ_VALUE_EXECRES, &value), GX_OK) << "no result kept on success";
}

// The result goes two ways: as the step's return value, which ends the request, and into the
// output for the caller. It is stored with the type GXVT_ERROR and read from codeVal, not as a
// plain integer.
TEST(ExecStep, AFailingExecutorEndsTheRequestAndLeavesItsResultInTheOutput) {
  BindFixture fx;
  fx.logic->result = kLogicFailure;
  auto output = NewList();
  auto request = NewRequest(kClassId, NewList().get(), output.get());
  ASSERT_EQ(fx.bind->ExecStep(request.get()), GX_OK);
  EXPECT_EQ(fx.exec->ExecStep(request.get()), kLogicFailure);
  uint16_t type = 0;
  GXVALUE value{};
  ASSERT_EQ(GXGetValList(output.get(), GXREQ_VALUE_EXECRES, &type, &value), GX_OK);
  EXPECT_EQ(type, GXVT_ERROR);
  EXPECT_EQ(value.codeVal, kLogicFailure);
}

TEST(ExecStep, NothingToRunLetsTheRequestGoOn) {
  BindFixture fx;
  fx.logic->result = kLogicFailure;  // would show if it ran
  // Puts a proper executor into the input. The last two cases use it, so that only the absent
  // output or the absent class can be the reason why nothing runs.
  auto logicValue = [&](IGXValList* list) {
    GXVALUE v{};
    v.punkVal = static_cast<IGXExec*>(fx.logic.get());
    GXSetValList(list, GXREQ_VALUE_EXEC, GXVT_UNKNOWN, v);
  };
  struct Case {
    const char* name;
    GUID classId;
    bool withOutput;
    std::function<void(IGXValList*)> fill;
  };
  const Case cases[] = {
      {"no GX_exec", kClassId, true, [](IGXValList*) {}},
      {"GX_exec a number", kClassId, true, [](IGXValList* l) { GXSetValListInt(l, GXREQ_VALUE_EXEC, 1); }},
      {"GX_exec no executor",
       kClassId,
       true,
       [](IGXValList* l) {
         // `other` is released when this function returns, so the list's own reference has to keep
         // the object until the step has looked at it.
         GXPtr<IGXObject> other = NewObject();
         GXVALUE v{};
         v.punkVal = other.get();
         GXSetValList(l, GXREQ_VALUE_EXEC, GXVT_UNKNOWN, v);
       }},
      {"no output", kClassId, false, logicValue},
      {"no class left (answered from the cache)", IID_INULL, true, logicValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto input = NewList();
    c.fill(input.get());
    auto request = NewRequest(c.classId, input.get(), c.withOutput ? NewList().get() : nullptr);
    EXPECT_EQ(fx.exec->ExecStep(request.get()), GX_OK);
    // The fixture is shared by all cases and the counter is not reset, so 0 here also covers the
    // cases before.
    EXPECT_EQ(fx.logic->runs, 0);
  }
}

}  // namespace
