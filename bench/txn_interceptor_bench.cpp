// An in-process bean call through the transaction manager's two
// interceptors, as an engine registers them at the communication manager's
// Init (GXTxnClient and GXTxnServer on the test bean container, the real
// kit, transaction and association managers): a stateless bean's method of
// attribute required, called from a thread inside a transaction, which the
// call joins. Beside it, in the same run, the same call on a container with
// no interceptor registered. 1 and 16 threads (each thread in one
// transaction of its own for the run), three alternated rounds, medians;
// calls/s and the ratio.
//   txn_interceptor_bench [seconds per round]
//   txn_interceptor_bench with|without <calls>   one side on one thread, for callgrind
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assoc_mgr.h"
#include "bean_container/bean_container.h"
#include "child_run.h"
#include "comm_mgr.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/thread.h"
#include "kit_calls.h"
#include "request_pipeline.h"
#include "txn_service.h"

namespace {

struct Engine {
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXModuleThread> threads;
  GXPtr<GXTxnMgr> service;
  GXPtr<GXTxnAssocMgr> assoc;
  GXPtr<GXTxnCommMgr> comm;
  GXPtr<beantest::InterceptorMgr> with, without;
  GXPtr<beantest::MetaMgr> meta;
  GXPtr<beantest::ObjectId> target;

  bool Start() {
    std::string path;
    if (!GXLoadKit(GX_TXN_LIB_DIR, &path)) {
      std::fprintf(stderr, "txn_interceptor_bench: cannot open %s\n", path.c_str());
      return false;
    }
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    GXCreateModuleThread(threads.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    service = GXPtr<GXTxnMgr>::Adopt(new GXTxnMgr());
    if (service->Init(context.get(), 300, 60) != GX_OK) return false;
    assoc = GXPtr<GXTxnAssocMgr>::Adopt(new GXTxnAssocMgr(service.get()));
    beantest::BeanRow bean{"SL", GX_EB_STATELESS_SESSION, GX_EB_TX_SUPPORTS, {{"work", GX_EB_TX_REQUIRED}}};
    meta = GXPtr<beantest::MetaMgr>::Adopt(new beantest::MetaMgr({bean}));
    with = GXPtr<beantest::InterceptorMgr>::Adopt(new beantest::InterceptorMgr());
    without = GXPtr<beantest::InterceptorMgr>::Adopt(new beantest::InterceptorMgr());
    context->SetObject(GX_EB_INTERCEPTOR_MGR_NAME, 0, 0, 0, with.get(), 0, 0, 0);
    context->SetObject(GX_EB_META_MGR_NAME, 0, 0, 0, static_cast<IGXEBMetaMgr*>(meta.get()), 0, 0, 0);
    context->SetObject(GX_EB_METHOD_INFO_NAME, 0, 0, 0, static_cast<IGXEBMetaMethodInfo*>(meta.get()), 0, 0, 0);
    comm = GXPtr<GXTxnCommMgr>::Adopt(new GXTxnCommMgr());
    if (comm->Init(context.get(), service.get(), assoc->AssocFace(), 1) != GX_OK || with->servers.size() != 1 ||
        GXKit().tmxa_Init() != 0 || service->FinishInit() != GX_OK)
      return false;
    tran_applId_t id = TRAN_APPL_ID_NULL;
    GXKit().tran_ApplIdLocal(&id);
    comm->SetApplId(id);
    target = GXPtr<beantest::ObjectId>::Adopt(new beantest::ObjectId("bench-object", "SL", 1));
    return true;
  }
};

Engine g_engine;

// The calling thread's own transaction, begun at its first call and rolled
// back when the thread ends.
struct ThreadTxn {
  bool begun = false;
  void Enter() {
    if (begun) return;
    g_engine.service->SetTimeOut(0);
    begun = g_engine.service->Begin() == GX_OK;
  }
  ~ThreadTxn() {
    if (begun) g_engine.service->Rollback();
  }
};

bool OneCall(beantest::InterceptorMgr* container) {
  thread_local ThreadTxn txn;
  txn.Enter();
  unsigned long seen = 0;
  const beantest::Outcome out = container->Invoke(g_engine.target.get(), "work", true, [&](beantest::Call*) {
    g_engine.service->GetTid(&seen);
  });
  return txn.begun && out.status == GX_EB_CALL_OK && out.ran && (container != g_engine.with.get() || seen != 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (!g_engine.Start()) {
    std::fprintf(stderr, "txn_interceptor_bench: the manager did not start\n");
    return 2;
  }
  if (argc > 2) {
    beantest::InterceptorMgr* side = std::strcmp(argv[1], "with") == 0 ? g_engine.with.get() : g_engine.without.get();
    const long calls = std::atol(argv[2]);
    for (long i = 0; i < calls; ++i)
      if (!OneCall(side)) return 1;
    return 0;
  }
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  std::printf("in-process bean call, method required joining the caller's transaction; %.1f s a round, three rounds, "
              "medians; load %s\n",
              seconds, LoadAverage().c_str());
  for (int n : {1, 16}) {
    std::vector<double> with, without;
    for (int round = 0; round < 3; ++round) {
      with.push_back(Rate(n, seconds, [] { return OneCall(g_engine.with.get()); }));
      without.push_back(Rate(n, seconds, [] { return OneCall(g_engine.without.get()); }));
    }
    std::printf("%2d threads: both interceptors %.0f calls/s, no interceptor %.0f: %.2fx\n", n, Median(with),
                Median(without), Median(with) / Median(without));
  }
  std::printf("load %s\n", LoadAverage().c_str());
  return 0;
}
