// The bean-call interceptors in process over the real kit and the real
// transaction and association managers, on the test bean container: the
// calling side's table, the serving side's table by attribute, context,
// bean type and binding, the reply outcomes, the special-method bits, a
// reply message the kit refuses, unreadable call data, and the
// registration at the communication manager's Init.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "assoc_mgr.h"
#include "bean_container/bean_container.h"
#include "comm_mgr.h"
#include "gx/clock.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/thread.h"
#include "kit_calls.h"
#include "txkit/test.h"
#include "txn_interceptors.h"
#include "txn_service.h"
#include "txn_service_ctx.h"

namespace {

using beantest::Outcome;

// Every transaction's outcome, from the manager's completion resource.
std::mutex g_outcomesMutex;
std::map<unsigned long, char> g_outcomes;

class Resource final : public GXObjectBase<IGXTxnResource, IID_IGXTxnResource> {
 public:
  HRESULT BeforeCompletion(unsigned long, char* ok) override { return *ok = 1, GX_OK; }
  HRESULT AfterCompletion(unsigned long tid, char committed) override {
    std::lock_guard lock(g_outcomesMutex);
    g_outcomes[tid] = committed;
    return GX_OK;
  }
  HRESULT AfterFinish(unsigned long) override { return GX_OK; }
};

// 1 committed, 0 rolled back, -1 no outcome within 5 s.
int OutcomeOf(unsigned long tid) {
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard lock(g_outcomesMutex);
      if (auto o = g_outcomes.find(tid); o != g_outcomes.end()) return o->second ? 1 : 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// Each bean type with one method per attribute ("m0" ... "m5", "m9"), and
// methods whose tests say yes.
beantest::Table Beans() {
  beantest::Table table;
  for (auto [key, type] : {std::pair{"SL", GX_EB_STATELESS_SESSION}, std::pair{"SF", GX_EB_STATEFUL_SESSION},
                           std::pair{"EN", GX_EB_ENTITY}}) {
    beantest::BeanRow bean{key, type, GX_EB_TX_SUPPORTS, {}};
    for (unsigned long attr : {0ul, 1ul, 2ul, 3ul, 4ul, 5ul, 9ul})
      bean.methods.push_back({"m" + std::to_string(attr), attr});
    bean.methods.push_back({"home", GX_EB_TX_MANDATORY, 0, GX_EB_METHOD_HOME});
    table.push_back(bean);
  }
  return table;
}

GXPtr<IGXContext> g_context;
GXPtr<GXTxnMgr> g_service;
GXPtr<GXTxnAssocMgr> g_assoc;
GXPtr<GXTxnCommMgr> g_comm;
GXPtr<beantest::InterceptorMgr> g_container;
GXPtr<beantest::MetaMgr> g_meta;
// What a comm manager registers without a container.
HRESULT g_bareInit = 1;

class Kit : public ::testing::Environment {
  void SetUp() override {
    std::string path;
    ASSERT_TRUE(GXLoadKit(GX_TXN_LIB_DIR, &path)) << path;
    g_context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put(), std::make_shared<GXManualClock>());
    GXCreateModuleThread(threads.put());
    g_context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    g_context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    g_service = GXPtr<GXTxnMgr>::Adopt(new GXTxnMgr());
    ASSERT_EQ(g_service->Init(g_context.get(), 300, 1), GX_OK);
    g_assoc = GXPtr<GXTxnAssocMgr>::Adopt(new GXTxnAssocMgr(g_service.get()));
    {
      // An engine that serves no beans: no interceptors, no failure.
      auto bare = GXPtr<GXTxnCommMgr>::Adopt(new GXTxnCommMgr());
      g_bareInit = bare->Init(g_context.get(), g_service.get(), g_assoc->AssocFace(), 1);
    }
    g_container = GXPtr<beantest::InterceptorMgr>::Adopt(new beantest::InterceptorMgr());
    g_meta = GXPtr<beantest::MetaMgr>::Adopt(new beantest::MetaMgr(Beans()));
    g_context->SetObject(GX_EB_INTERCEPTOR_MGR_NAME, 0, 0, 0, g_container.get(), 0, 0, 0);
    g_context->SetObject(GX_EB_META_MGR_NAME, 0, 0, 0, static_cast<IGXEBMetaMgr*>(g_meta.get()), 0, 0, 0);
    g_context->SetObject(GX_EB_METHOD_INFO_NAME, 0, 0, 0, static_cast<IGXEBMetaMethodInfo*>(g_meta.get()), 0, 0, 0);
    g_comm = GXPtr<GXTxnCommMgr>::Adopt(new GXTxnCommMgr());
    ASSERT_EQ(g_comm->Init(g_context.get(), g_service.get(), g_assoc->AssocFace(), 1), GX_OK);
    ASSERT_EQ(GXKit().tmxa_Init(), 0u);
    ASSERT_EQ(GXKit().tmxa_OpenRMIs(), 0u);
    ASSERT_EQ(g_service->FinishInit(), GX_OK);
    tran_applId_t id = TRAN_APPL_ID_NULL;
    GXKit().tran_ApplIdLocal(&id);
    g_comm->SetApplId(id);
    auto resource = GXPtr<Resource>::Adopt(new Resource());
    g_service->RegisterResource(resource.get());
  }
  void TearDown() override {
    g_comm.reset();
    g_container.reset();
    g_meta.reset();
    g_assoc.reset();
    g_service.reset();
    g_context.reset();
  }
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXModuleThread> threads;
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Kit);

unsigned long ThreadTid() {
  unsigned long tid = 0;
  g_service->GetTid(&tid);
  return tid;
}

GXPtr<beantest::ObjectId> Target(const std::string& key, unsigned long objectType = 1) {
  static std::atomic<int> next{0};
  return GXPtr<beantest::ObjectId>::Adopt(new beantest::ObjectId("obj" + std::to_string(++next), key, objectType));
}

// What the bean saw of its call.
struct Seen {
  bool slot = false;
  char local = -1;
  unsigned long ctxTid = 0;
  unsigned long tid = 0;
};

beantest::Bean Record(Seen* seen, unsigned long status = 0, unsigned long error = 0) {
  return [=](beantest::Call* call) {
    seen->tid = ThreadTid();
    seen->slot = call->HasSlot(GX_EB_TXN_SERVICE_CTX);
    auto factory = GXPtr<GXCFTxnServiceCtx>::Adopt(new GXCFTxnServiceCtx());
    GXPtr<IGXSerializable> value;
    GXPtr<IGXTxnServiceCtx> ctx;
    if (call->GetServiceContext(GX_EB_TXN_SERVICE_CTX, factory.get(), value.put()) == GX_OK && value &&
        value->QueryInterface(IID_IGXTxnServiceCtx, ctx.put_void()) == GX_OK) {
      seen->local = ctx->GetLocalCtx();
      seen->ctxTid = ctx->GetLocalTid();
    }
    if (status) call->SetCallStatus(status), call->SetErrorCode(error);
  };
}

TEST(TxnInterceptors, RegisteredAtInitOnlyWhereAContainerIs) {
  EXPECT_EQ(g_bareInit, GX_OK);
  ASSERT_EQ(g_container->clients.size(), 1u);
  ASSERT_EQ(g_container->servers.size(), 1u);
  for (const auto& r : {g_container->clients[0], g_container->servers[0]}) {
    EXPECT_EQ(r.onLocal, 1);
    EXPECT_EQ(r.onRemote, 1);
    EXPECT_EQ(r.enabled, 1);
  }
  EXPECT_EQ(g_container->clients[0].name, "GX_TXN_CLIENT");
  EXPECT_EQ(g_container->servers[0].name, "GX_TXN_SERVER");
}

// The calling side alone (a container with only a client interceptor): the
// bean clears the reply's context, as a serving engine without the
// interceptors would.
TEST(TxnInterceptors, ClientCarriesTheThreadsTransaction) {
  struct Row {
    const char* name;
    bool inTxn, local;
    char global;
    bool slot;
    char local_flag;
  } rows[] = {
      {"no transaction", false, false, 1, false, -1},
      {"local call", true, true, 1, true, 1},
      {"remote, global transactions off", true, false, 0, false, -1},
      {"remote, global transactions on, reply without context", true, false, 1, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto container = GXPtr<beantest::InterceptorMgr>::Adopt(new beantest::InterceptorMgr());
    auto client = GXPtr<GXTxnClient>::Adopt(
        new GXTxnClient(g_comm->Service(), g_comm->LocalAddress(), g_service.get(), row.global));
    tran_applId_t id = TRAN_APPL_ID_NULL;
    GXKit().tran_ApplIdLocal(&id);
    client->SetApplId(id);
    container->RegisterClientInterceptor("GX_TXN_CLIENT", client.get(), 1, 1, 1);
    if (row.inTxn) {
      ASSERT_EQ(g_service->Begin(), GX_OK);
    }
    const unsigned long tid = ThreadTid();
    Seen seen;
    auto target = Target("SL");
    const Outcome out = container->Invoke(target.get(), "m2", row.local, [&](beantest::Call* call) {
      Record(&seen)(call);
      call->SetServiceContext(GX_EB_TXN_SERVICE_CTX, nullptr);
    });
    EXPECT_EQ(out.status, 0u);
    EXPECT_EQ(out.reply, GX_OK);
    EXPECT_EQ(seen.slot, row.slot);
    EXPECT_EQ(seen.local, row.local_flag);
    if (row.local) {
      EXPECT_EQ(seen.ctxTid, tid);
    }
    EXPECT_EQ(seen.tid, 0u) << "the thread is out of the transaction while the call is away";
    EXPECT_EQ(ThreadTid(), tid) << "and back in it at the reply";
    // The kit's exchange is closed: the transaction commits.
    if (row.inTxn) {
      EXPECT_EQ(g_service->Commit(), GX_OK);
      EXPECT_EQ(OutcomeOf(tid), 1);
    }
  }
}

// The serving side by attribute, incoming transaction, bean type and
// binding (a stateful bean bound to the caller's transaction or to another).
TEST(TxnInterceptors, ServerJoinsBeginsOrRefusesByAttribute) {
  enum Bound { kFree, kToCaller, kToOther };
  enum Txn { kNone, kCaller, kNew };
  struct Row {
    const char* bean;
    const char* method;
    bool ctx;
    Bound bound;
    Txn beanTxn;
    unsigned long error;  // 0: the call succeeded
  } rows[] = {
      {"SL", "m0", false, kFree, kNone, 0},
      {"SL", "m0", true, kFree, kNone, 0},
      {"SF", "m0", true, kToOther, kNone, GX_EB_ERR_WRONG_TXN},
      {"SF", "m0", false, kToOther, kNone, GX_EB_ERR_WRONG_TXN},
      {"SL", "m2", true, kFree, kCaller, 0},
      {"SL", "m2", false, kFree, kNew, 0},
      {"SF", "m2", true, kToCaller, kCaller, 0},
      {"SF", "m2", true, kToOther, kNone, GX_EB_ERR_WRONG_TXN},
      {"SF", "m2", false, kToOther, kNone, GX_EB_ERR_WRONG_TXN},
      {"EN", "m2", true, kFree, kCaller, 0},
      {"EN", "m2", false, kFree, kNew, 0},
      {"SL", "m3", false, kFree, kNone, 0},
      {"SF", "m3", true, kFree, kCaller, 0},
      {"SL", "m4", true, kFree, kNew, 0},
      {"SL", "m4", false, kFree, kNew, 0},
      {"SF", "m4", true, kToCaller, kNone, GX_EB_ERR_WRONG_TXN},
      {"SF", "m4", false, kToOther, kNone, GX_EB_ERR_WRONG_TXN},
      {"SL", "m5", false, kFree, kNone, GX_EB_ERR_TXN_REQUIRED},
      {"EN", "m5", true, kFree, kCaller, 0},
      {"SL", "m9", true, kFree, kNone, 0},
      {"SL", "m9", false, kFree, kNone, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.bean) + " " + row.method + (row.ctx ? " in a transaction" : " outside") +
                 (row.bound == kToCaller ? ", bound to it" : row.bound == kToOther ? ", bound to 5" : ""));
    if (row.ctx) {
      ASSERT_EQ(g_service->Begin(), GX_OK);
    }
    const unsigned long caller = ThreadTid();
    auto target = Target(row.bean);
    if (row.bound != kFree) g_assoc->TxnAssociated(row.bound == kToCaller ? caller : 5, target.get());
    Seen seen;
    const Outcome out = g_container->Invoke(target.get(), row.method, true, Record(&seen));
    EXPECT_EQ(out.receive, GX_OK);
    EXPECT_EQ(out.status, row.error ? GX_EB_CALL_FAILED : GX_EB_CALL_OK);
    EXPECT_EQ(out.error, row.error);
    EXPECT_EQ(out.ran, row.error == 0);
    if (row.beanTxn == kNone && out.ran) {
      EXPECT_EQ(seen.tid, 0u);
    }
    if (row.beanTxn == kCaller) {
      EXPECT_EQ(seen.tid, caller);
    }
    if (row.beanTxn == kNew) {
      EXPECT_NE(seen.tid, 0u);
      EXPECT_NE(seen.tid, caller);
      EXPECT_EQ(OutcomeOf(seen.tid), 1) << "begun for the call, committed at its reply";
    }
    EXPECT_EQ(ThreadTid(), caller);
    if (row.ctx) {
      EXPECT_EQ(g_service->Commit(), GX_OK);
      EXPECT_EQ(OutcomeOf(caller), 1);
    }
  }
}

// Error 31 from the bean rolls back and becomes 27, whichever side began
// the transaction; bean-managed transactions end with their method, except
// a stateful bean's.
TEST(TxnInterceptors, RepliesRollBackWhatTheBeanDoomed) {
  struct Row {
    const char* name;
    bool ctx, local;
  } rows[] = {{"begun here", false, true}, {"joined locally", true, true}, {"joined remotely", true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.ctx) {
      ASSERT_EQ(g_service->Begin(), GX_OK);
    }
    const unsigned long caller = ThreadTid();
    auto target = Target("SL");
    Seen seen;
    const Outcome out =
        g_container->Invoke(target.get(), "m2", row.local, Record(&seen, GX_EB_CALL_FAILED, GX_EB_ERR_DOOMED));
    EXPECT_EQ(out.status, GX_EB_CALL_FAILED);
    EXPECT_EQ(out.error, GX_EB_ERR_ROLLED_BACK);
    ASSERT_NE(seen.tid, 0u);
    EXPECT_EQ(ThreadTid(), caller);
    if (row.ctx) {
      EXPECT_EQ(seen.tid, caller);
      EXPECT_NE(g_service->Commit(), GX_OK);
    }
    EXPECT_EQ(OutcomeOf(seen.tid), 0);
  }
}

TEST(TxnInterceptors, BeanManagedTransactionsLastOnlyForStatefulBeans) {
  // A stateless bean that leaves its transaction open: rolled back, 27.
  unsigned long left = 0;
  auto stateless = Target("SL");
  Outcome out = g_container->Invoke(stateless.get(), "m1", true, [&](beantest::Call*) {
    g_service->Begin();
    left = ThreadTid();
  });
  EXPECT_EQ(out.status, GX_EB_CALL_FAILED);
  EXPECT_EQ(out.error, GX_EB_ERR_ROLLED_BACK);
  ASSERT_NE(left, 0u);
  EXPECT_EQ(OutcomeOf(left), 0);
  EXPECT_EQ(ThreadTid(), 0u);

  // A stateful bean keeps it between calls and commits it in the next.
  auto stateful = Target("SF");
  unsigned long begun = 0, resumed = 0;
  out = g_container->Invoke(stateful.get(), "m1", true, [&](beantest::Call*) {
    g_service->Begin();
    begun = ThreadTid();
  });
  EXPECT_EQ(out.status, GX_EB_CALL_OK);
  EXPECT_EQ(ThreadTid(), 0u);
  ASSERT_NE(begun, 0u);
  out = g_container->Invoke(stateful.get(), "m1", true, [&](beantest::Call*) {
    resumed = ThreadTid();
    g_service->Commit();
  });
  EXPECT_EQ(out.status, GX_EB_CALL_OK);
  EXPECT_EQ(resumed, begun);
  EXPECT_EQ(OutcomeOf(begun), 1);
}

TEST(TxnInterceptors, SpecialMethodsAreLeftAlone) {
  struct Row {
    unsigned long beanType, bits;
    char special;
  } rows[] = {
      {GX_EB_ENTITY, 0, 0},
      {GX_EB_ENTITY, GX_EB_METHOD_HOME, 1},
      {GX_EB_ENTITY, GX_EB_METHOD_OBJECT, 1},
      {GX_EB_ENTITY, GX_EB_METHOD_HOME | GX_EB_METHOD_FINDER, 0},
      {GX_EB_ENTITY, GX_EB_METHOD_REMOVE, 0},
      {GX_EB_ENTITY, GX_EB_METHOD_CREATE | GX_EB_METHOD_OBJECT, 1},
      {GX_EB_STATELESS_SESSION, 0, 0},
      {GX_EB_STATELESS_SESSION, GX_EB_METHOD_REMOVE, 1},
      {GX_EB_STATEFUL_SESSION, GX_EB_METHOD_HOME | GX_EB_METHOD_FINDER, 1},
      {GX_EB_STATEFUL_SESSION, GX_EB_METHOD_FINDER | GX_EB_METHOD_CREATE, 0},
  };
  auto server = GXPtr<GXTxnServer>::Adopt(new GXTxnServer(g_comm->Service(), g_comm->LocalAddress(), g_meta.get(),
                                                           g_meta.get(), g_service.get(), g_assoc->AssocFace(), 1));
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.beanType) + " bits " + std::to_string(row.bits));
    auto req = GXPtr<GXServerReqCtx>::Adopt(new GXServerReqCtx());
    req->SetBeanType(row.beanType);
    req->SetMethodType(row.bits);
    EXPECT_EQ(server->SpecialRequest(req.get()), row.special);
  }
  // Through a call: a home method of attribute mandatory runs without a
  // transaction rather than fail with 29.
  auto target = Target("SL");
  Seen seen;
  const Outcome out = g_container->Invoke(target.get(), "home", true, Record(&seen));
  EXPECT_EQ(out.status, GX_EB_CALL_OK);
  EXPECT_TRUE(out.ran);
}

// A remote call through both interceptors, in one kit: the context goes
// out as bytes, the transaction is imported as itself, the reply message
// closes the exchange.
TEST(TxnInterceptors, RemoteCallsCarryTheKitsMessages) {
  ASSERT_EQ(g_service->Begin(), GX_OK);
  const unsigned long caller = ThreadTid();
  auto target = Target("SL");
  Seen seen;
  Outcome out = g_container->Invoke(target.get(), "m2", false, Record(&seen));
  EXPECT_EQ(out.status, GX_EB_CALL_OK);
  EXPECT_EQ(seen.local, 0);
  EXPECT_EQ(seen.tid, caller);
  EXPECT_EQ(ThreadTid(), caller);
  EXPECT_EQ(g_service->Commit(), GX_OK);
  EXPECT_EQ(OutcomeOf(caller), 1);

  // The kit refuses the reply's message: the caller's transaction must not
  // commit without what the callee did.
  ASSERT_EQ(g_service->Begin(), GX_OK);
  const unsigned long refused = ThreadTid();
  txkit_test_fail_next("tran_CommReceivedReply", TRAN_BAD_MESSAGE);
  out = g_container->Invoke(target.get(), "m2", false, Record(&seen));
  EXPECT_EQ(out.status, GX_EB_CALL_FAILED);
  EXPECT_EQ(out.error, GX_EB_ERR_TXN);
  EXPECT_EQ(ThreadTid(), refused);
  EXPECT_NE(g_service->Commit(), GX_OK);
  EXPECT_EQ(OutcomeOf(refused), 0);
  txkit_test_reset();
}

// Call data that cannot be read: status 2, error 0, the bean does not run,
// and the caller's thread is back in its transaction.
TEST(TxnInterceptors, UnreadableCallDataFailsTheCallBeforeTheBean) {
  struct Row {
    const char* name;
    const char* key;
    std::string bytes;  // the context as it arrives; empty: as sent
  } rows[] = {
      {"a context that does not read", "SL", std::string("\x01\x00\x07", 3)},
      {"a context cut short", "SL", std::string("\x01\x00\x01\x00", 4)},
      {"an unknown deployment", "nosuchbean", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(g_service->Begin(), GX_OK);
    const unsigned long caller = ThreadTid();
    auto target = Target(row.key);
    g_container->onArrival = [&](beantest::Call* call) {
      if (!row.bytes.empty()) call->SetBytes(GX_EB_TXN_SERVICE_CTX, row.bytes);
    };
    Seen seen;
    const Outcome out = g_container->Invoke(target.get(), "m2", true, Record(&seen));
    g_container->onArrival = nullptr;
    EXPECT_NE(out.receive, GX_OK);
    EXPECT_EQ(out.status, GX_EB_CALL_FAILED);
    EXPECT_EQ(out.error, GX_EB_ERR_INTERCEPTOR);
    EXPECT_FALSE(out.ran);
    EXPECT_EQ(ThreadTid(), caller);
    EXPECT_EQ(g_service->Rollback(), GX_OK);
  }
}

}  // namespace
